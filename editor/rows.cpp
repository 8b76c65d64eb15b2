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
