#pragma once

#include <QTextBlock>

class QTextDocument;

// Lines as the user counts them: a long line held in pieces is one line.
namespace TextLines {

int count(const QTextDocument &document);
// The first block of a line counted from 1; an invalid block when there is no such line.
QTextBlock start(const QTextDocument &document, int line);

}
