#include "fonts.h"
#include "mdiframe.h"
#include "programinfo.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(ProgramInfo::title());
    installFontSubstitutes();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/veskor.png")));

    TFrameForm frame;
    frame.show();
    return app.exec();
}
