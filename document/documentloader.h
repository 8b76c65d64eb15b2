#pragma once

#include "textfile.h"

#include <functional>
#include <memory>

class QTextDocument;
class QWidget;

// A file made into a document: what the read found out, and the document when it succeeded.
struct LoadResult
{
    TextFile::ReadResult read; // its text is in the document
    // The empty document given, filled, when the read has a text (Ok or Cut).
    std::unique_ptr<QTextDocument> document;
};

// Shows the text of a big file's beginning while the whole is read, on the caller's thread.
using BeginningShower = std::function<void(const QString &beginning)>;

// Reads the file and fills the empty document (SourceEditor::newDocument) with
// it on a worker thread. Meanwhile the
// event loop keeps painting and takes no user input, so no command sees a
// half-loaded window; when the load takes a while, its progress shows over
// progressArea, and a big file's beginning goes to showBeginning first, if given.
// Returns when the worker is done, even if the loop was told to quit.
LoadResult loadDocument(const QString &path, std::unique_ptr<QTextDocument> empty, QWidget *progressArea,
                        const BeginningShower &showBeginning = {});

// A seam for tests only: the read that loadDocument runs on its worker is
// TextFile::read, unless a test puts one in its place that takes its time or
// runs out of memory, which no real file does on cue (nullptr restores it).
namespace LoaderTestSeam {
using FileReader = TextFile::ReadResult (*)(const QString &path);
void setFileReader(FileReader read);
}
