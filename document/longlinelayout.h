#pragma once

#include <QPlainTextDocumentLayout>

// The plain-text layout, sparing a document on one long line the layouts that
// would be thrown away.
//
// A document gets its layout before it goes to the editor, and until the
// editor sets the layout's width, whatever asks for the line's size lays it
// out at no width at all; setting the width lays it out again. For a page of
// lines that costs nothing, as lines are laid out only when shown; for a page
// on one line each of those passes is a whole layout of the page, seconds of
// a load. Here a long line waits for the width.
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
    bool waitsForWidth(const QTextBlock &block) const;
};
