#include "linepieces.h"

#include <QTextCursor>
#include <QTextDocument>

namespace LinePieces {

namespace {

constexpr int seamBefore = QTextFormat::UserProperty;

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// After spaces and before a word or a tag a line may wrap: no piece starts where it may not.
bool opensWord(QChar c)
{
    return c.isLetterOrNumber() || c == u'<';
}

int cutAfter(const QString &text, int start)
{
    const int target = start + pieceLength;
    for (int i = target; i > start + pieceLength / 2; --i) {
        if (isBlank(text.at(i - 1)) && opensWord(text.at(i)))
            return i;
    }
    // A run with no space, far longer than any row: between two characters,
    // never inside a surrogate pair or before a combining mark.
    int cut = target;
    while (cut > start + 1 && (text.at(cut).isLowSurrogate() || text.at(cut).isMark()))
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

}

bool continuesLine(const QTextBlock &block)
{
    return block.blockFormat().boolProperty(seamBefore);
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

QList<int> seams(const QString &text)
{
    QList<int> at;
    for (int start = 0; text.size() - start > pieceLength + pieceLength / 2;) {
        start = cutAfter(text, start);
        at.append(start);
    }
    return at;
}

void cutLongBlocks(QTextCursor &cursor, int from, int to)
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
}

QTextBlockFormat withoutSeam(QTextBlockFormat format)
{
    format.clearProperty(seamBefore);
    return format;
}

void settle(QTextCursor &cursor, int from, int to)
{
    QTextDocument *document = cursor.document();
    QTextBlock block = document->findBlock(from);
    for (QTextBlock each = block.next(); each.isValid() && each.position() <= to; each = each.next()) {
        if (continuesLine(each)) {
            cursor.setPosition(each.position());
            cursor.setBlockFormat(withoutSeam(each.blockFormat()));
        }
    }
    // An empty piece would hold a row of its own: its seam goes.
    for (bool dropped = true; dropped;) {
        dropped = false;
        const QTextBlock start = document->findBlock(from);
        for (QTextBlock each = start.previous().isValid() ? start.previous() : start;
             each.isValid() && each.position() <= to + 1 && !dropped; each = each.next()) {
            if (each.length() > 1 || !isPiece(each))
                continue;
            // An empty block goes with the break after it, and the next keeps its own format;
            // after an empty first piece, the next piece starts the line.
            const QTextBlock next = each.next();
            if (!continuesLine(each)) {
                cursor.setPosition(next.position());
                cursor.setBlockFormat(withoutSeam(next.blockFormat()));
            }
            cursor.setPosition(next.isValid() ? each.position() : each.position() - 1);
            cursor.deleteChar();
            dropped = true;
        }
    }
    cutLongBlocks(cursor, from, to);
}

void insertText(QTextCursor &cursor, const QString &text)
{
    cursor.beginEditBlock();
    const int from = cursor.selectionStart();
    cursor.insertText(text);
    // The caret's own cursor follows the edits that settle the pieces.
    const QTextCursor caret = cursor;
    settle(cursor, from, caret.position());
    cursor.setPosition(caret.position());
    cursor.endEditBlock();
}

void removeSelectedText(QTextCursor &cursor)
{
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    const QTextCursor caret = cursor;
    settle(cursor, caret.position(), caret.position());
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

QString text(const QTextDocument &document, int from, int to)
{
    const QTextBlock first = document.findBlock(from);
    const QTextBlock last = document.findBlock(to);
    SeamReader reader;
    QList<int> at;
    for (QTextBlock block = first; block.isValid() && block != last;) {
        block = block.next();
        if (reader.continuesLine(block))
            at.append(block.position() - 1 - from);
    }
    if (from == 0 && to >= document.characterCount() - 1)
        return without(document.toRawText(), at);
    QTextCursor cursor(const_cast<QTextDocument *>(&document));
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    return without(cursor.selectedText(), at);
}

int documentPosition(const QTextDocument &document, qsizetype textPosition)
{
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
