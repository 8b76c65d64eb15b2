#include "linepieces.h"

#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <climits>

namespace LinePieces {

namespace {

constexpr int seamBefore = QTextFormat::UserProperty;

// A row is never as wide as this many characters: a seam with no break
// opportunity this far before it is inside a run that wraps anywhere.
constexpr int rowReach = pieceLength / 2;

// Whether the line may wrap at a position of the text, as a layout of it whole finds.
bool mayWrapAt(QStringView text, qsizetype at)
{
    constexpr qsizetype context = 16;
    const qsizetype from = qMax<qsizetype>(0, at - context);
    const QStringView around = text.mid(from, qMin<qsizetype>(text.size() - from, at - from + context));
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, around);
    breaks.setPosition(at - from);
    return at > 0 && at < text.size() && breaks.isAtBoundary();
}

bool isCharacterStart(QStringView text, qsizetype at)
{
    if (at <= 0 || at >= text.size())
        return true;
    QTextBoundaryFinder letters(QTextBoundaryFinder::Grapheme, text.mid(at - 1, 2));
    letters.setPosition(1);
    return letters.isAtBoundary() && !text.at(at).isMark();
}

// Whether a wrap opportunity lies in the reach before a position; a little
// short of where a cut looks for one, so that a cut always passes.
bool wrapsBefore(QStringView text, qsizetype at)
{
    const qsizetype from = qMax<qsizetype>(0, at - (rowReach - 32));
    const QStringView before = text.mid(from, at - from);
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, before);
    for (qsizetype next = breaks.toNextBoundary(); next > 0 && next < before.size(); next = breaks.toNextBoundary()) {
        if (from + next > 0)
            return true;
    }
    return false;
}

// A seam where a layout of the pieces wraps the rows as a layout of the line
// whole would: at a wrap opportunity, or inside a run that wraps anywhere;
// never inside a character or before a combining mark.
bool goodSeam(QStringView text, qsizetype at)
{
    return isCharacterStart(text, at) && (mayWrapAt(text, at) || !wrapsBefore(text, at));
}

int cutAfter(const QString &text, int start)
{
    // At the last wrap opportunity before the target, looked for in one pass.
    const int target = start + pieceLength;
    const int lowest = start + pieceLength / 2;
    constexpr int context = 16;
    const int from = lowest - context;
    const QStringView window = QStringView(text).mid(from, qMin<qsizetype>(text.size(), target + context) - from);
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, window);
    breaks.setPosition(target - from);
    for (qsizetype at = breaks.isAtBoundary() ? target - from : breaks.toPreviousBoundary(); at > lowest - from;
         at = breaks.toPreviousBoundary()) {
        if (isCharacterStart(text, from + at))
            return int(from + at);
    }
    // A run with no wrap opportunity, far longer than any row: between two characters.
    int cut = target;
    while (cut > start + 1 && !isCharacterStart(text, cut))
        --cut;
    return cut;
}

// The text with the seams at the given positions of it taken out.
QString without(QString text, const QList<int> &seams)
{
    if (seams.isEmpty())
        return text;
    qsizetype to = seams.first();
    for (qsizetype i = 0; i < seams.size(); ++i) {
        const qsizetype from = seams.at(i) + 1;
        const qsizetype until = i + 1 < seams.size() ? seams.at(i + 1) : text.size();
        std::copy(text.cbegin() + from, text.cbegin() + until, text.begin() + to);
        to += until - from;
    }
    text.truncate(to);
    return text;
}

// Whether any block may follow a seam. Formats outlive the blocks that used them, so a true may be stale;
// a false is certain, and spares a walk over every block.
bool hasSeams(const QTextDocument &document)
{
    const QList<QTextFormat> formats = document.allFormats();
    return std::any_of(formats.cbegin(), formats.cend(),
                       [](const QTextFormat &format) { return format.isBlockFormat() && format.boolProperty(seamBefore); });
}

}

bool continuesLine(const QTextBlock &block)
{
    return block.blockFormat().boolProperty(seamBefore) && block.previous().isValid();
}

bool continuedByNext(const QTextBlock &block)
{
    return continuesLine(block.next());
}

bool isPiece(const QTextBlock &block)
{
    return continuesLine(block) || continuedByNext(block);
}

QTextBlock lineStart(QTextBlock block)
{
    while (continuesLine(block))
        block = block.previous();
    return block;
}

QTextBlock lineEnd(QTextBlock block)
{
    while (continuedByNext(block))
        block = block.next();
    return block;
}

QTextBlock pieceBefore(QTextBlock block, int pieces)
{
    while (pieces-- > 0 && continuesLine(block))
        block = block.previous();
    return block;
}

QTextBlock pieceAfter(QTextBlock block, int pieces)
{
    while (pieces-- > 0 && continuedByNext(block))
        block = block.next();
    return block;
}

QList<int> seams(const QString &text)
{
    QList<int> at;
    for (int start = 0; text.size() - start > pieceLength + pieceLength / 2;) {
        start = cutAfter(text, start);
        at.append(start);
    }
    return at;
}

bool cutLongBlocks(QTextCursor &cursor, int from, int to)
{
    QTextDocument *document = cursor.document();
    struct Cut
    {
        int position;
        QTextBlockFormat format;
    };
    QList<Cut> all;
    for (QTextBlock block = document->findBlock(from); block.isValid() && block.position() <= to; block = block.next()) {
        if (block.length() - 1 <= longBlock)
            continue;
        QTextBlockFormat format = block.blockFormat();
        format.setProperty(seamBefore, true);
        for (int cut : seams(block.text()))
            all.append({block.position() + cut, format});
    }
    // From the end, so that the positions still to come stay where they were.
    for (auto cut = all.crbegin(); cut != all.crend(); ++cut) {
        cursor.setPosition(cut->position);
        cursor.insertBlock(cut->format);
    }
    return !all.isEmpty();
}

QTextBlockFormat withoutSeam(QTextBlockFormat format)
{
    format.clearProperty(seamBefore);
    return format;
}

EditStart editStart(const QTextCursor &cursor)
{
    const int position = cursor.selectionStart();
    const QTextBlock block = cursor.document()->findBlock(position);
    return {position, block.position() == position && continuesLine(block)};
}

namespace {

void setSeamBefore(QTextCursor &cursor, const QTextBlock &block, bool seam)
{
    QTextBlockFormat format = block.blockFormat();
    if (seam)
        format.setProperty(seamBefore, true);
    else
        format.clearProperty(seamBefore);
    cursor.setPosition(block.position());
    cursor.setBlockFormat(format);
}

// The seam before the block goes; the block before keeps whether a seam comes
// before it (Qt would give it the block's own format when it is empty).
void joinWithPrevious(QTextCursor &cursor, const QTextBlock &block)
{
    const QTextBlock previous = block.previous();
    const bool seam = continuesLine(previous);
    const int at = previous.position();
    cursor.setPosition(block.position() - 1);
    cursor.deleteChar();
    const QTextBlock joined = cursor.document()->findBlock(at);
    if (joined.blockFormat().boolProperty(seamBefore) != seam)
        setSeamBefore(cursor, joined, seam);
}

// The text of the line before a block, as far back as a seam's place can depend on.
QString textBefore(const QTextBlock &block)
{
    QString before;
    for (QTextBlock each = block.previous(); each.isValid() && before.size() < rowReach + 16; each = each.previous()) {
        before.prepend(each.text());
        if (!continuesLine(each))
            break;
    }
    return before;
}

bool goodSeamBefore(const QTextBlock &block)
{
    const QString before = textBefore(block);
    const QString around = before + block.text().left(16);
    return goodSeam(around, before.size());
}

// The first rule the block breaks, or nullptr.
const char *brokenBy(const QTextBlock &block)
{
    if (block.blockFormat().boolProperty(seamBefore) && !block.previous().isValid())
        return "a seam before the first block";
    if (block.length() == 1 && isPiece(block))
        return "an empty piece";
    if (block.length() - 1 > longBlock)
        return "a block longer than longBlock";
    if (continuesLine(block) && !goodSeamBefore(block))
        return "a seam where the line could not be cut";
    return nullptr;
}

QTextBlock firstAround(const QTextDocument &document, int from)
{
    const QTextBlock block = document.findBlock(from);
    return block.previous().isValid() ? block.previous() : block;
}

// Whether an edit that ended at a position may have broken a rule at the block:
// a seam's place depends on the text up to a row before it.
bool inReach(const QTextBlock &block, int to)
{
    return block.isValid() && block.position() <= qMax(to, block.document()->findBlock(to).next().position()) + rowReach;
}

// Mends what the block breaks; false where it breaks nothing or only its length.
bool mend(QTextCursor &cursor, const QTextBlock &block)
{
    if (block.blockFormat().boolProperty(seamBefore) && !block.previous().isValid()) {
        setSeamBefore(cursor, block, false);
        return true;
    }
    if (block.length() == 1 && isPiece(block)) {
        // An empty piece would hold a row of its own: it goes with the seam
        // before it, or after an empty first piece the next piece starts the line.
        joinWithPrevious(cursor, continuesLine(block) ? block : block.next());
        return true;
    }
    if (continuesLine(block) && !goodSeamBefore(block)) {
        // Held whole with the piece before; cut anew below if that is too long.
        joinWithPrevious(cursor, block);
        return true;
    }
    return false;
}

}

bool repair(QTextCursor &cursor, int from, int to)
{
    QTextDocument *document = cursor.document();
    // Cursors of their own follow the edits made here.
    QTextCursor start(document);
    start.setPosition(qBound(0, from, document->characterCount() - 1));
    QTextCursor end(document);
    end.setPosition(qBound(0, to, document->characterCount() - 1));
    bool edited = false;
    for (QTextBlock block = firstAround(*document, start.position()); inReach(block, end.position());) {
        if (mend(cursor, block)) {
            edited = true;
            block = firstAround(*document, cursor.position());
        } else {
            block = block.next();
        }
    }
    const int through = end.block().next().isValid() ? end.block().next().position() : end.position();
    return cutLongBlocks(cursor, firstAround(*document, start.position()).position(), through) || edited;
}

QString brokenRule(const QTextDocument &document, int from, int to)
{
    for (QTextBlock block = firstAround(document, from); inReach(block, qMin(to, document.characterCount() - 1));
         block = block.next()) {
        if (const char *rule = brokenBy(block))
            return QString::fromLatin1(rule) + QStringLiteral(" at %1").arg(block.position());
    }
    return QString();
}

void recutLines(QTextCursor &cursor, int from, int to)
{
    QTextDocument *document = cursor.document();
    QTextCursor end(document);
    end.setPosition(to);
    const int start = lineStart(document->findBlock(from)).position();
    const QTextBlock first = document->findBlock(start);
    if (first.blockFormat().boolProperty(seamBefore))
        setSeamBefore(cursor, first, false);
    // Every seam of those lines goes, then the long lines are cut as a load cuts them.
    for (QTextBlock block = document->findBlock(start).next(); block.isValid();) {
        if (continuesLine(block)) {
            const int at = block.position() - 1;
            joinWithPrevious(cursor, block);
            block = document->findBlock(at).next();
        } else if (block.position() > end.position()) {
            break;
        } else {
            block = block.next();
        }
    }
    cutLongBlocks(cursor, start, end.block().position() + end.block().length() - 1);
}

void endStepAt(QTextCursor &cursor, int from, int position, bool typingJoins)
{
    cursor.setPosition(position);
    const QTextDocument &document = *cursor.document();
    const int end = cursor.block().position() + cursor.block().length() - 1;
    if (!typingJoins && position < end) {
        // The character after the caret copied after it and removed last: typing does not join a
        // removal, and the text before the caret stays as the edit left it.
        const int next = document.characterAt(position).isHighSurrogate() && position + 1 < end
                && document.characterAt(position + 1).isLowSurrogate() ? 2 : 1;
        cursor.setPosition(position + next, QTextCursor::KeepAnchor);
        const QString after = cursor.selectedText();
        cursor.setPosition(position + next);
        cursor.insertText(after);
        cursor.setPosition(position);
        cursor.setPosition(position + next, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        return;
    }
    if (cursor.positionInBlock() == 0)
        return;
    // At least the whole character before: Backspace takes a surrogate pair together only from one insertion.
    const int character = cursor.positionInBlock() > 1 && document.characterAt(position - 1).isLowSurrogate()
            && document.characterAt(position - 2).isHighSurrogate() ? 2 : 1;
    const int start = qBound(cursor.block().position(), from, position - character);
    cursor.setPosition(start, QTextCursor::KeepAnchor);
    const QString last = cursor.selectedText();
    if (typingJoins) {
        // Inserted last, so that the next letter typed is inserted right after it.
        cursor.removeSelectedText();
        cursor.insertText(last);
    } else {
        // A copy inserted before it and the text itself removed last: typing does not join a removal.
        cursor.setPosition(start);
        cursor.insertText(last);
        cursor.setPosition(position + int(last.size()), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
}

bool settle(QTextCursor &cursor, const EditStart &start, int to)
{
    QTextDocument *document = cursor.document();
    const QTextBlock block = document->findBlock(start.position);
    const bool seamLost = block.position() == start.position && continuesLine(block) != start.afterSeam;
    if (seamLost)
        setSeamBefore(cursor, block, start.afterSeam);
    return repair(cursor, start.position, to) || seamLost;
}

namespace {

// After an insertion over [from, to]: the breaks in it are the text's own. Whether any was a seam.
bool ownBreaks(QTextCursor &cursor, int from, int to)
{
    QTextDocument *document = cursor.document();
    bool edited = false;
    for (QTextBlock each = document->findBlock(from).next(); each.isValid() && each.position() <= to; each = each.next()) {
        if (each.blockFormat().boolProperty(seamBefore)) {
            setSeamBefore(cursor, each, false);
            edited = true;
        }
    }
    return edited;
}

}

void insertText(QTextCursor &cursor, const QString &text)
{
    cursor.beginEditBlock();
    const EditStart start = editStart(cursor);
    cursor.insertText(text);
    // Qt puts the breaks of an insertion last in its step, and typing after them starts a step of its own.
    const bool oneLine = cursor.block().position() <= start.position;
    // Cursors of their own follow the edits that settle the pieces.
    const QTextCursor caret = cursor;
    QTextCursor inserted = cursor;
    inserted.setPosition(start.position);
    bool settled = ownBreaks(cursor, start.position, caret.position());
    settled |= settle(cursor, start, caret.position());
    // Left as Qt's own insertion where nothing was settled, an empty one no step at all.
    if (settled)
        endStepAt(cursor, inserted.position(), caret.position(), oneLine);
    cursor.setPosition(caret.position());
    cursor.endEditBlock();
}

void insertLineBreak(QTextCursor &cursor)
{
    cursor.beginEditBlock();
    const EditStart start = editStart(cursor);
    cursor.removeSelectedText();
    // The format of the block the selection started in, as Qt's own break keeps it.
    const QTextBlock block = cursor.block();
    if (block.position() == start.position && continuesLine(block) != start.afterSeam)
        setSeamBefore(cursor, block, start.afterSeam);
    cursor.setPosition(start.position);
    cursor.insertBlock(withoutSeam(cursor.blockFormat()));
    const QTextCursor caret = cursor;
    if (settle(cursor, {start.position, start.afterSeam}, caret.position()))
        endStepAt(cursor, caret.position(), caret.position(), false);
    cursor.setPosition(caret.position());
    cursor.endEditBlock();
}

void removeSelectedText(QTextCursor &cursor)
{
    cursor.beginEditBlock();
    const EditStart start = editStart(cursor);
    cursor.removeSelectedText();
    const QTextCursor caret = cursor;
    if (settle(cursor, start, caret.position()))
        endStepAt(cursor, caret.position(), caret.position(), false);
    cursor.setPosition(caret.position());
    cursor.endEditBlock();
}

bool SeamReader::continuesLine(const QTextBlock &block)
{
    const int format = block.blockFormatIndex();
    if (format != lastFormat) {
        auto known = afterSeam.constFind(format);
        if (known == afterSeam.cend())
            known = afterSeam.insert(format, LinePieces::continuesLine(block));
        lastFormat = format;
        lastAfterSeam = *known;
    }
    return lastAfterSeam;
}

QList<int> seamPositions(const QTextDocument &document, int from, int to)
{
    QList<int> at;
    if (!hasSeams(document))
        return at;
    const QTextBlock last = document.findBlock(to);
    SeamReader reader;
    for (QTextBlock block = document.findBlock(from); block.isValid() && block != last;) {
        block = block.next();
        if (reader.continuesLine(block))
            at.append(block.position() - 1);
    }
    return at;
}

QString text(const QTextDocument &document, int from, int to)
{
    const bool whole = from == 0 && to >= document.characterCount() - 1;
    if (whole && !hasSeams(document))
        return document.toRawText();
    QList<int> at = seamPositions(document, from, to);
    for (int &seam : at)
        seam -= from;
    if (whole)
        return without(document.toRawText(), at);
    QTextCursor cursor(const_cast<QTextDocument *>(&document));
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    return without(cursor.selectedText(), at);
}

int documentPosition(const QTextDocument &document, qsizetype textPosition)
{
    if (!hasSeams(document))
        return int(qMin(textPosition, qsizetype(document.characterCount() - 1)));
    SeamReader reader;
    qsizetype seamsBefore = 0;
    qsizetype start = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (reader.continuesLine(block))
            ++seamsBefore;
        const qsizetype end = start - seamsBefore + block.length() - 1;
        if (textPosition <= end)
            return int(textPosition + seamsBefore);
        start += block.length();
    }
    return document.characterCount() - 1;
}

qsizetype textPosition(const QTextDocument &document, int documentPosition)
{
    if (!hasSeams(document))
        return documentPosition;
    const QTextBlock at = document.findBlock(documentPosition);
    SeamReader reader;
    qsizetype seamsBefore = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (reader.continuesLine(block))
            ++seamsBefore;
        if (block == at)
            break;
    }
    return documentPosition - seamsBefore;
}

int lineNumber(const QTextBlock &block)
{
    const QTextBlock start = lineStart(block);
    SeamReader reader;
    int line = 0;
    for (QTextBlock each = start.document()->begin(); each != start; each = each.next()) {
        if (!reader.continuesLine(each.next()))
            ++line;
    }
    return line;
}

}
