// Saves one file through the document writer with the bytes read from standard
// input, so that a test can save as another user (started under setpriv).
// Usage: veskor_save_helper <path>; prints the message and exits with 1 when the save fails.
#include "filewriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2)
        return 2;
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return 2;
    const FileWriter::Result result = FileWriter::write(arguments.at(1), input.readAll());
    QTextStream(stdout) << result.error;
    return result.ok ? 0 : 1;
}
