#include "documentbuilder.h"

#include "linepieces.h"

#include <QTextCursor>
#include <QTextDocument>

DocumentLook DocumentLook::of(const QTextDocument &document)
{
    return {document.defaultFont(), document.defaultTextOption(), document.documentMargin()};
}

std::unique_ptr<QTextDocument> buildDocument(const QString &text, const DocumentLook &look, std::atomic<int> *permille)
{
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(look.font);
    document->setDefaultTextOption(look.option);
    document->setDocumentMargin(look.margin);

    // The text goes in by pieces so that a load can tell how far it is; one
    // edit block keeps it a single change, as setPlainText does.
    constexpr qsizetype piece = 1 << 20;
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document.get());
    cursor.beginEditBlock();
    for (qsizetype at = 0; at < text.size(); at += piece) {
        cursor.insertText(text.mid(at, piece));
        if (permille)
            *permille = int(1000 * qMin(at + piece, text.size()) / text.size());
    }
    // A long line is held in pieces, so that an edit lays out one of them.
    LinePieces::cutLongBlocks(cursor, 0, document->characterCount() - 1);
    cursor.endEditBlock();
    document->setUndoRedoEnabled(true);
    document->setModified(false);
    return document;
}
