#pragma once

#include <QTextCursor>

class LongLineLayout;
class QKeyEvent;

// Keys Qt answers from one block, where that block is a piece of a long line
// (see LinePieces): a seam is no character, and a row
// may go on in the next piece.
namespace PieceKeys {

// Before Qt acts on the key: a cursor at a seam steps over it, so that
// Left, Right, the word keys, Backspace and Delete reach the character beyond.
void stepOverSeam(QTextCursor &cursor, const QKeyEvent *event);

// A selection of a seam alone, as Shift and an arrow may leave at one, selects
// nothing of the text: it goes, the caret stays. False where there is none.
bool dropSeamSelection(QTextCursor &cursor);

// Home, End, Up and Down on rows of pieces; false where Qt's own move is right.
// A run of Up and Down keeps to the x where it started, given in and out (negative: not yet known).
bool moveOnRows(QTextCursor &cursor, const LongLineLayout &layout, const QKeyEvent *event, qreal &upDownX);
// Up or Down alone, as one of a page move's steps; false where Qt's own step is right.
bool moveByRow(QTextCursor &cursor, const LongLineLayout &layout, bool up, QTextCursor::MoveMode mode, qreal &upDownX);
// Whether the cursor is on the first or last row of the text, a row of pieces, where Qt's own
// step would only go on to the next piece on the same row.
bool onEdgeRowOfPieces(const QTextCursor &cursor, const LongLineLayout &layout, bool up);
// The x a run of Up and Down starting at the cursor keeps to: the cursor's own,
// which Qt tells in whole pixels, or where the cursor is when that is the same pixel.
qreal upDownX(const QTextCursor &cursor, const LongLineLayout &layout);
// A key on which Qt moves the cursor and sets its x anew, even where it cannot move.
bool isOtherMove(const QKeyEvent *event);
// Page Up or Page Down, with Shift or without.
bool isPageMove(const QKeyEvent *event);
// Up, Down, Page Up or Page Down, with Shift or without: the moves that keep the cursor's x.
bool isVerticalMove(const QKeyEvent *event);
// Backspace or Delete as Qt takes one character away with it: backward, forward, or neither (0).
int removesCharacter(const QKeyEvent *event);

// Ctrl+Left, Ctrl+Right and the word deletes in a piece, where a word may go
// on past a seam: the cursor moved as in the line held whole, or for a delete
// the word selected, to be removed. False where Qt's own answer is right.
bool moveByWord(QTextCursor &cursor, const QKeyEvent *event, bool readOnly);
bool isWordMove(const QKeyEvent *event);

// The word under the cursor in a piece, selected as Qt's double click selects
// it in the line held whole, where a word may go on past a seam. False where
// Qt's own answer is right.
bool selectWord(QTextCursor &cursor);

// Qt's move to the start or the end of the word at the cursor (QTextCursor::StartOfWord or
// EndOfWord), in a piece as in the line held whole; whether Qt's move moved.
bool moveToWordEdge(QTextCursor &cursor, QTextCursor::MoveOperation edge);

// Ctrl+K in a piece (on X11), which Qt would take to the piece's end: the
// cursor selecting what it deletes, to the end of the line.
bool selectToLineEnd(QTextCursor &cursor, const QKeyEvent *event, bool readOnly);

}
