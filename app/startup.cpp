#include "startup.h"

#include "programinfo.h"

#include <QApplication>
#include <QIcon>

void setUpApplication()
{
    QApplication::setApplicationDisplayName(ProgramInfo::title());
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/veskor.png")));
}
