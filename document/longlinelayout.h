#pragma once

#include <QPlainTextDocumentLayout>

// The plain-text layout, laying out a changed long block once instead of twice.
//
// On a change inside one block, QPlainTextDocumentLayout asks for the block's
// rectangle before it lays the block out again; the change has already
// cleared the block's lines, so that question lays the whole block out once
// more. For a line of a page that is nothing; for a page on one line it is
// half of what a key costs. Here the question gets an empty rectangle, which
// only makes the layout repaint the whole view instead of the block.
class LongLineLayout : public QPlainTextDocumentLayout
{
    Q_OBJECT

public:
    explicit LongLineLayout(QTextDocument *document);

    // A block longer than this is long.
    static constexpr int longBlock = 4096;

    QRectF blockBoundingRect(const QTextBlock &block) const override;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    // The changed long block whose next rectangle is not worth a layout.
    mutable int m_unlaidBlock = -1;
    // The block count the base layout last saw; it starts from one.
    int m_blockCount = 1;
};
