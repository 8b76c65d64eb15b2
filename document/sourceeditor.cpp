#include "sourceeditor.h"

#include "droppedfiles.h"
#include "longlinelayout.h"

#include <QClipboard>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMimeData>
#include <QProgressBar>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <utility>

namespace {

// The editor's line breaks (U+2029) as the clipboard's LF.
QString withNewlines(QString text)
{
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

// The text goes in by pieces so that a load can tell how far it is; one edit
// block keeps it a single change, as setPlainText does.
void fill(QTextDocument &document, const QString &text, std::atomic<int> *permille = nullptr)
{
    constexpr qsizetype piece = 1 << 20;
    document.setUndoRedoEnabled(false);
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    for (qsizetype at = 0; at < text.size(); at += piece) {
        cursor.insertText(text.mid(at, piece));
        if (permille)
            *permille = int(1000 * qMin(at + piece, text.size()) / text.size());
    }
    cursor.endEditBlock();
    document.setUndoRedoEnabled(true);
}

// Without its cache a block's layout keeps only the line breaks, so every
// paint and every blink of the caret shapes the whole block again: nothing for
// a line of a page, seconds for a page on one line.
void keepShapesOfLong(const QTextBlock &block)
{
    if (block.length() > LongLineLayout::longBlock)
        block.layout()->setCacheEnabled(true);
}

// A load shorter than this shows no progress, so that no bar flashes by.
constexpr int progressDelayMs = 300;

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
    std::unique_ptr<QTextDocument> document = emptyDocument();
    fill(*document, text);
    adopt(std::move(document));
}

TextFile::ReadResult SourceEditor::loadFile(const QString &path)
{
    // The document is filled where no layout or paint can see it, then handed
    // over whole: the editor's thread only has to lay out what it shows.
    std::unique_ptr<QTextDocument> document = emptyDocument();
    std::atomic<int> permille = 0;
    TextFile::ReadResult result;
    QThread *const editorThread = thread();
    const std::unique_ptr<QThread> worker(QThread::create([&] {
        result = TextFile::read(path);
        if (result.status == TextFile::ReadResult::Ok)
            fill(*document, std::exchange(result.text, QString()), &permille);
        document->moveToThread(editorThread);
    }));
    document->moveToThread(worker.get());

    QProgressBar progress(viewport());
    progress.hide();
    progress.setRange(0, 1000);
    progress.setFormat(QStringLiteral("Файл адчыняецца… %p%"));
    const int width = qMin(360, viewport()->width() - 20);
    progress.setGeometry((viewport()->width() - width) / 2, viewport()->height() / 3, width, progress.sizeHint().height());
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    poll.setInterval(100);
    connect(&poll, &QTimer::timeout, &progress, [&] {
        progress.setValue(permille);
        progress.setVisible(clock.elapsed() >= progressDelayMs);
    });

    QEventLoop waiting;
    connect(worker.get(), &QThread::finished, &waiting, &QEventLoop::quit);
    poll.start();
    worker->start();
    // User input waits until the load is over, so no command sees a half-loaded window.
    loading = true;
    waiting.exec(QEventLoop::ExcludeUserInputEvents);
    // A quit ends the loop early; the document is still the worker's until it is done.
    worker->wait();
    loading = false;

    if (result.status == TextFile::ReadResult::Ok)
        adopt(std::move(document));
    return result;
}

std::unique_ptr<QTextDocument> SourceEditor::emptyDocument() const
{
    // No layout yet: a layout would shape text in whatever thread fills the
    // document, with font engines that die with that thread.
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(this->document()->defaultFont());
    document->setDefaultTextOption(this->document()->defaultTextOption());
    document->setDocumentMargin(this->document()->documentMargin());
    return document;
}

void SourceEditor::adopt(std::unique_ptr<QTextDocument> document)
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
