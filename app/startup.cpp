#include "startup.h"

#include "fonts.h"
#include "programinfo.h"
#include "translation.h"

#include <QApplication>
#include <QIcon>

void setUpApplication(QApplication &app)
{
    QApplication::setApplicationDisplayName(ProgramInfo::title());
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/veskor.png")));
    installFontSubstitutes();
    installTranslation(app);
}
