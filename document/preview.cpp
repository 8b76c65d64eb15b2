/*
 * Shows a page in the system's browser. A bound file without unsaved changes is opened where it
 * lies; any other text is first written to a temporary copy, in the encoding that
 * DocumentEncoding::forSave settles. The copy of a bound file gets a base tag for that file's
 * folder, so that its relative links still resolve. When no copy can be written the address comes
 * back empty, and open stops there.
 */
#include "preview.h"

#include "documentencoding.h"
#include "errorbox.h"
#include "sourceeditor.h"
#include "textfile.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Removed with everything in it when the program ends.
QTemporaryDir &copiesFolder()
{
    static QTemporaryDir folder(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)
                                + QStringLiteral("/veskor-preview-XXXXXX"));
    return folder;
}

// Each call takes a new numbered subfolder, so two files both named index.htm get 1/index.html and
// 2/index.html instead of sharing one copy. The path is empty when a folder can't be made.
QString newCopyPath(const QString &boundFile)
{
    static int copies = 0;
    if (!copiesFolder().isValid())
        return QString();
    const QString name = boundFile.isEmpty() ? QStringLiteral("Без назовы") : QFileInfo(boundFile).completeBaseName();
    const QString folder = copiesFolder().filePath(QString::number(++copies));
    // Named as a page, so that the browser shows it as one whatever the file's own name says.
    return QDir().mkpath(folder) ? folder + u'/' + name + QStringLiteral(".html") : QString();
}

// Gives the place just past the first match, or -1 without one. As no multiline option is set, ^
// matches only at the very start of the text.
qsizetype afterTag(const QString &text, const QString &pattern)
{
    const QRegularExpressionMatch match = QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption).match(text);
    return match.hasMatch() ? match.capturedEnd() : -1;
}

}

qsizetype Preview::basePlace(const QString &text)
{
    // In the head if there is one; never before the doctype, which would put the browser in quirks mode.
    qsizetype at = afterTag(text, QStringLiteral("<head(\\s[^>]*)?>"));
    // The attributes must begin with a space, so <header> doesn't pass for <head>. A text starting
    // "<!DOCTYPE html><p>" fails both tag patterns and gives 15, the place right after the
    // doctype.
    if (at < 0)
        at = afterTag(text, QStringLiteral("<html(\\s[^>]*)?>"));
    if (at < 0)
        at = afterTag(text, QStringLiteral("^\\s*<!doctype[^>]*>"));
    return std::max<qsizetype>(at, 0);
}

QString Preview::baseTag(const QString &folder)
{
    // The closing slash matters: against a base of /a/b a browser resolves pic.png to /a/pic.png,
    // against /a/b/ to /a/b/pic.png.
    const QString address = QUrl::fromLocalFile(QDir(folder).absolutePath() + u'/').toString(QUrl::FullyEncoded);
    return QStringLiteral("<base href=\"%1\">").arg(address.toHtmlEscaped());
}

void Preview::open(SourceEditor &editor, const Page &page, DocumentEncoding &encoding, QWidget *window)
{
    const QUrl address = page.boundFile.isEmpty() || page.modified ? writeCopy(editor, page, encoding, window)
                                                                   : QUrl::fromLocalFile(page.boundFile);
    if (address.isEmpty())
        return;
    if (!QDesktopServices::openUrl(address))
        showError(window, QStringLiteral("Старонку «%1» няма чым паказаць: у сістэме не знойдзены браўзер.")
                              .arg(QDir::toNativeSeparators(address.toLocalFile())));
}

QUrl Preview::writeCopy(SourceEditor &editor, const Page &page, DocumentEncoding &encoding, QWidget *window)
{
    const QString text = editor.rawText();
    const std::optional<DocumentEncoding::Target> target = encoding.forSave(PageEncoding::whole(text), window, page.boundFile);
    if (!target)
        return {};
    // The path is chosen once and kept, so later previews overwrite the same copy, even after the
    // window is bound to another file.
    if (copyPath.isEmpty())
        copyPath = newCopyPath(page.boundFile);
    if (copyPath.isEmpty()) {
        showError(window, QStringLiteral("Няма дзе запісаць копію старонкі для браўзера: часовая тэчка праграмы "
                                         "недаступная."));
        return {};
    }
    const qsizetype place = basePlace(text);
    const QString base = page.boundFile.isEmpty() ? QString() : baseTag(QFileInfo(page.boundFile).path());
    const TextFile::SaveResult result = TextFile::save(copyPath, QString(text).insert(place, base), target->encoding,
                                                       target->bom);
    if (result.status == TextFile::SaveResult::Refused) {
        // The <base> is ASCII: the character is one of the window's text, counted there without it.
        const TextFile::Unencodable &character = result.unencodable;
        // With the tag of 30 characters inserted at 15, a character at 50 in the copy is at 20 in
        // the editor; one before 15 keeps its place.
        const qsizetype position = character.position < place ? character.position : character.position - base.size();
        editor.selectCharacter(position, character.length);
        const SourceEditor::Place at = editor.placeOf(position);
        showError(window, QStringLiteral("Старонку нельга паказаць у браўзеры: знак «%1» (U+%2) у радку %3, слупку %4 "
                                         "нельга запісаць у кадыроўцы %5.")
                              .arg(QString::fromUcs4(&character.codePoint, 1),
                                   QStringLiteral("%1").arg(uint(character.codePoint), 4, 16, QLatin1Char('0')).toUpper())
                              .arg(at.line)
                              .arg(at.column)
                              .arg(PageEncoding::name(target->encoding)));
        return {};
    }
    if (result.status != TextFile::SaveResult::Saved) {
        showError(window, result.error);
        return {};
    }
    return QUrl::fromLocalFile(copyPath);
}
