#pragma once

#include <QFont>
#include <QString>
#include <QTextOption>

#include <atomic>
#include <memory>

class QTextDocument;

// How a document is drawn, taken from the one it is to replace, so that a new
// document looks like the old one.
struct DocumentLook
{
    QFont font;
    QTextOption option;
    qreal margin = 0;

    static DocumentLook of(const QTextDocument &document);
};

// A document holding the text, in the calling thread and without a layout: a
// layout would shape text in whatever thread fills the document, with font
// engines that die with that thread. Its undo history is empty and it is not
// modified. When given, permille follows the filling (0 to 1000).
std::unique_ptr<QTextDocument> buildDocument(const QString &text, const DocumentLook &look,
                                             std::atomic<int> *permille = nullptr);
