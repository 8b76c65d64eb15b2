#pragma once

#include "textfile.h"

#include <QPlainTextEdit>

#include <memory>

// The document's editor. Its text operations touch only the end of the text or
// the caret, never the whole text, and copy keeps every character as it is.
class SourceEditor : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit SourceEditor(QWidget *parent = nullptr);

    // The text with U+2029 for each line break, exactly as held: no-break
    // spaces stay no-break spaces (toPlainText() turns them into spaces).
    QString rawText() const;

    // Replaces the whole text; caret at the start, undo history and modified flag cleared.
    void loadText(const QString &text);

    // The file's text as loadText shows it, read and made into a document on a
    // worker thread: meanwhile the event loop keeps painting, takes no user
    // input and, when it takes a while, shows the progress over the editor.
    // The editor stays as it was unless the read succeeds; the result holds
    // no text, which is in the editor.
    TextFile::ReadResult loadFile(const QString &path);
    // While loadFile runs: the window holding the editor must not go away meanwhile.
    bool isLoading() const { return loading; }

    // A new last line, wherever the caret is; cannot be undone.
    void appendLine(const QString &line);

    // Inserts at the caret in place of the selection, as one undo step of its own.
    void insertAsPaste(const QString &text);

    bool hasSelection() const;
    QString selectedRawText() const;

    // The selection to the clipboard as plain text, exactly as held.
    void copySelection();
    void cutSelection();
    void pasteClipboard();
    void deleteSelection();

    // Selects the character at a position of the raw text.
    void selectCharacter(qsizetype position, int length);

signals:
    // Files dropped on the editor, to be opened rather than written into the text.
    void filesDropped(const QStringList &paths);

protected:
    QMimeData *createMimeDataFromSelection() const override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool endsWithLineBreak() const;
    void shapeWithoutOpenType();
    // An empty document set up like the current one, for a text to go into.
    std::unique_ptr<QTextDocument> emptyDocument() const;
    void adopt(std::unique_ptr<QTextDocument> document);

    bool loading = false;
};
