#pragma once

#include <QString>

#include <atomic>

class QTextDocument;

// Fills an empty document (SourceEditor::newDocument) with the text, in the
// calling thread. The document has no layout while it is filled: a layout
// would shape text in whatever thread fills it, with font engines that die
// with that thread. Its undo history stays empty and it is not modified. When
// given, permille follows the filling (0 to 1000).
void fillDocument(QTextDocument &document, const QString &text, std::atomic<int> *permille = nullptr);
