#pragma once

#include <QString>

class QTextCursor;

namespace TextInsertion {

// Inserts as QTextCursor::insertText() does, but each line break in the text
// starts a line of its own also inside a later piece of a long line (see
// linesegments.h): Qt gives a new block the format of the one it splits, and
// with it the piece's mark, which would hide the break from the text.
void insert(QTextCursor &cursor, const QString &text);

}
