#pragma once

#include "lineitems.h"

#include <QPlainTextDocumentLayout>

class QPlainTextEdit;

// The plain-text layout, laying out a line held in pieces (see LinePieces)
// as if it were one block: a piece goes on where the piece before it stopped,
// on the same row where one layout of the whole line goes on there (that row
// is laid out alone to ask), so no row ends where a piece does unless the
// line would wrap there anyway. An edit lays out the
// piece it touched and the ones after it only as far as their rows move.
//
// A piece far from any laid out (a jump to the end of a long line) starts a
// row of its own until the pieces before it are laid out; then the rows after
// it are laid out again where they are shown.
//
// A piece whose last row goes on in the next piece leaves that row to the
// next: its size and row count end above it, the next starts with it.
class LongLineLayout : public QPlainTextDocumentLayout
{
    Q_OBJECT

public:
    explicit LongLineLayout(QTextDocument *document);

    QRectF blockBoundingRect(const QTextBlock &block) const override;
    // A piece's rectangle as far as it is known, laying nothing out: one not laid out is
    // counted at the rows it is counted or guessed at.
    QRectF knownRect(const QTextBlock &block) const;

    // The editor's width, which the plain layout keeps to itself.
    void setViewWidth(qreal width);
    qreal viewWidth() const { return editorWidth; }
    // The width rows are laid out in.
    qreal lineWidth() const;
    // The editor whose caret's piece is always laid out.
    void setView(const QPlainTextEdit *editor);
    // While an edit is under way its pieces may be out of shape for a moment (Qt's removal from a
    // block's start into a later one leaves the later one's seam): the view hears of the size once
    // they are in shape again, or Qt would move its top row past a block that had no rows meanwhile.
    void holdSize(bool hold);
    // Lays out the block, and what it takes to know its rows, for whatever needs its lines.
    void layOutNow(const QTextBlock &block) const;

    // After the plain layout forgot every block's rows (a new width or document):
    // the first pieces are laid out, and the rows of the others guessed, for the scroll bar.
    void countRows();

    // Whether the block's last row goes on in the next block.
    bool leavesLastRow(const QTextBlock &block) const;
    // Whether the block's first row is the last row of the block before it.
    bool startsOnRowBefore(const QTextBlock &block) const;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    void layOut(const QTextBlock &block);
    // Gives the piece's rows the heights of one layout of the line (see LineItems),
    // where they may differ; whether any changed.
    bool fitHeights(QTextBlock block) const;
    // Fits the piece's heights again where an edit or a neighbour's layout may have changed them.
    void refit(const QTextBlock &block) const;
    void tellSizeLater() const;
    // Qt draws and measures a line's tabs from the line's own start, or from stops given for all
    // the block's lines: a first line on the rest of a row is given the row's stops, where no
    // later line needs its own there.
    void drawTabsFromRowStart(const QTextBlock &block, qreal intoRow);
    void settleRows(QTextBlock block) const;
    void forget(QTextBlock from, const QTextBlock &lastChanged);
    void forgetMoved(const QTextBlock &block);
    void layOutUpTo(const QTextBlock &block) const;
    // Where a piece's first row starts, how far into its row that is as one layout
    // of the whole line measures it, and the width its first line is laid out in.
    struct Start
    {
        qreal x;
        qreal intoRow;
        qreal width;
    };
    // Asks one layout of the row the piece would go on whether it goes on there.
    Start startOf(const QTextBlock &block) const;
    // The text of the row the block goes on from the pieces before it.
    QString rowUpTo(const QTextBlock &block) const;
    int guessedRows(const QTextBlock &block) const;

    // How many pieces back a piece is laid out from; further, it starts a row.
    static constexpr int farPieces = 16;
    // How many pieces a new width or document lays out at once.
    static constexpr int countedPieces = 256;

    int blockCount = 0;
    qreal editorWidth = 0;
    bool sizeChangeDue = false;
    bool sizeHeld = false;
    bool sizeChangedMeanwhile = false;
    // Whether a change ever touched a piece: until then there are no rows to count.
    bool holdsPieces = false;
    const QPlainTextEdit *view = nullptr;
    // Each change of the text may move a line's items: a piece whose block's user state
    // (2 * changes + whether its rows took the items' heights) is older is fitted again when used.
    int changes = 1;
    mutable FontFace face;
};
