/*
 * Translates places in the document, where a long line is several blocks, into places in the text,
 * where it is one. Both walks count the breaks before continuing blocks and subtract them.
 */
#include "editorprobe.h"

#include "linepieces.h"
#include "longlinelayout.h"
#include "sourceeditor.h"

#include <QTextBlock>
#include <QTextLayout>

namespace EditorProbe {

qsizetype textPosition(const SourceEditor &editor, int documentPosition)
{
    return LinePieces::textPosition(*editor.document(), documentPosition);
}

QList<qsizetype> seams(const SourceEditor &editor)
{
    QList<qsizetype> at;
    int held = 0;
    for (QTextBlock block = editor.document()->begin(); block.isValid(); block = block.next()) {
        // With pieces of 10 and 5 characters the second block stands at 11; held becomes 1 and the
        // seam is at 10.
        if (LinePieces::continuesLine(block))
            at << block.position() - ++held;
    }
    return at;
}

QList<qsizetype> rowStarts(const SourceEditor &editor)
{
    const auto &layout = *static_cast<const LongLineLayout *>(editor.document()->documentLayout());
    QList<qsizetype> starts;
    int held = 0;
    for (QTextBlock block = editor.document()->begin(); block.isValid(); block = block.next()) {
        if (LinePieces::continuesLine(block))
            ++held;
        layout.layOutNow(block);
        for (int i = 0; i < block.layout()->lineCount(); ++i) {
            // A continuing piece may begin on the row where the piece before ended; its first
            // layout line then starts no row.
            if (i > 0 || !layout.startsOnRowBefore(block))
                starts << block.position() - held + block.layout()->lineAt(i).textStart();
        }
    }
    return starts;
}

}
