#include "translation.h"

#include <QCoreApplication>
#include <QTranslator>

void installTranslation(QCoreApplication &app)
{
    auto *qtTexts = new QTranslator(&app);
    if (!qtTexts->load(QStringLiteral(":/i18n/qt_be.qm"))) {
        // Only a broken build gets here: the catalogue is compiled into the program.
        qWarning("The Belarusian catalogue of Qt's texts is missing from the program");
        delete qtTexts;
        return;
    }
    app.installTranslator(qtTexts);
}
