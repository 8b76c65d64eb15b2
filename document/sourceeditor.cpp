#include "sourceeditor.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>

namespace {

// The editor's line breaks (U+2029) as the clipboard's LF.
QString withNewlines(QString text)
{
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

}

SourceEditor::SourceEditor(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
}

QString SourceEditor::rawText() const
{
    return document()->toRawText();
}

void SourceEditor::loadText(const QString &text)
{
    setPlainText(text);
    moveCursor(QTextCursor::Start);
    document()->setModified(false);
}

bool SourceEditor::endsWithLineBreak() const
{
    // The last block is empty exactly when the text ends with a break; no need to read the text.
    return document()->blockCount() > 1 && document()->lastBlock().length() == 1;
}

void SourceEditor::appendLine(const QString &line)
{
    const bool empty = document()->isEmpty();
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(empty || endsWithLineBreak() ? line + u'\n' : u'\n' + line);
    document()->clearUndoRedoStacks();
    document()->setModified(true);
    setTextCursor(cursor);
}

void SourceEditor::insertAsPaste(const QString &text)
{
    QTextCursor cursor = textCursor();
    // An edit block of its own keeps the insertion apart from the typing before it.
    cursor.beginEditBlock();
    cursor.insertText(text);
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}

bool SourceEditor::hasSelection() const
{
    return textCursor().hasSelection();
}

QString SourceEditor::selectedRawText() const
{
    return textCursor().selectedText();
}

void SourceEditor::copySelection()
{
    if (hasSelection())
        QGuiApplication::clipboard()->setText(withNewlines(selectedRawText()));
}

void SourceEditor::cutSelection()
{
    if (!hasSelection())
        return;
    copySelection();
    deleteSelection();
}

void SourceEditor::pasteClipboard()
{
    const QString text = QGuiApplication::clipboard()->text();
    if (!text.isEmpty())
        insertAsPaste(text);
}

void SourceEditor::deleteSelection()
{
    QTextCursor cursor = textCursor();
    if (cursor.hasSelection()) {
        cursor.removeSelectedText();
        setTextCursor(cursor);
    }
}

void SourceEditor::selectCharacter(qsizetype position, int length)
{
    QTextCursor cursor(document());
    cursor.setPosition(int(position));
    cursor.setPosition(int(position + length), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

QMimeData *SourceEditor::createMimeDataFromSelection() const
{
    auto *data = new QMimeData;
    data->setText(withNewlines(selectedRawText()));
    return data;
}

void SourceEditor::insertFromMimeData(const QMimeData *source)
{
    if (source->hasText())
        insertAsPaste(source->text());
}
