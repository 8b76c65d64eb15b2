/*
 * Shows a modal critical message and returns once it is closed.
 */
#include "errorbox.h"

#include "programinfo.h"

#include <QMessageBox>

void showError(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::Critical, ProgramInfo::title(), text, QMessageBox::Ok, parent);
    box.exec();
}
