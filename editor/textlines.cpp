#include "textlines.h"

#include "linesegments.h"

#include <QTextDocument>

namespace TextLines {

int count(const QTextDocument &document)
{
    LineSegments::MarkReader marks;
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
    LineSegments::MarkReader marks;
    int lines = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (!marks.continuesLine(block) && ++lines == line)
            return block;
    }
    return {};
}

}
