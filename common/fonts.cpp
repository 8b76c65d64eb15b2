#include "fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QStringList>
#include <qpa/qplatformfontdatabase.h>

namespace {

struct StandIn
{
    const char *family;
    const char *standIn;
};

// Without these, fontconfig picks DejaVu, some 15 % wider, and the labels are cut.
constexpr StandIn standIns[] = {
    {"MS Sans Serif", "Liberation Sans"},
    {"Arial", "Liberation Sans"},
    {"Comic Sans MS", "Liberation Sans"},
    {"MS Serif", "Liberation Serif"},
};

// A missing family becomes another name of its stand-in, as fontconfig's other names of a family
// are, so a request for it matches at once. (A substitution would be tried only after a fontconfig
// search for fallbacks of the missing name, which costs more than the rest of the font's loading.)
void registerAliases()
{
    const QStringList installed = QFontDatabase::families();
    for (const StandIn &font : standIns) {
        const QString family = QString::fromLatin1(font.family);
        const QString standIn = QString::fromLatin1(font.standIn);
        if (!installed.contains(family, Qt::CaseInsensitive) && installed.contains(standIn, Qt::CaseInsensitive)
            && QFont::substitutes(family).isEmpty())
            QPlatformFontDatabase::registerAliasToFontFamily(standIn, family);
    }
}

}

void aliasMissingWindowsFonts()
{
    registerAliases();
    // The font database forgets the names when it is built anew (fonts added or removed).
    QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, qGuiApp, registerAliases);
}
