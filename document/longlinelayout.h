#pragma once

#include <QPlainTextDocumentLayout>

// The plain-text layout, laying out a long block that has no lines yet once
// instead of twice.
//
// On a change inside one block, QPlainTextDocumentLayout asks for the block's
// rectangle before it lays the block out again. A block that was never laid
// out (a document just handed to the editor) answers that question with a
// whole layout of its own, which the next step throws away: for a page on one
// line that is seconds. Here the question gets an empty rectangle, which only
// makes the layout repaint the whole view instead of the block. (An edited
// block keeps its old lines until it is laid out again, so a key is laid out
// once either way.)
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
