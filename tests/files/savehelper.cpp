// Saves one file through the document writer, so that a test can save as another user (started under
// setpriv). Usage: veskor_save_helper <path> [<step> <file of the bytes>]; the bytes come from standard input
// unless a step is given. At that step of a replace (FileWriterTestSeam::Step, as a number) the helper prints
// the temporary file's path on a line and waits for a line on standard input, meanwhile the test may put
// something else in its place. Prints the message and exits with 1 when the save fails.
#include "filewriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>

namespace {

FileWriterTestSeam::Step pauseAt = FileWriterTestSeam::Step::Created;

void pause(FileWriterTestSeam::Step step, const QString &temporary)
{
    if (step != pauseAt)
        return;
    std::fprintf(stdout, "%s\n", QFile::encodeName(temporary).constData());
    std::fflush(stdout);
    char line[8];
    if (!std::fgets(line, sizeof line, stdin))
        std::exit(3);
}

}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2 && arguments.size() != 4)
        return 2;
    QFile input;
    if (arguments.size() == 4) {
        pauseAt = FileWriterTestSeam::Step(arguments.at(2).toInt());
        FileWriterTestSeam::setStepHook(pause);
        input.setFileName(arguments.at(3));
        if (!input.open(QIODevice::ReadOnly))
            return 2;
    } else if (!input.open(stdin, QIODevice::ReadOnly)) {
        return 2;
    }
    const FileWriter::Result result = FileWriter::write(arguments.at(1), input.readAll());
    QTextStream(stdout) << result.error;
    return result.ok ? 0 : 1;
}
