#pragma once

#include <QAccessible>
#include <QtGlobal>

#include <utility>

class QTextDocument;

// Where the characters, words, sentences, rows and lines around a position of
// the text begin and end, as Qt's accessibility finds them in a document of
// ordinary blocks, for a document that may hold a line in pieces. Positions in
// and out are the text's, which do not count the breaks between pieces.
namespace TextBoundaries {

using Range = std::pair<qsizetype, qsizetype>;

Range around(const QTextDocument &document, qsizetype textPosition, QAccessible::TextBoundaryType type);

// The document position of the character at a text position: after a break
// between pieces, where the character is drawn.
int characterPosition(const QTextDocument &document, qsizetype textPosition);

// The text positions of the line (as the text counts lines) a document position is in.
Range lineAt(const QTextDocument &document, int documentPosition);

}
