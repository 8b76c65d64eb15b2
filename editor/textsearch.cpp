/*
 * Takes the document's text once as a single string and lists where each match starts, in rising
 * order. Finding forwards, backwards and testing a position are binary searches in that list, and
 * replacing all walks it. They all go through matches(), which first turns to the given document
 * and refills what is missing; a change in the document drops text and list together, so positions
 * never outlive the text they were found in.
 */
#include "textsearch.h"

#include "linepieces.h"

#include <QTextCursor>

#include <algorithm>

namespace {

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c == u'_';
}

// A whole word has no word character next to it on a side where the needle itself starts or ends with one.
bool standsAlone(QStringView text, qsizetype position, qsizetype length, QStringView needle)
{
    // "cat" in "concat" is refused for the 'n' before it; "-cat" in "con-cat" passes, since '-'
    // needs no boundary. The needle must not be empty.
    if (isWordCharacter(needle.front()) && position > 0 && isWordCharacter(text.at(position - 1)))
        return false;
    const qsizetype end = position + length;
    return !(isWordCharacter(needle.back()) && end < text.size() && isWordCharacter(text.at(end)));
}

QList<qsizetype> findAll(QStringView text, QStringView needle, TextSearch::Options options)
{
    QList<qsizetype> found;
    const Qt::CaseSensitivity sensitivity = options.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (qsizetype at = text.indexOf(needle, 0, sensitivity); at >= 0;) {
        // Qt's folding compares one UTF-16 unit with one, so a match is as long as the needle.
        if (!options.wholeWords || standsAlone(text, at, needle.size(), needle)) {
            found.append(at);
            // Matches do not overlap: "aa" in "aaaa" gives 0 and 2. An empty needle would never
            // advance, so matches() keeps it out.
            at = text.indexOf(needle, at + needle.size(), sensitivity);
        } else {
            // One step only, as an overlapping match may still stand alone: "a a" in "ba a a" is
            // refused at 1 and found at 3.
            at = text.indexOf(needle, at + 1, sensitivity);
        }
    }
    return found;
}

}

TextSearch::~TextSearch()
{
    // The connected lambda holds this, and the document may live longer.
    QObject::disconnect(changes);
}

void TextSearch::forget()
{
    text.reset();
    lastMatches.reset();
}

void TextSearch::watch(QTextDocument &document)
{
    // A destroyed document leaves the QPointer null, so a new one at the same address is not taken
    // for it.
    if (watched == &document)
        return;
    QObject::disconnect(changes);
    forget();
    watched = &document;
    changes = QObject::connect(&document, &QTextDocument::contentsChange, &document, [this] { forget(); });
}

const QList<qsizetype> &TextSearch::matches(QTextDocument &document, const QString &needle, Options options)
{
    watch(document);
    if (!text)
        text = LinePieces::text(document, 0, document.characterCount() - 1);
    if (!lastMatches || lastNeedle != needle || lastOptions.matchCase != options.matchCase
        || lastOptions.wholeWords != options.wholeWords) {
        // Finding nothing is kept too, as an empty list rather than an unset one.
        lastMatches = needle.isEmpty() ? QList<qsizetype>() : findAll(*text, needle, options);
        lastNeedle = needle;
        lastOptions = options;
    }
    // The reference holds until the next change of the document or a different search.
    return *lastMatches;
}

std::optional<TextSearch::Found> TextSearch::next(QTextDocument &document, const QString &needle, Options options,
                                                   qsizetype from)
{
    const QList<qsizetype> &all = matches(document, needle, options);
    if (all.isEmpty())
        return std::nullopt;
    const auto at = std::lower_bound(all.cbegin(), all.cend(), from);
    const bool wrapped = at == all.cend();
    // With matches at 2 and 7, from 3 gives index 1; from 8 wraps to index 0.
    const qsizetype index = wrapped ? 0 : at - all.cbegin();
    return Found{all.at(index), int(index + 1), int(all.size()), wrapped};
}

std::optional<TextSearch::Found> TextSearch::previous(QTextDocument &document, const QString &needle, Options options,
                                                       qsizetype before)
{
    const QList<qsizetype> &all = matches(document, needle, options);
    if (all.isEmpty())
        return std::nullopt;
    const auto at = std::lower_bound(all.cbegin(), all.cend(), before);
    const bool wrapped = at == all.cbegin();
    // With matches at 2 and 7, before 7 gives index 0; before 2 wraps to index 1.
    const qsizetype index = wrapped ? all.size() - 1 : at - all.cbegin() - 1;
    return Found{all.at(index), int(index + 1), int(all.size()), wrapped};
}

bool TextSearch::isMatchAt(QTextDocument &document, const QString &needle, Options options, qsizetype position)
{
    const QList<qsizetype> &all = matches(document, needle, options);
    return std::binary_search(all.cbegin(), all.cend(), position);
}

int TextSearch::replaceAll(QTextDocument &document, const QString &needle, const QString &replacement, Options options)
{
    // A copy, since the insertion below changes the document and so drops the kept list, whose
    // size is still to be returned.
    const QList<qsizetype> all = matches(document, needle, options);
    if (all.isEmpty())
        return 0;
    // One edit from the first match to the end of the last: a single conversion of positions, a single step to undo.
    const qsizetype from = all.first();
    const qsizetype to = all.last() + needle.size();
    QString replaced;
    // "ab" to "xyz" in "ab-ab": 5 + 1 * 2 = 7 characters.
    replaced.reserve(to - from + (replacement.size() - needle.size()) * all.size());
    qsizetype copied = from;
    for (qsizetype at : all) {
        replaced.append(QStringView(*text).mid(copied, at - copied));
        replaced.append(replacement);
        copied = at + needle.size();
    }
    QTextCursor cursor(&document);
    cursor.setPosition(LinePieces::documentPosition(document, from));
    cursor.setPosition(LinePieces::documentPosition(document, to), QTextCursor::KeepAnchor);
    LinePieces::insertText(cursor, replaced);
    return int(all.size());
}
