/*
 * Builds one message from the list that InPlaceWriter returns, with a bullet line for each copy,
 * set into a text that names the file. On systems other than Unix the result is always empty.
 */
#include "leftcopies.h"

#include "programinfo.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStringList>

#ifdef Q_OS_UNIX
#include "inplacewriter.h"
#endif

QString copiesLeftBesideNotice(const QString &path)
{
#ifdef Q_OS_UNIX
    const QStringList copies = InPlaceWriter::copiesLeftBeside(path);
    if (copies.isEmpty())
        return {};
    const QLocale belarusian(QLocale::Belarusian);
    QStringList lines;
    for (const QString &copy : copies) {
        const QFileInfo info(copy);
        // All values go into one arg call, which fills the places in a single pass, so a "%2"
        // inside a file name stays plain text.
        lines << QStringLiteral("• «%1»: %2 Б, зменена %3")
                     .arg(QDir::toNativeSeparators(copy), belarusian.toString(info.size()),
                          belarusian.toString(info.lastModified(), QStringLiteral("d.MM.yyyy HH:mm:ss")));
    }
    return QStringLiteral("Побач з файлам «%1» засталася копія яго ранейшага зместу: яе пакінула захаванне, "
                          "якое не скончылася. Калі файл цяпер не такі, як трэба, ранейшы змест — у копіі. "
                          "%3 копію не выдаляе.\n\n%2")
        .arg(QDir::toNativeSeparators(path), lines.join(u'\n'), ProgramInfo::title());
#else
    Q_UNUSED(path);
    return {};
#endif
}
