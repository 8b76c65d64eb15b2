#include "infowindows.h"

#include "helpframe.h"
#include "mdiauthor.h"
#include "unit1.h"

#include <QEventLoop>

namespace {

// A plain window with a loop of its own rather than a QDialog: a dialog closes on
// Esc, and these windows have no cancel button. Their layouts make them modal and
// their push button autoDefault, which Qt turns on by itself only inside a dialog.
void showModally(QWidget *window)
{
    window->setAttribute(Qt::WA_DeleteOnClose);
    QEventLoop loop;
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window->show();
    loop.exec();
}

}

void showTutorialWindow()
{
    showModally(new TForm2);
}

void showHelpWindow()
{
    showModally(new THelp);
}

void showAuthorWindow()
{
    showModally(new TAuthor);
}
