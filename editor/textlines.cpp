/*
 * Both functions walk the blocks from the start of the document on each call and count those that
 * do not continue a line, so the cost grows with the document.
 */
#include "textlines.h"

#include "linepieces.h"

#include <QTextDocument>

namespace TextLines {

int count(const QTextDocument &document)
{
    LinePieces::SeamReader marks;
    int lines = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (!marks.continuesLine(block))
            ++lines;
    }
    return lines;
}

QTextBlock start(const QTextDocument &document, int line)
{
    if (line < 1)
        return {};
    LinePieces::SeamReader marks;
    int lines = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // The count rises only at a block that opens a line.
        if (!marks.continuesLine(block) && ++lines == line)
            return block;
    }
    return {};
}

}
