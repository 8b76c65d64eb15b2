#include "documentbuilder.h"

#include "linepieces.h"

#include <QTextCursor>
#include <QTextDocument>

void fillDocument(QTextDocument &document, const QString &text, std::atomic<int> *permille)
{
    // The text goes in by parts so that a load can tell how far it is; one
    // edit block keeps it a single change, as setPlainText does.
    constexpr qsizetype part = 1 << 20;
    document.setUndoRedoEnabled(false);
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    for (qsizetype at = 0; at < text.size(); at += part) {
        cursor.insertText(text.mid(at, part));
        if (permille)
            *permille = int(1000 * qMin(at + part, text.size()) / text.size());
    }
    // A long line is held in pieces, so that an edit lays out one of them.
    LinePieces::cutLongBlocks(cursor, 0, document.characterCount() - 1);
    cursor.endEditBlock();
    document.setUndoRedoEnabled(true);
    document.setModified(false);
}
