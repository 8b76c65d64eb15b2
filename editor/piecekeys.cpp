#include "piecekeys.h"

#include "linepieces.h"
#include "longlinelayout.h"
#include "rows.h"

#include <QKeyEvent>
#include <QTextCursor>

#include <algorithm>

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

void stepOverSeam(QTextCursor &cursor, const QKeyEvent *event)
{
    const QTextBlock block = cursor.block();
    const bool atEnd = cursor.position() == block.position() + block.length() - 1 && LinePieces::continuedByNext(block);
    const bool atStart = cursor.position() == block.position() && LinePieces::continuesLine(block);
    if (!atEnd && !atStart)
        return;
    using K = QKeySequence;
    const bool forward = matchesAny(event, {K::MoveToNextChar, K::SelectNextChar, K::MoveToNextWord, K::SelectNextWord});
    const bool backward = matchesAny(event, {K::MoveToPreviousChar, K::SelectPreviousChar, K::MoveToPreviousWord,
                                             K::SelectPreviousWord});
    const bool deletes = !cursor.hasSelection();
    const bool forwardDelete = deletes && matchesAny(event, {K::Delete, K::DeleteEndOfWord});
    const bool backwardDelete = deletes && (event->key() == Qt::Key_Backspace || event->matches(K::DeleteStartOfWord));
    if (atEnd && (forward || forwardDelete))
        cursor.setPosition(cursor.position() + 1, forward ? modeOf(event) : QTextCursor::MoveAnchor);
    else if (atStart && (backward || backwardDelete))
        cursor.setPosition(cursor.position() - 1, backward ? modeOf(event) : QTextCursor::MoveAnchor);
}

bool isVerticalMove(const QKeyEvent *event)
{
    using K = QKeySequence;
    return matchesAny(event, {K::MoveToPreviousLine, K::SelectPreviousLine, K::MoveToNextLine, K::SelectNextLine});
}

bool moveOnRows(QTextCursor &cursor, const LongLineLayout &layout, const QKeyEvent *event, qreal &upDownX)
{
    using K = QKeySequence;
    const Rows::Part part = Rows::partAt(layout, cursor.position());
    const Rows::Part first = Rows::firstOf(layout, part);
    const Rows::Part last = Rows::lastOf(layout, part);
    using LinePieces::isPiece;
    if (!isPiece(first.block) && !isPiece(last.block) && !isPiece(cursor.block().previous())
        && !isPiece(cursor.block().next()))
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
    if (!up && !down)
        return false;
    const Rows::Part target = up ? Rows::above(layout, part) : Rows::below(layout, part);
    if (!target.block.isValid())
        return false;
    if (upDownX < 0)
        upDownX = Rows::xOf(layout, cursor.position());
    cursor.setPosition(Rows::positionAt(layout, target, upDownX), mode);
    return true;
}

}
