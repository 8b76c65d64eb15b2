#include "rows.h"

#include "linepieces.h"
#include "longlinelayout.h"

#include <QTextDocument>
#include <QTextLayout>

namespace Rows {

namespace {

QTextLine lineOf(const Part &part)
{
    return part.block.layout()->lineAt(part.line);
}

int lastLine(const LongLineLayout &layout, const QTextBlock &block)
{
    layout.layOutNow(block);
    return block.layout()->lineCount() - 1;
}

// Where Qt's text item holding a row's start begins in one layout of the whole line: items end
// where the script changes (marks and common characters go with the letters before them) and
// around a tab, and Qt cuts them every 4096 characters.
qsizetype wholeItemStart(const QTextDocument &document, QTextBlock block, int offset)
{
    constexpr int maxItemLength = 4096;
    const qsizetype rowStart = LinePieces::textPosition(document, block.position() + offset);
    qsizetype boundary = -1;
    qsizetype runStart = rowStart;
    QChar::Script script = QChar::Script_Unknown;
    for (int end = offset; boundary < 0; end = block.length() - 1) {
        const QString text = block.text();
        const qsizetype base = LinePieces::textPosition(document, block.position());
        for (int i = end - 1; i >= 0; --i) {
            char32_t c = text.at(i).unicode();
            if (QChar::isLowSurrogate(c) && i > 0 && text.at(i - 1).isHighSurrogate()) {
                --i;
                c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            }
            if (c == u'\t') {
                boundary = base + i + 1;
                break;
            }
            const QChar::Script own = QChar::script(c);
            const QChar::Category category = QChar::category(c);
            if (own <= QChar::Script_Common || category == QChar::Mark_NonSpacing
                || category == QChar::Mark_SpacingCombining || category == QChar::Mark_Enclosing)
                continue;
            if (script != QChar::Script_Unknown && own != script) {
                boundary = runStart;
                break;
            }
            script = own;
            runStart = base + i;
        }
        if (boundary < 0 && !LinePieces::continuesLine(block))
            boundary = base;
        block = block.previous();
    }
    return boundary + (rowStart - boundary) / maxItemLength * maxItemLength;
}

// Where Qt's xToCursor lands on a row of a long line in one layout of the whole line, which a
// piece's layout does not always tell: among letters with combining marks Qt may land at the end
// of its text item on the row, and a piece's items end elsewhere than the line's. The row is laid
// out alone after the text of its item before it, with the text after it so that it wraps as it
// does; -1 where it does not.
int positionInRowHeldWhole(const LongLineLayout &layout, const Part &first, const Part &last, qreal x)
{
    const QTextDocument &document = *layout.document();
    const int from = first.block.position() + lineOf(first).textStart();
    const int to = last.block.position() + lineOf(last).textStart() + lineOf(last).textLength();
    const QTextBlock lineEnd = LinePieces::lineEnd(last.block);
    constexpr int context = 256;
    const int itemStart = LinePieces::documentPosition(document, wholeItemStart(document, first.block, lineOf(first).textStart()));
    const QString before = LinePieces::text(document, itemStart, from);
    const QString row = LinePieces::text(document, from, to);
    const QString after = LinePieces::text(document, to, qMin(to + context, lineEnd.position() + lineEnd.length() - 1));
    QTextLayout whole(before + row + after, document.defaultFont());
    whole.setTextOption(document.defaultTextOption());
    whole.beginLayout();
    if (!before.isEmpty())
        whole.createLine().setNumColumns(int(before.size()));
    QTextLine line = whole.createLine();
    // An empty row leaves nothing for a line of its own.
    if (!line.isValid()) {
        whole.endLayout();
        return -1;
    }
    line.setLeadingIncluded(true);
    line.setLineWidth(layout.lineWidth());
    line.setPosition(QPointF(document.documentMargin(), 0));
    // Qt's xToCursor right of a wrapped row stops before its last character, of the last row it does not.
    if (!after.isEmpty())
        whole.createLine();
    whole.endLayout();
    if (!line.isValid() || line.textStart() != before.size() || line.textLength() != row.size())
        return -1;
    // Counted on from the row's start; at a seam, in the piece after it, where the rest goes on.
    QTextBlock block = first.block;
    int position = from;
    for (int count = line.xToCursor(x) - int(before.size()); count >= 0; block = block.next(), position = block.position()) {
        const int left = block.position() + block.length() - 1 - position;
        if (count == 0 || count < left || !LinePieces::continuedByNext(block))
            return position + count;
        count -= left;
    }
    return -1;
}

}

Part partAt(const LongLineLayout &layout, int position)
{
    const QTextBlock block = layout.document()->findBlock(position);
    layout.layOutNow(block);
    return {block, block.layout()->lineForTextPosition(position - block.position()).lineNumber()};
}

Part firstOf(const LongLineLayout &layout, Part part)
{
    while (part.line == 0 && layout.startsOnRowBefore(part.block)) {
        part.block = part.block.previous();
        part.line = lastLine(layout, part.block);
    }
    return part;
}

Part lastOf(const LongLineLayout &layout, Part part)
{
    while (part.line == lastLine(layout, part.block) && layout.leavesLastRow(part.block))
        part = {part.block.next(), 0};
    return part;
}

Part above(const LongLineLayout &layout, Part part)
{
    part = firstOf(layout, part);
    if (part.line > 0)
        return {part.block, part.line - 1};
    const QTextBlock before = part.block.previous();
    if (!before.isValid())
        return {};
    return {before, lastLine(layout, before)};
}

Part below(const LongLineLayout &layout, Part part)
{
    part = lastOf(layout, part);
    if (part.line < lastLine(layout, part.block))
        return {part.block, part.line + 1};
    const QTextBlock after = part.block.next();
    if (!after.isValid())
        return {};
    layout.layOutNow(after);
    return {after, 0};
}

int start(const LongLineLayout &layout, Part part)
{
    part = firstOf(layout, part);
    return part.block.position() + lineOf(part).textStart();
}

int end(const LongLineLayout &layout, Part part)
{
    part = lastOf(layout, part);
    const QTextLine line = lineOf(part);
    int end = line.textStart() + line.textLength();
    // As on a wrapped row, End stops before the space the row wraps at.
    const bool wraps = part.line < lastLine(layout, part.block) || LinePieces::continuedByNext(part.block);
    if (wraps && end > line.textStart() && part.block.text().at(end - 1).isSpace())
        --end;
    // A row that ends at a seam ends where the row below starts, and the caret is shown there.
    else if (part.line == lastLine(layout, part.block) && LinePieces::continuedByNext(part.block))
        return part.block.next().position();
    return part.block.position() + end;
}

int positionAt(const LongLineLayout &layout, Part part, qreal x)
{
    part = firstOf(layout, part);
    if (LinePieces::isPiece(part.block)) {
        if (const int at = positionInRowHeldWhole(layout, part, lastOf(layout, part), x); at >= 0)
            return at;
    }
    // The last part that starts left of x holds it.
    for (Part next = part; next.line == lastLine(layout, next.block) && layout.leavesLastRow(next.block);) {
        next = {next.block.next(), 0};
        if (lineOf(next).x() > x)
            break;
        part = next;
    }
    const QTextLine line = lineOf(part);
    const int at = line.xToCursor(x);
    // A row that ends at a seam is a piece's last line but not the line's: as on any wrapped row,
    // right of its end Qt stops before its last character, and its end is the start of the row below.
    if (part.line == lastLine(layout, part.block) && LinePieces::continuedByNext(part.block)
        && !layout.leavesLastRow(part.block)) {
        const int end = line.textStart() + line.textLength();
        if (x >= line.cursorToX(end))
            return part.block.position() + part.block.layout()->previousCursorPosition(end);
        if (at == end)
            return part.block.next().position();
    }
    return part.block.position() + at;
}

int shownAt(const LongLineLayout &layout, int position)
{
    const QTextBlock block = layout.document()->findBlock(position);
    if (position != block.position() + block.length() - 1 || !LinePieces::continuedByNext(block) || layout.leavesLastRow(block))
        return position;
    return block.next().position();
}

qreal xOf(const LongLineLayout &layout, int position)
{
    const Part part = partAt(layout, position);
    return lineOf(part).cursorToX(position - part.block.position());
}

}
