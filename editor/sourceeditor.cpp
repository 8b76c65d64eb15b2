#include "sourceeditor.h"

#include "documentbuilder.h"
#include "droppedfiles.h"
#include "editoraccessible.h"
#include "linepieces.h"
#include "longlinelayout.h"
#include "piecekeys.h"
#include "rows.h"

#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextBlock>
#include <QTextLayout>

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
    // Before anything can ask for the editor's accessible interface, which is then kept.
    EditorAccessible::installFactory();
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    shapeWithoutOpenType();
    // A document of ours from the start, for the layout that knows long lines.
    adoptDocument(buildDocument(QString(), DocumentLook::of(*document())));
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
    return LinePieces::text(*document(), 0, document()->characterCount() - 1);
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
    auto *layout = new LongLineLayout(document.get());
    layout->setViewWidth(viewport()->width());
    layout->setView(this);
    document->setDocumentLayout(layout);
    document->setParent(this);
    setDocument(document.release());
    if (previousIsOurs)
        previous->deleteLater();
    // A new document starts with the caret at its start and an empty undo history.
    this->document()->setModified(false);
}

SourceEditor::Place SourceEditor::placeOf(qsizetype position) const
{
    const QTextDocument &text = *document();
    const QTextBlock block = text.findBlock(LinePieces::documentPosition(text, position));
    const qsizetype lineStart = LinePieces::textPosition(text, LinePieces::lineStart(block).position());
    return {LinePieces::lineNumber(block) + 1, int(position - lineStart) + 1};
}

bool SourceEditor::endsWithLineBreak() const
{
    // The last block is empty exactly when the text ends with a break; no need to read the text.
    const QTextBlock last = document()->lastBlock();
    return document()->blockCount() > 1 && last.length() == 1 && !LinePieces::continuesLine(last);
}

void SourceEditor::appendAsLastLine(const QString &line)
{
    const bool empty = document()->isEmpty();
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    const int from = cursor.position();
    cursor.insertText(empty || endsWithLineBreak() ? line + u'\n' : u'\n' + line);
    LinePieces::settle(cursor, from, cursor.position());
    cursor.movePosition(QTextCursor::End);
    document()->clearUndoRedoStacks();
    document()->setModified(true);
    setTextCursor(cursor);
}

void SourceEditor::insertAsPaste(const QString &text)
{
    QTextCursor cursor = textCursor();
    // An edit block of its own keeps the insertion apart from the typing before it.
    LinePieces::insertText(cursor, text);
    setTextCursor(cursor);
    ensureCursorVisible();
}

bool SourceEditor::hasSelection() const
{
    return textCursor().hasSelection();
}

QString SourceEditor::selectedRawText() const
{
    const QTextCursor cursor = textCursor();
    return LinePieces::text(*document(), cursor.selectionStart(), cursor.selectionEnd());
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
        LinePieces::removeSelectedText(cursor);
        setTextCursor(cursor);
    }
}

void SourceEditor::selectCharacter(qsizetype position, int length)
{
    QTextCursor cursor(document());
    cursor.setPosition(LinePieces::documentPosition(*document(), position));
    cursor.setPosition(LinePieces::documentPosition(*document(), position + length), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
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

const LongLineLayout &SourceEditor::pieceLayout() const
{
    return *static_cast<const LongLineLayout *>(document()->documentLayout());
}

void SourceEditor::settleAtCaret()
{
    // Only a change needs an edit: an empty edit block would still be a step to undo.
    const QTextBlock block = textCursor().block();
    const auto needsCare = [](const QTextBlock &each) {
        return each.length() - 1 > LinePieces::longBlock
            || (each.length() == 1 && LinePieces::isPiece(each));
    };
    if (!needsCare(block) && !needsCare(block.previous()) && !needsCare(block.next()))
        return;
    QTextCursor cursor = textCursor();
    const QTextCursor caret = cursor;
    cursor.joinPreviousEditBlock();
    LinePieces::settle(cursor, caret.position(), caret.position());
    cursor.setPosition(caret.anchor());
    cursor.setPosition(caret.position(), QTextCursor::KeepAnchor);
    cursor.endEditBlock();
    setTextCursor(cursor);
}

void SourceEditor::insertLineBreak()
{
    // The break the user types is the text's own, even inside a piece of a long line.
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.insertBlock(LinePieces::withoutSeam(cursor.blockFormat()));
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}

void SourceEditor::keyPressEvent(QKeyEvent *event)
{
    QTextCursor cursor = textCursor();
    if (!isReadOnly() && event->matches(QKeySequence::InsertParagraphSeparator)
        && LinePieces::continuesLine(cursor.block())) {
        insertLineBreak();
        settleAtCaret();
        return;
    }
    if (!PieceKeys::isVerticalMove(event))
        upDownX = -1;
    if (PieceKeys::moveOnRows(cursor, pieceLayout(), event, upDownX)) {
        setTextCursor(cursor);
        ensureCursorVisible();
        return;
    }
    PieceKeys::stepOverSeam(cursor, event);
    if (cursor != textCursor())
        setTextCursor(cursor);
    QPlainTextEdit::keyPressEvent(event);
    if (!isReadOnly())
        settleAtCaret();
}

void SourceEditor::inputMethodEvent(QInputMethodEvent *event)
{
    QPlainTextEdit::inputMethodEvent(event);
    settleAtCaret();
}

void SourceEditor::mendClick(const QPointF &point, Click click)
{
    const LongLineLayout &layout = pieceLayout();
    const QTextCursor hit = cursorForPosition(point.toPoint());
    const Rows::Part part = Rows::partAt(layout, hit.position());
    const Rows::Part first = Rows::firstOf(layout, part);
    const Rows::Part last = Rows::lastOf(layout, part);
    // Qt's own answer stands on a row of one block, and a third click on a line of one block.
    const bool onePiece = click == Click::Line ? !LinePieces::isPiece(hit.block()) : first.block == last.block;
    if (onePiece)
        return;
    QTextCursor cursor = textCursor();
    const int position = Rows::positionAt(layout, part, point.x() - contentOffset().x());
    switch (click) {
    case Click::Place:
        cursor.setPosition(position, cursor.hasSelection() ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
        break;
    case Click::Word:
        cursor.setPosition(position);
        cursor.select(QTextCursor::WordUnderCursor);
        break;
    case Click::Line: {
        const QTextBlock end = LinePieces::lineEnd(hit.block());
        cursor.setPosition(LinePieces::lineStart(hit.block()).position());
        cursor.setPosition(end.position() + end.length() - 1, QTextCursor::KeepAnchor);
        break;
    }
    }
    if (cursor == textCursor())
        return;
    // The line's end may be far below: a click selects, it does not scroll.
    const int shown = verticalScrollBar()->value();
    setTextCursor(cursor);
    if (click == Click::Line)
        verticalScrollBar()->setValue(shown);
}

void SourceEditor::mousePressEvent(QMouseEvent *event)
{
    // The third click of three selects the line, all its pieces.
    const bool third = sinceDoubleClick.isValid() && sinceDoubleClick.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval();
    sinceDoubleClick.invalidate();
    QPlainTextEdit::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        mendClick(event->position(), third ? Click::Line : Click::Place);
}

void SourceEditor::mouseMoveEvent(QMouseEvent *event)
{
    QPlainTextEdit::mouseMoveEvent(event);
    if (event->buttons() & Qt::LeftButton)
        mendClick(event->position(), Click::Place);
}

void SourceEditor::mouseDoubleClickEvent(QMouseEvent *event)
{
    QPlainTextEdit::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton) {
        sinceDoubleClick.start();
        mendClick(event->position(), Click::Word);
    }
}

void SourceEditor::paintEvent(QPaintEvent *event)
{
    // As Qt paints a plain text, but a row at the top may begin in pieces above
    // the first block shown, and a piece may draw its last row below its own size.
    QPainter painter(viewport());
    const QRect exposed = event->rect();
    painter.setClipRect(exposed);
    const QAbstractTextDocumentLayout::PaintContext context = getPaintContext();
    painter.setPen(context.palette.text().color());
    const LongLineLayout &layout = pieceLayout();

    QPointF offset = contentOffset();
    QTextBlock block = firstVisibleBlock();
    for (bool onRowBefore = layout.startsOnRowBefore(block); onRowBefore;) {
        block = block.previous();
        layout.layOutNow(block);
        offset.ry() -= blockBoundingRect(block).height();
        onRowBefore = blockBoundingRect(block).height() == 0 && layout.startsOnRowBefore(block);
    }
    for (; block.isValid(); block = block.next()) {
        layout.layOutNow(block);
        const QRectF rect = blockBoundingRect(block).translated(offset);
        const qreal bottom = offset.y() + block.layout()->boundingRect().bottom();
        if (block.isVisible() && bottom >= exposed.top() && rect.top() <= exposed.bottom())
            drawBlock(painter, block, offset, exposed, context);
        offset.ry() += rect.height();
        if (offset.y() > viewport()->height())
            break;
    }
}

void SourceEditor::drawBlock(QPainter &painter, const QTextBlock &block, const QPointF &offset, const QRect &exposed,
                             const QAbstractTextDocumentLayout::PaintContext &context) const
{
    const int start = block.position();
    // The seam between two pieces is never shown as selected.
    const int length = block.length() - (LinePieces::continuedByNext(block) ? 1 : 0);
    QList<QTextLayout::FormatRange> selections;
    for (const QAbstractTextDocumentLayout::Selection &selection : context.selections) {
        const int from = qMax(selection.cursor.selectionStart() - start, 0);
        const int to = qMin(selection.cursor.selectionEnd() - start, length);
        if (from < to)
            selections.append({from, to - from, selection.format});
    }
    QTextLayout *layout = block.layout();
    layout->draw(&painter, offset, selections, exposed);
    const int caret = context.cursorPosition;
    if (caret >= start && caret < start + block.length())
        layout->drawCursor(&painter, offset, caret - start, cursorWidth());
}

void SourceEditor::resizeEvent(QResizeEvent *event)
{
    // Before Qt lays the text out again at the new width.
    static_cast<LongLineLayout *>(document()->documentLayout())->setViewWidth(viewport()->width());
    QPlainTextEdit::resizeEvent(event);
}
