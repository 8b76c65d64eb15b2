/*
 * Carries out caret and selection keys where a line is held in several blocks, so that the break
 * between two pieces takes no keypress. Word operations run in a scratch document that holds the
 * surrounding pieces as one block, and the result is mapped back to document positions. Up, down
 * and row ends go through Rows, with an x that the caller keeps between steps. The functions
 * change the cursor they are given, or only classify the key, and edit no text of the document. In
 * most of those returning bool, false means the key was not dealt with here.
 */
#include "piecekeys.h"

#include "linepieces.h"
#include "longlinelayout.h"
#include "rows.h"

#include <QKeyEvent>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <functional>

namespace PieceKeys {

namespace {

bool matchesAny(const QKeyEvent *event, std::initializer_list<QKeySequence::StandardKey> keys)
{
    return std::any_of(keys.begin(), keys.end(), [event](QKeySequence::StandardKey key) { return event->matches(key); });
}

QTextCursor::MoveMode modeOf(const QKeyEvent *event)
{
    return event->modifiers() & Qt::ShiftModifier ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor;
}

}

// The end of a piece and the start of the next are one place in the text but two document
// positions. This moves the cursor to the side from which the key's own step meets a character,
// not the break. With pieces at 0 to 1024 and from 1025, Right at 1024 first goes to 1025, and the
// key itself then passes the character there.
void stepOverSeam(QTextCursor &cursor, const QKeyEvent *event)
{
    const QTextBlock block = cursor.block();
    const bool atEnd = cursor.position() == block.position() + block.length() - 1 && LinePieces::continuedByNext(block);
    const bool atStart = cursor.position() == block.position() && LinePieces::continuesLine(block);
    if (!atEnd && !atStart)
        return;
    using K = QKeySequence;
    // Over a selection Left and Right only take the caret to its start or end.
    if (cursor.hasSelection() && matchesAny(event, {K::MoveToNextChar, K::MoveToPreviousChar}))
        return;
    // Select keys are listed beside the move keys because only the mode differs: with Shift held,
    // modeOf() keeps the anchor, so crossing the seam extends the selection.
    const bool forward = matchesAny(event, {K::MoveToNextChar, K::SelectNextChar, K::MoveToNextWord, K::SelectNextWord});
    const bool backward = matchesAny(event, {K::MoveToPreviousChar, K::SelectPreviousChar, K::MoveToPreviousWord,
                                             K::SelectPreviousWord});
    const bool deletes = !cursor.hasSelection();
    const bool forwardDelete = deletes && matchesAny(event, {K::Delete, K::DeleteEndOfWord});
    // Backspace is tested by key rather than by shortcut, so it counts with whatever modifiers are
    // held.
    const bool backwardDelete = deletes && (event->key() == Qt::Key_Backspace || event->matches(K::DeleteStartOfWord));
    // Typing goes on from before the seam, where the typing before it ended: Qt joins the two in one
    // undo step only where they touch in the document.
    const QString text = event->text();
    // Control characters such as the one Return sends are not printable, so they leave the caret
    // on its side of the seam; a tab is let through by name.
    const bool types = deletes && !text.isEmpty() && (text.front().isPrint() || text.front() == u'\t')
        && !(event->modifiers() & Qt::ControlModifier);
    if (atEnd && (forward || forwardDelete))
        cursor.setPosition(cursor.position() + 1, forward ? modeOf(event) : QTextCursor::MoveAnchor);
    else if (atStart && (backward || backwardDelete || types))
        cursor.setPosition(cursor.position() - 1, backward ? modeOf(event) : QTextCursor::MoveAnchor);
}

// A selection of one position that ends where a continuing piece starts holds just the held break,
// so no text. It is cleared, with the caret left where it is, and true tells the caller so.
bool dropSeamSelection(QTextCursor &cursor)
{
    if (cursor.selectionEnd() - cursor.selectionStart() != 1)
        return false;
    const QTextBlock after = cursor.document()->findBlock(cursor.selectionEnd());
    if (after.position() != cursor.selectionEnd() || !LinePieces::continuesLine(after))
        return false;
    cursor.clearSelection();
    return true;
}

bool isWordMove(const QKeyEvent *event)
{
    using K = QKeySequence;
    return matchesAny(event, {K::MoveToNextWord, K::SelectNextWord, K::MoveToPreviousWord, K::SelectPreviousWord});
}

namespace {

// The document position of a position in the text of the pieces from first on.
int documentPositionFrom(QTextBlock block, int textPosition)
{
    // With two pieces of 1024 characters from position 0, text position 1030 leaves 6 in the
    // second piece, which starts at 1025, giving 1031. Text position 1024 is not past the first
    // piece and stays at its end, before the break.
    for (; textPosition > block.length() - 1 && LinePieces::continuedByNext(block); block = block.next())
        textPosition -= block.length() - 1;
    return block.position() + textPosition;
}

// What Qt's move or selection from the cursor gives in the line held whole:
// done in a scratch block holding the pieces around the cursor as one, twice
// as many on a side until the answer ends inside them.
QTextCursor inLineHeldWhole(const QTextCursor &cursor, const std::function<void(QTextCursor &)> &act)
{
    QTextDocument &document = *cursor.document();
    QTextBlock first = cursor.block();
    QTextBlock last = first;
    for (int reach = 1;; reach *= 2) {
        // Both ends carry over from the round before, so a retry widens the range already tried.
        first = LinePieces::pieceBefore(first, reach);
        last = LinePieces::pieceAfter(last, reach);
        const int end = last.position() + last.length() - 1;
        const QString text = LinePieces::text(document, first.position(), end);
        QTextDocument scratch;
        QTextCursor moved(&scratch);
        // Qt steps over the line break before and after the line as over a character.
        const int before = LinePieces::continuesLine(first) || !first.previous().isValid() ? 0 : 1;
        // An empty block stands in for the line before, which puts the text at scratch position 1
        // instead of 0; "before" is taken off again when the answer is read.
        if (before)
            moved.insertBlock();
        moved.insertText(text);
        if (!LinePieces::continuedByNext(last) && last.next().isValid())
            moved.insertBlock();
        // The difference of two text positions leaves out the held breaks, which the scratch text
        // does not have either.
        const int at = int(LinePieces::textPosition(document, cursor.position()) - LinePieces::textPosition(document, first.position()));
        moved.setPosition(before + at);
        act(moved);
        // An answer at an edge where the line goes on may come from the text stopping there, not
        // from a word ending, so it is not accepted. Once both ends of the line are inside,
        // neither condition can hold and the loop ends.
        const auto cut = [&](int found) {
            return (found <= 0 && LinePieces::continuesLine(first)) || (found >= text.size() && LinePieces::continuedByNext(last));
        };
        const int anchor = moved.anchor() - before;
        const int position = moved.position() - before;
        if (cut(anchor) || cut(position))
            continue;
        // A result of -1 is the scratch block before the line, hence the end of the previous
        // block; one past the text is the start of the next block.
        const auto back = [&](int found) {
            if (found < 0)
                return first.position() - 1;
            if (found > text.size())
                return end + 1;
            return documentPositionFrom(first, found);
        };
        QTextCursor result(&document);
        // The anchor goes first and the position second with KeepAnchor, so a selection made in
        // the scratch keeps its direction.
        result.setPosition(back(anchor));
        result.setPosition(back(position), QTextCursor::KeepAnchor);
        return result;
    }
}

}

// For the delete keys this selects up to the word boundary and removes nothing itself. They are
// taken only without a selection and when not read-only; otherwise false is returned and the
// cursor is untouched.
bool moveByWord(QTextCursor &cursor, const QKeyEvent *event, bool readOnly)
{
    if (!LinePieces::isPiece(cursor.block()))
        return false;
    using K = QKeySequence;
    const bool forward = matchesAny(event, {K::MoveToNextWord, K::SelectNextWord});
    const bool backward = matchesAny(event, {K::MoveToPreviousWord, K::SelectPreviousWord});
    const bool deletes = !readOnly && !cursor.hasSelection();
    const bool forwardDelete = deletes && event->matches(K::DeleteEndOfWord);
    const bool backwardDelete = deletes && event->matches(K::DeleteStartOfWord);
    if (!forward && !backward && !forwardDelete && !backwardDelete)
        return false;
    const QTextCursor::MoveOperation operation = forward || forwardDelete ? QTextCursor::NextWord : QTextCursor::PreviousWord;
    const int target = inLineHeldWhole(cursor, [operation](QTextCursor &moved) { moved.movePosition(operation); }).position();
    cursor.setPosition(target, forward || backward ? modeOf(event) : QTextCursor::KeepAnchor);
    return true;
}

bool selectWord(QTextCursor &cursor)
{
    if (!LinePieces::isPiece(cursor.block()))
        return false;
    const QTextCursor word = inLineHeldWhole(cursor, [](QTextCursor &moved) { moved.select(QTextCursor::WordUnderCursor); });
    cursor.setPosition(word.anchor());
    cursor.setPosition(word.position(), QTextCursor::KeepAnchor);
    return true;
}

// The callback may run several times as the scratch widens; "moved" holds the outcome of the last
// run, the one whose position is used. If the scratch cursor could not move, the cursor keeps its
// place and any selection.
bool moveToWordEdge(QTextCursor &cursor, QTextCursor::MoveOperation edge)
{
    if (!LinePieces::isPiece(cursor.block()))
        return cursor.movePosition(edge);
    bool moved = false;
    const QTextCursor word = inLineHeldWhole(cursor, [edge, &moved](QTextCursor &scratch) { moved = scratch.movePosition(edge); });
    if (moved)
        cursor.setPosition(word.position());
    return moved;
}

// Qt's end of block would stop at the seam, so the end is taken from the line's last piece. At the
// line's end the result is still true, though nothing is added to the selection.
bool selectToLineEnd(QTextCursor &cursor, const QKeyEvent *event, bool readOnly)
{
    if (readOnly || !event->matches(QKeySequence::DeleteEndOfLine) || !LinePieces::isPiece(cursor.block()))
        return false;
    // From the anchor to the line's end, as Qt does in a block; at the end, nothing.
    const QTextBlock last = LinePieces::lineEnd(cursor.block());
    cursor.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
    return true;
}

// Moves along the text and to the edges of lines, blocks and the document; those by row or page
// belong to isVerticalMove().
bool isOtherMove(const QKeyEvent *event)
{
    using K = QKeySequence;
    return matchesAny(event, {K::MoveToNextChar, K::MoveToPreviousChar, K::SelectNextChar, K::SelectPreviousChar,
                              K::MoveToNextWord, K::MoveToPreviousWord, K::SelectNextWord, K::SelectPreviousWord,
                              K::MoveToStartOfLine, K::MoveToEndOfLine, K::SelectStartOfLine, K::SelectEndOfLine,
                              K::MoveToStartOfBlock, K::MoveToEndOfBlock, K::SelectStartOfBlock, K::SelectEndOfBlock,
                              K::MoveToStartOfDocument, K::MoveToEndOfDocument, K::SelectStartOfDocument,
                              K::SelectEndOfDocument});
}

bool isPageMove(const QKeyEvent *event)
{
    using K = QKeySequence;
    return matchesAny(event, {K::MoveToPreviousPage, K::SelectPreviousPage, K::MoveToNextPage, K::SelectNextPage});
}

bool isVerticalMove(const QKeyEvent *event)
{
    using K = QKeySequence;
    return isPageMove(event)
        || matchesAny(event, {K::MoveToPreviousLine, K::MoveToNextLine, K::SelectPreviousLine, K::SelectNextLine});
}

// Gives -1 for the character before the caret, 1 for the one after, 0 for other keys.
// Shift+Backspace still counts as -1, while Ctrl+Backspace does not.
int removesCharacter(const QKeyEvent *event)
{
    if (event->key() == Qt::Key_Backspace && !(event->modifiers() & ~(Qt::ShiftModifier | Qt::GroupSwitchModifier)))
        return -1;
    return event->matches(QKeySequence::Delete) ? 1 : 0;
}

qreal upDownX(const QTextCursor &cursor, const LongLineLayout &layout)
{
    const qreal here = Rows::xOf(layout, cursor.position());
    const int kept = cursor.verticalMovementX();
    // The cursor keeps its x as a whole number, negative when none is set. At 100.6 a kept 100 is
    // the same place with its fraction lost, so 100.6 is returned; a kept 250 comes from an
    // earlier step and wins.
    return kept < 0 || kept == int(here) ? here : kept;
}

namespace {

// Whether the row of the part, or a block next to the cursor's, is of pieces: there Qt's rows,
// which are one block's, are not the user's.
bool nearPieces(const QTextCursor &cursor, const LongLineLayout &layout, const Rows::Part &part)
{
    using LinePieces::isPiece;
    return isPiece(Rows::firstOf(layout, part).block) || isPiece(Rows::lastOf(layout, part).block)
        || isPiece(cursor.block().previous()) || isPiece(cursor.block().next());
}

}

// False covers three cases: no pieces nearby, a key that is not a row move, and no row further up
// or down. onEdgeRowOfPieces() tells the last from the first.
bool moveOnRows(QTextCursor &cursor, const LongLineLayout &layout, const QKeyEvent *event, qreal &upDownX)
{
    using K = QKeySequence;
    const Rows::Part part = Rows::partAt(layout, cursor.position());
    if (!nearPieces(cursor, layout, part))
        return false;
    const QTextCursor::MoveMode mode = modeOf(event);
    if (matchesAny(event, {K::MoveToStartOfLine, K::SelectStartOfLine})) {
        cursor.setPosition(Rows::start(layout, part), mode);
        return true;
    }
    if (matchesAny(event, {K::MoveToEndOfLine, K::SelectEndOfLine})) {
        cursor.setPosition(Rows::end(layout, part), mode);
        return true;
    }
    const bool up = matchesAny(event, {K::MoveToPreviousLine, K::SelectPreviousLine});
    const bool down = matchesAny(event, {K::MoveToNextLine, K::SelectNextLine});
    return (up || down) && moveByRow(cursor, layout, up, mode, upDownX);
}

// True where moveByRow() would fail for want of a row in that direction, not for want of pieces.
bool onEdgeRowOfPieces(const QTextCursor &cursor, const LongLineLayout &layout, bool up)
{
    const Rows::Part part = Rows::partAt(layout, cursor.position());
    return nearPieces(cursor, layout, part) && !(up ? Rows::above(layout, part) : Rows::below(layout, part)).block.isValid();
}

bool moveByRow(QTextCursor &cursor, const LongLineLayout &layout, bool up, QTextCursor::MoveMode mode, qreal &upDownX)
{
    const Rows::Part part = Rows::partAt(layout, cursor.position());
    if (!nearPieces(cursor, layout, part))
        return false;
    const Rows::Part target = up ? Rows::above(layout, part) : Rows::below(layout, part);
    if (!target.block.isValid())
        return false;
    // A negative value starts a run of steps. Later steps reuse the x, so a caret from 250 that
    // passes a row ending at 80 returns to 250 on a longer one. The qualified name is needed
    // because the parameter hides the function.
    if (upDownX < 0)
        upDownX = PieceKeys::upDownX(cursor, layout);
    cursor.setPosition(Rows::positionAt(layout, target, upDownX), mode);
    // Qt's own step after this one, off the pieces, keeps to the run's x as it keeps its own.
    cursor.setVerticalMovementX(int(upDownX));
    return true;
}

}
