#include "fonts.h"
#include "mdiframe.h"
#include "startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    setUpApplication();
    installFontSubstitutes();

    TFrameForm frame;
    frame.show();
    return app.exec();
}
