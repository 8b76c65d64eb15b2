#include "longlinelayout.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

LongLineLayout::LongLineLayout(QTextDocument *document)
    : QPlainTextDocumentLayout(document)
{
}

void LongLineLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    // The same test as the base layout's for a change that stays inside one block.
    const QTextBlock changed = document()->findBlock(from);
    const int blockCount = document()->blockCount();
    const bool withinOneBlock = changed.isValid() && blockCount == m_blockCount
        && changed == document()->findBlock(qMax(0, from + charsRemoved + charsAdded - 1));
    if (withinOneBlock && changed.length() > longBlock && changed.layout()->lineCount() == 0)
        m_unlaidBlock = changed.blockNumber();
    QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
    m_unlaidBlock = -1;
    m_blockCount = blockCount;
}

QRectF LongLineLayout::blockBoundingRect(const QTextBlock &block) const
{
    // A block's number takes a walk through the document, so it is asked only inside a change.
    if (m_unlaidBlock >= 0 && block.blockNumber() == m_unlaidBlock && block.layout()->lineCount() == 0) {
        // Asked once, for the size before the change; the layout that follows gives the real one.
        m_unlaidBlock = -1;
        return QRectF();
    }
    return QPlainTextDocumentLayout::blockBoundingRect(block);
}
