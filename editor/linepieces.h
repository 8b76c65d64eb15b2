#pragma once

#include <QHash>
#include <QString>
#include <QTextBlock>

#include <functional>

class QTextCursor;
class QTextDocument;

// A line longer than a few thousand characters is held as several blocks, its
// pieces, so that an edit lays out one piece of it, not the whole line. The
// break between two pieces of one line is a seam: the document has it, the
// text does not; the block after a seam says so in its format. Positions here
// are of two kinds: the document's, which count the seams, and the text's (as
// in rawText()), which do not.
namespace LinePieces {

// A block longer than this is cut into pieces of about pieceLength.
constexpr int longBlock = 4096;
constexpr int pieceLength = 1024;

// Whether a seam comes before this block (never before the first).
bool continuesLine(const QTextBlock &block);
// Whether the next block continues this block's line.
bool continuedByNext(const QTextBlock &block);
// Whether the block is one of several pieces of a line.
bool isPiece(const QTextBlock &block);
// The first block of the line the block is part of.
QTextBlock lineStart(QTextBlock block);
// The last block of the line the block is part of.
QTextBlock lineEnd(QTextBlock block);
// The piece so many pieces before or after the block in its line, or the line's first or last.
QTextBlock pieceBefore(QTextBlock block, int pieces);
QTextBlock pieceAfter(QTextBlock block, int pieces);

// Where the seams of a block's text go (where its pieces after the first
// begin): at a break opportunity after a space where there is one, else
// between two characters.
QList<int> seams(const QString &text);
// Cuts every long block touching [from, to] into pieces; whether there was one.
bool cutLongBlocks(QTextCursor &cursor, int from, int to);

// What an edit over a selection must know of the text before it: removing
// text from the start of a block to a later one leaves that later block's
// format, and with it whether a seam comes before.
struct EditStart
{
    int position = -1;
    bool afterSeam = false;
};
EditStart editStart(const QTextCursor &cursor);

// After an edit that began at start and ends at to: the block at the start
// has its seam back as before, and the rules below hold around the edit.
// Edits only where needed, in the cursor's edit block; whether it edited.
bool settle(QTextCursor &cursor, const EditStart &start, int to);
// The rules the pieces keep, where an edit of [from, to] may have broken
// them: no seam before a document's first block, no empty piece, no block
// longer than longBlock, and no seam inside a character, before a combining
// mark, or where a row could not wrap as the line held whole would. Whether it edited.
bool repair(QTextCursor &cursor, int from, int to);
// The first of those rules broken in [from, to], or an empty text.
QString brokenRule(const QTextDocument &document, int from, int to);
// Qt puts the caret after a redo where the step's last edit was: where the
// pieces may have been put in shape after the edit, the step ends with the text
// from `from` to the caret edited again (at least its last character, at most back
// to its block's start), so that Backspace takes back as much of it in one step as
// after Qt's own edit. A letter typed right after joins the step where typingJoins;
// where it does not, the character after the caret is edited instead, if there is one.
void endStepAt(QTextCursor &cursor, int from, int position, bool typingJoins);
// The lines touching [from, to] held whole again and cut anew.
void recutLines(QTextCursor &cursor, int from, int to);

// Edits at the cursor that keep the pieces in shape, as one undo step: the
// breaks typed or pasted are the text's own, never seams.
void insertText(QTextCursor &cursor, const QString &text);
void insertLineBreak(QTextCursor &cursor);
void removeSelectedText(QTextCursor &cursor);

// The format of a block after a break the user typed in it: no seam before it.
QTextBlockFormat withoutSeam(QTextBlockFormat format);

// continuesLine() for many blocks in a row: blocks share their formats, so
// each format is looked at once.
class SeamReader
{
public:
    bool continuesLine(const QTextBlock &block);

private:
    QHash<int, bool> afterSeam;
    int lastFormat = -1;
    bool lastAfterSeam = false;
};

// The document positions of the seams between two positions: each where the block before it ends.
QList<int> seamPositions(const QTextDocument &document, int from, int to);

// The document's text between two positions, without the seams.
QString text(const QTextDocument &document, int from, int to);

// The whole text as text() gives it, handed to take part after part until it returns false, each part
// copied straight from the document's own storage: a big page is never held whole a second time. A part
// has partLength characters (the last fewer), one more where it would end inside a surrogate pair.
constexpr qsizetype textPartLength = 1 << 16;
void textInParts(const QTextDocument &document, const std::function<bool(QStringView part)> &take,
                 qsizetype partLength = textPartLength);

// A position of the text as the document counts it: before a seam it
// stays at the end of the piece.
int documentPosition(const QTextDocument &document, qsizetype textPosition);
qsizetype textPosition(const QTextDocument &document, int documentPosition);

// The line (from 0) of a block, as the text counts lines.
int lineNumber(const QTextBlock &block);

}
