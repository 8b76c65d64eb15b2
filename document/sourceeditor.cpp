#include "sourceeditor.h"

#include "documentbuilder.h"
#include "droppedfiles.h"
#include "editoraccessible.h"
#include "longlinelayout.h"

#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

namespace {

// The editor's line breaks (U+2029) as the clipboard's LF.
QString withNewlines(QString text)
{
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

// Without its cache a block's layout keeps only the line breaks, so every
// paint and every blink of the caret shapes the whole block again: nothing for
// a line of a page, seconds for a page on one line.
void keepShapesOfLong(const QTextBlock &block)
{
    if (block.length() > LongLineLayout::longBlock)
        block.layout()->setCacheEnabled(true);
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
    shapeWithoutOpenType();
    EditorAccessible::installFactory();
}

void SourceEditor::shapeWithoutOpenType()
{
    // Latin and Cyrillic look the same without OpenType shaping, which is half
    // of the layout of a long line; scripts that need it are still shaped.
    QFont font = document()->defaultFont();
    font.setStyleStrategy(QFont::PreferNoShaping);
    document()->setDefaultFont(font);
}

void SourceEditor::changeEvent(QEvent *event)
{
    // The editor hands its font to the document on every change of it.
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        shapeWithoutOpenType();
}

QString SourceEditor::rawText() const
{
    return document()->toRawText();
}

void SourceEditor::loadText(const QString &text)
{
    adoptDocument(buildDocument(text, DocumentLook::of(*document())));
}

void SourceEditor::adoptDocument(std::unique_ptr<QTextDocument> document)
{
    // The first document belongs to Qt, which deletes it on the change; the later ones are ours.
    QTextDocument *previous = this->document();
    const bool previousIsOurs = previous->parent() == this;
    // Before the first layout, so that what it shapes is kept for the first paint.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        keepShapesOfLong(block);
    document->setDocumentLayout(new LongLineLayout(document.get()));
    document->setParent(this);
    setDocument(document.release());
    if (previousIsOurs)
        previous->deleteLater();
    // A new document starts with the caret at its start and an empty undo history.
    this->document()->setModified(false);
}

SourceEditor::Place SourceEditor::placeOf(qsizetype position) const
{
    const QTextBlock block = document()->findBlock(int(position));
    return {block.blockNumber() + 1, int(position - block.position()) + 1};
}

bool SourceEditor::endsWithLineBreak() const
{
    // The last block is empty exactly when the text ends with a break; no need to read the text.
    return document()->blockCount() > 1 && document()->lastBlock().length() == 1;
}

void SourceEditor::appendAsLastLine(const QString &line)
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

void SourceEditor::paintEvent(QPaintEvent *event)
{
    // Blocks that grew long by editing, or came in with a paste.
    const QPointF offset = contentOffset();
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        keepShapesOfLong(block);
        if (blockBoundingGeometry(block).translated(offset).top() > viewport()->height())
            break;
    }
    QPlainTextEdit::paintEvent(event);
}

QMimeData *SourceEditor::createMimeDataFromSelection() const
{
    auto *data = new QMimeData;
    data->setText(withNewlines(selectedRawText()));
    return data;
}

// A dragged file would otherwise go into the text as its file:// address.
void SourceEditor::dragEnterEvent(QDragEnterEvent *event)
{
    if (droppedFiles(event->mimeData()).isEmpty())
        QPlainTextEdit::dragEnterEvent(event);
    else
        event->acceptProposedAction();
}

void SourceEditor::dragMoveEvent(QDragMoveEvent *event)
{
    if (droppedFiles(event->mimeData()).isEmpty())
        QPlainTextEdit::dragMoveEvent(event);
    else
        event->acceptProposedAction();
}

void SourceEditor::dropEvent(QDropEvent *event)
{
    const QStringList files = droppedFiles(event->mimeData());
    if (files.isEmpty()) {
        QPlainTextEdit::dropEvent(event);
        return;
    }
    event->acceptProposedAction();
    emit filesDropped(files);
}

void SourceEditor::insertFromMimeData(const QMimeData *source)
{
    if (source->hasText())
        insertAsPaste(source->text());
}
