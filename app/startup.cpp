/*
 * Gives the application its window icon, font aliases and translation before any window exists.
 */
#include "startup.h"

#include "fonts.h"
#include "translation.h"

#include <QApplication>
#include <QIcon>

void setUpApplication(QApplication &app)
{
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/veskor.png")));
    aliasMissingWindowsFonts();
    installTranslation(app);
}
