#pragma once

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QPlainTextEdit>

#include "linepieces.h"

#include <functional>
#include <memory>

class HtmlColours;
class LongLineLayout;

// The document's editor. Its text operations touch only the end of the text or
// the caret, never the whole text, and copy keeps every character as it is.
class SourceEditor : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit SourceEditor(QWidget *parent = nullptr);

    // The text with U+2029 for each line break, exactly as held: no-break
    // spaces stay no-break spaces (toPlainText() turns them into spaces).
    QString rawText() const;

    // Replaces the whole text; caret at the start, undo history and modified flag cleared.
    void loadText(const QString &text);
    // An empty document that looks like the current one, for a text to be
    // filled in (fillDocument, on any thread) and then adopted.
    std::unique_ptr<QTextDocument> newDocument() const;
    // Takes a document from newDocument in place of the current one, as loadText does.
    void adoptDocument(std::unique_ptr<QTextDocument> document);

    // Where a position of the raw text is, as the user counts: line and column from 1.
    struct Place
    {
        int line;
        int column;
    };
    Place placeOf(qsizetype position) const;

    // A new last line, wherever the caret is, as one undo step of its own.
    void appendAsLastLine(const QString &line);

    // Inserts at the caret in place of the selection, as one undo step of its own.
    void insertAsPaste(const QString &text);

    bool hasSelection() const;
    QString selectedRawText() const;

    // The selection to the clipboard as plain text, exactly as held.
    void copySelection();
    void cutSelection();
    void pasteClipboard();
    void deleteSelection();
    // Qt's undo and redo of a step, the view following the caret as after Ctrl+Z and Ctrl+Y.
    void undoStep();
    void redoStep();

    // The colours the text is painted in; they belong to the document, not to its text.
    HtmlColours &colours() const;

    // Selects the character at a position of the raw text.
    void selectCharacter(qsizetype position, int length);
    // Scrolls the caret into view, and again once the pieces laid out on the way have resized the scroll bar.
    void revealCaret();
    // Whether the caret is moving over a seam alone, which changes nothing a screen reader is told of.
    bool movesOverSeamOnly() const { return overSeamOnly; }

    // Qt's rectangle of a caret, with the block where a plain editor puts it: Qt finds a block's
    // place going from the top block shown no further than a couple of views past it and guesses
    // beyond, and a plain editor's top block is a whole line, which here is many blocks.
    QRect cursorRect(const QTextCursor &cursor) const;
    QRect cursorRect() const;

signals:
    // Files dropped on the editor, to be opened rather than written into the text.
    void filesDropped(const QStringList &paths);

protected:
    QMimeData *createMimeDataFromSelection() const override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

    bool event(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void doSetTextCursor(const QTextCursor &cursor) override;

    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    bool endsWithLineBreak() const;
    void shapeWithoutOpenType();
    const LongLineLayout &pieceLayout() const;
    // Qt sizes the scroll bar from the rows of each block's layout, and a piece
    // leaves its last row to the next: the range is counted again from the rows
    // each block holds.
    void mendScrollRange();
    // Scrolls the caret into view, also where the rows it needs were laid out just now.
    void showCaret();
    // Where Qt puts a block from the top block shown where each line is one block, as in a plain editor.
    qreal placeWithLinesWhole(const QTextBlock &block) const;
    // The scroll range Qt counts for a plain editor just after the text is laid out at a new width:
    // a view lower than it then goes to the end, one above it keeps its top row.
    int rangeWithLinesUncounted() const;
    bool mendingRange = false;
    // Qt leaves a part of a pixel of each scroll in the view's offset, a pixel low after a scroll
    // down: through a new width the range is held from shrinking (see resizeEvent).
    int heldMaximum = -1;
    // A caret at a seam that ends a row goes past it (see doSetTextCursor), but where a key is to
    // act from before it; overSeamOnly while it moves past it after a key.
    bool keptAtSeam = false;
    bool overSeamOnly = false;
    // Scrolling a caret below the view up into it, Qt counts the document's top margin only where
    // the new top row is in the first block, which in a plain editor is the whole first line and
    // here only its first piece. Qt's scroll is noted while the editor handles an event or sets
    // the caret (not where the user scrolls), and the view goes on as a plain editor's once Qt is done.
    class Reveal;
    int revealing = 0;
    int raisedTo = -1;
    void noteScroll(const QRect &rect, int dy);
    void mendRaisedCaret();
    // A plain editor at the scroll bar's start shows its first block below the document's top
    // margin. Where the first pieces leave their one row each to the next, the first block has no
    // row of its own: Qt takes the block holding row 0 for the top one and leaves the margin out.
    // Whether the top block had to be made the first again.
    bool keepTopMargin();
    qreal caretRowBottom() const;
    // The part of a pixel above the view's top row in a plain editor where the row starts a piece, Qt
    // placing it at the piece's top: the height of the row above less its natural height.
    qreal plainTopPart() const;
    // Whether the user scrolled to the end, where the view stays while the rows
    // of the end are laid out and found fewer or more than guessed.
    bool scrolledToEnd = false;

    // Every change of the text, whoever makes it, is followed by one that keeps
    // the pieces of a long line in shape, in the same undo step: at the end of
    // the outermost event or call that edits, else as soon as control returns.
    void watch(QTextDocument *document);
    void noteChange(int from, int removed, int added);
    void noteCaret();
    void beginEdit();
    void endEdit();
    void settleChanges();
    // Qt's undo and redo stop at a key's own edit, which the edits after it joined without making it
    // part of their step: where an undo or redo left the pieces broken, the rest of the step goes too.
    void finishStep(bool undo);
    void replayStep(bool undo);
    // Qt merges a run of Backspace and Delete into one undo step where each removal touches the
    // last in the document. Across a seam they touch only in the text, and a removal the pieces
    // were put in shape after ends its step with the editor's edits, which Qt merges nothing into:
    // there the steps stay Qt's own, and an undo or redo that stops where Qt's history holds one
    // of joinedSteps' numbers of commands goes on.
    struct Removal
    {
        int caret = -1;
        int revision = -1;
        bool lastIsQts = false;
    };
    Removal lastRemoval;
    QList<int> joinedSteps;
    int editDepth = 0;
    // The view's top block as an edit begins, and the scroll bar's value then.
    QTextCursor topBlock;
    int topValue = 0;
    bool scrolledInEdit = false;
    int changedFrom = -1;
    int changedTo = -1;
    bool settleDue = false;
    // As they were before the change: an undo or redo is in shape as it is.
    LinePieces::EditStart selectionStart;
    int undoCommands = 0;
    bool commandAdded = false;
    enum class Click { Place, Word, Line };
    // Where a click at a point of the viewport lands: Qt's place, from one block, and a plain
    // editor's where that differs, on a row of pieces or one ending at a seam (else -1).
    struct ClickPlace
    {
        int hit;
        int mended;
    };
    ClickPlace clickPlaceAt(const QPointF &point) const;
    void mendClick(const ClickPlace &place, Click click, QTextCursor::MoveMode mode);
    // Sets the cursor with the view kept exactly where it is, as Qt's double click, move and release do.
    void selectInView(const QTextCursor &cursor);
    void keepingView(const std::function<void()> &act);
    // Whether the last press was in the selection, which Qt leaves for a drag.
    bool dragPending = false;
    // Where the last press was, if it was the third of three, which selects the line (else hit -1).
    ClickPlace linePressedAt{-1, -1};
    // The line a triple click selected, which Shift+click and a drag extend by lines.
    QTextCursor tripleClickedLine;
    void extendByLines(const ClickPlace &place);
    // The word a double click selected, which Shift+click and a drag extend by words until a click
    // without Shift places the caret; where they extend nothing, the cursor is put back as it was
    // before Qt's handler, which extends by its own word of one piece.
    QTextCursor doubleClickedWord;
    void extendByWords(const ClickPlace &place, qreal x, const QTextCursor &before);
    int lineEndWithBreak(const QTextBlock &block) const;
    // Where a drop in progress puts its text, kept in place by the removal of the text dragged.
    QTextCursor dropCursor;
    void drawBlock(QPainter &painter, const QTextBlock &block, const QPointF &offset, const QRect &exposed,
                   const QAbstractTextDocumentLayout::PaintContext &context) const;

    HtmlColours *htmlColours = nullptr;
    QElapsedTimer sinceDoubleClick;
    QPoint doubleClickPoint;
    // The pixel x a run of Up and Down keeps to, while the caret is where the run left it
    // and its cursor keeps the x Qt gave it there.
    qreal upDownX = -1;
    int upDownAt = -1;
    int upDownMark = -1;
    // Where Qt last set the caret's x anew, and that x as the layout measured it then: Qt keeps it to
    // the fraction of a pixel (its cursor tells whole pixels), also after a new width moved the caret.
    struct PlacedX
    {
        int position = -1;
        int kept = -1;
        qreal x = -1;
    };
    PlacedX placedX;
    bool movingVertically = false;
    void notePlacedX();
    // Page Up and Page Down, done as Qt does them, but on the rows as the user sees them.
    bool pagesByKeys(const QKeyEvent *event) const;
    void movePage(const QKeyEvent *event);
    // The scroll bar's value a page up from the view, as Qt gives it for one block a line.
    int pageUpTop() const;
    qreal caretTop(const QTextCursor &cursor) const;
    bool showsEnd() const;
    // Whether a plain editor's view of the line held whole would stop a pixel short of the top
    // row, which here starts a piece: its rows, and the caret Qt pages from, are a pixel lower.
    bool plainViewShort = false;
    void notePlainTop(int dy);
    qreal plainCaretTop(const QTextCursor &cursor) const;
    // The caret's distance from the view's top where a run of page moves began, kept while
    // the caret is where the last one left it.
    qreal pageTop = 0;
    bool pageTopKept = false;
};
