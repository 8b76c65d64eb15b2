#pragma once

#include <QHash>
#include <QString>
#include <QTextBlock>

class QTextCursor;
class QTextDocument;

// A line longer than a few thousand characters is held as several blocks, so
// that an edit lays out one piece of it, not the whole line. The blocks after
// the first carry a mark; the break before a marked block is not in the text.
// Positions here are of two kinds: the document's, which count those breaks,
// and the text's (as in rawText()), which do not.
namespace LineSegments {

// A block longer than this is cut into pieces of about pieceLength.
constexpr int longBlock = 4096;
constexpr int pieceLength = 1024;

// Whether the break before this block belongs to the held text only.
bool continuesLine(const QTextBlock &block);
// Whether the next block continues this block's line.
bool continuedByNext(const QTextBlock &block);
// Whether the block is one of several pieces of a line.
bool isPiece(const QTextBlock &block);
// The first block of the line the block is part of.
QTextBlock lineStart(QTextBlock block);
// The last block of the line the block is part of.
QTextBlock lineEnd(QTextBlock block);

// Where the pieces of a block's text begin after the first: at a break
// opportunity after a space where there is one, else between two characters.
QList<int> cuts(const QString &text);
// Cuts every long block touching [from, to] into pieces.
void cutLongBlocks(QTextCursor &cursor, int from, int to);
// After an edit of [from, to]: the breaks typed or pasted there are the
// text's own, long blocks are cut, and no piece is left empty. Edits only
// where needed, in the cursor's edit block.
void settle(QTextCursor &cursor, int from, int to);
// Edits at the cursor that keep the pieces in shape, as one undo step.
void insertText(QTextCursor &cursor, const QString &text);
void removeSelectedText(QTextCursor &cursor);

// The format of a block after a break the user typed in it.
QTextBlockFormat withoutMark(QTextBlockFormat format);

// continuesLine() for many blocks in a row: blocks share their formats, so
// each format is looked at once.
class MarkReader
{
public:
    bool continuesLine(const QTextBlock &block);

private:
    QHash<int, bool> marked;
    int lastFormat = -1;
    bool lastMarked = false;
};

// The document's text between two positions, without the held breaks.
QString text(const QTextDocument &document, int from, int to);

// A position of the text as the document counts it: before a held break it
// stays at the end of the piece.
int documentPosition(const QTextDocument &document, qsizetype textPosition);
qsizetype textPosition(const QTextDocument &document, int documentPosition);

// The line (from 0) of a block, as the text counts lines.
int lineNumber(const QTextBlock &block);

}
