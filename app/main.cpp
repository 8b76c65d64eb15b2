/*
 * Sets the application up before building the frame, then runs the event loop.
 */
#include "mdiframe.h"
#include "startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    setUpApplication(app);

    TFrameForm frame;
    frame.show();
    return app.exec();
}
