#include "fonts.h"

#include <QFont>
#include <QStringList>

void installFontSubstitutes()
{
    // Without these, fontconfig picks DejaVu, some 15 % wider, and the labels are cut.
    const QString sans = QStringLiteral("Liberation Sans");
    for (const char *family : {"MS Sans Serif", "Arial", "Comic Sans MS"}) {
        if (QFont::substitutes(QString::fromLatin1(family)).isEmpty())
            QFont::insertSubstitution(QString::fromLatin1(family), sans);
    }
    if (QFont::substitutes(QStringLiteral("MS Serif")).isEmpty())
        QFont::insertSubstitution(QStringLiteral("MS Serif"), QStringLiteral("Liberation Serif"));
}
