#include "longlinelayout.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

LongLineLayout::LongLineLayout(QTextDocument *document)
    : QPlainTextDocumentLayout(document)
{
}

bool LongLineLayout::waitsForWidth(const QTextBlock &block) const
{
    // The width of the document stays zero until the editor sets it or a line is laid out.
    return documentSize().width() <= 0 && block.length() > longBlock && block.layout()->lineCount() == 0;
}

void LongLineLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    // The base layout lays out a change inside one block at once, whatever its width.
    const QTextBlock only = document()->firstBlock();
    if (document()->blockCount() == 1 && waitsForWidth(only))
        return;
    QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
}

QRectF LongLineLayout::blockBoundingRect(const QTextBlock &block) const
{
    // Nothing is shown before there is a width, so no size is needed yet.
    if (waitsForWidth(block))
        return QRectF();
    return QPlainTextDocumentLayout::blockBoundingRect(block);
}
