#pragma once

#include <QWidget>

// The strips above a document's editor: the two toolbars and the option panels.
// They know nothing of the document: they say what to write through signals.
class TagStrips : public QWidget
{
    Q_OBJECT

public:
    explicit TagStrips(QWidget *parent = nullptr);

signals:
    // Paste-style insertion at the caret.
    void insertRequested(const QString &text);
    // A new last line of the text.
    void appendLineRequested(const QString &line);
};
