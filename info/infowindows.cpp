#include "infowindows.h"

#include "helpframe.h"
#include "mdiauthor.h"
#include "unit1.h"

#include <QAccessibleWidget>
#include <QEventLoop>

using namespace Qt::StringLiterals;

namespace {

// Plain windows show to assistive technology as windows; these are dialogs.
QAccessibleInterface *asDialog(const QString &className, QObject *object)
{
    const bool infoWindow = className == "TForm2"_L1 || className == "THelp"_L1 || className == "TAuthor"_L1;
    return infoWindow && object->isWidgetType() ? new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Dialog)
                                                : nullptr;
}

// A plain window with a loop of its own rather than a QDialog: a dialog closes on
// Esc, and these windows have no cancel button. Their layouts make them modal and
// their push button autoDefault, which Qt turns on by itself only inside a dialog.
void showModally(QWidget *window)
{
    static const bool dialogsInstalled = (QAccessible::installFactory(asDialog), true);
    Q_UNUSED(dialogsInstalled);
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
