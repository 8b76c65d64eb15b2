#include "startup.h"

#include "fonts.h"
#include "translation.h"

#include <QApplication>
#include <QIcon>
#include <QSettings>

namespace {

// Veskor keeps no state, yet Qt's file dialog writes the folders it browsed into the user's settings file
// for Qt programs when it goes. Such settings are sent where no file can be made: below a device.
void keepNoSettings()
{
#ifdef Q_OS_UNIX
    const QString nowhere = QStringLiteral("/dev/null");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, nowhere);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, nowhere);
#endif
}

}

void setUpApplication(QApplication &app)
{
    keepNoSettings();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/veskor.png")));
    aliasMissingWindowsFonts();
    installTranslation(app);
}
