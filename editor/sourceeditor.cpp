#include "sourceeditor.h"

#include "documentbuilder.h"
#include "droppedfiles.h"
#include "editoraccessible.h"
#include "htmlcolours.h"
#include "linepieces.h"
#include "longlinelayout.h"
#include "piecekeys.h"
#include "rows.h"

#include <QClipboard>
#include <QGlyphRun>
#include <QDropEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleHints>
#include <QTextBlock>
#include <QTextLayout>
#include <QtWidgets/private/qplaintextedit_p.h>

#include <functional>
#include <limits>
#include <utility>

namespace {

// The editor's line breaks (U+2029) as the clipboard's LF.
QString withNewlines(QString text)
{
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

// Whether two positions of the document are one of the text: the same, or either side of a seam.
bool samePlace(const QTextDocument &document, int one, int other)
{
    const int later = qMax(one, other);
    const QTextBlock block = document.findBlock(later);
    return one == other || (qAbs(one - other) == 1 && block.position() == later && LinePieces::continuesLine(block));
}

// The text of a block's rows in the exposed rectangle, in its colours, but
// for what the selections cover: Qt draws those, and nothing else.
void drawColoured(QPainter &painter, const QTextLayout &layout, const QPointF &offset, const QRect &exposed,
                  const QList<HtmlColours::Span> &spans, const QList<QTextLayout::FormatRange> &selections)
{
    const QPointF origin = offset + layout.position();
    const QColor plain = painter.pen().color();
    const auto draw = [&](const QTextLine &line, int from, int to, const QColor &colour) {
        painter.setPen(colour);
        const auto runs = [&](int first, int end) {
            if (first < end) {
                for (const QGlyphRun &run : line.glyphRuns(first, end - first))
                    painter.drawGlyphRun(origin, run);
            }
        };
        for (const QTextLayout::FormatRange &selection : selections) {
            const int cut = qMax(from, selection.start), end = qMin(to, selection.start + selection.length);
            if (cut < end) {
                runs(from, cut);
                from = end;
            }
        }
        runs(from, to);
    };
    qsizetype next = 0;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const QRectF rect = line.rect().translated(origin);
        const int start = line.textStart(), end = start + line.textLength();
        if (rect.bottom() < exposed.top() || rect.top() > exposed.bottom())
            continue;
        for (int at = start; at < end;) {
            while (next < spans.size() && spans.at(next).start + spans.at(next).length <= at)
                ++next;
            if (next < spans.size() && spans.at(next).start <= at) {
                const HtmlColours::Span &span = spans.at(next);
                const int to = qMin(end, span.start + span.length);
                draw(line, at, to, HtmlColours::colourOf(span.kind));
                at = to;
            } else {
                const int to = next < spans.size() ? qMin(end, spans.at(next).start) : end;
                draw(line, at, to, plain);
                at = to;
            }
        }
    }
    painter.setPen(plain);
}

}

// An event or call in which Qt may scroll the caret into view; the view is mended once it is over.
class SourceEditor::Reveal
{
public:
    explicit Reveal(SourceEditor &editor)
        : owner(editor)
    {
        ++owner.revealing;
    }
    ~Reveal()
    {
        --owner.revealing;
        owner.mendRaisedCaret();
    }
    Q_DISABLE_COPY_MOVE(Reveal)

private:
    SourceEditor &owner;
};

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
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &SourceEditor::mendScrollRange);
    // As Qt's: any move of the caret ends a run of page moves.
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        pageTopKept = false;
        if (!movingVertically)
            notePlacedX();
    });
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this,
            [this] { scrolledToEnd = verticalScrollBar()->sliderPosition() == verticalScrollBar()->maximum(); });
    connect(this, &QPlainTextEdit::updateRequest, this, &SourceEditor::noteScroll);
    // A document of ours from the start, for the layout that knows long lines.
    loadText(QString());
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
    std::unique_ptr<QTextDocument> document = newDocument();
    fillDocument(*document, text);
    adoptDocument(std::move(document));
}

std::unique_ptr<QTextDocument> SourceEditor::newDocument() const
{
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(this->document()->defaultFont());
    document->setDefaultTextOption(this->document()->defaultTextOption());
    document->setDocumentMargin(this->document()->documentMargin());
    auto *layout = new LongLineLayout(document.get());
    layout->setViewWidth(viewport()->width());
    {
        // The plain layout takes a width only from an editor showing it, and a
        // new width gives every block a QTextLayout of its own, a few hundred
        // bytes a line: an editor nobody sees gives it while there is one block.
        QTextDocument stage;
        stage.setDocumentLayout(layout);
        QPlainTextEdit measure;
        measure.viewport()->resize(viewport()->size());
        measure.setDocument(&stage);
    }
    return document;
}

void SourceEditor::adoptDocument(std::unique_ptr<QTextDocument> document)
{
    // The first document belongs to Qt, which deletes it on the change; the later ones are ours.
    QTextDocument *previous = this->document();
    const bool previousIsOurs = previous->parent() == this;
    auto *layout = document->findChild<LongLineLayout *>(QString(), Qt::FindDirectChildrenOnly);
    layout->setView(this);
    document->setParent(this);
    if (layout->viewWidth() == viewport()->width()) {
        // setDocument gives the document's layout the view's width again, and
        // with it a QTextLayout to every block: a stand-in layout takes it.
        QTextDocument empty;
        document->setDocumentLayout(new QPlainTextDocumentLayout(&empty));
        setDocument(document.get());
        document->setDocumentLayout(layout);
    } else {
        // The view was resized while the document was filled.
        layout->setViewWidth(viewport()->width());
        document->setDocumentLayout(layout);
        setDocument(document.get());
    }
    // Only now: the layout's arrival announces the whole text as changed.
    htmlColours = new HtmlColours(*document);
    connect(htmlColours, &HtmlColours::changedBelow, viewport(), qOverload<>(&QWidget::update));
    watch(document.release());
    EditorAccessible::documentAdopted(this);
    layout->countRows();
    // After Qt's own sizing, which is connected first.
    connect(layout, &QAbstractTextDocumentLayout::documentSizeChanged, this, &SourceEditor::mendScrollRange);
    if (previousIsOurs)
        previous->deleteLater();
    // A new document starts with the caret at its start and an empty undo history.
    this->document()->setModified(false);
}

HtmlColours &SourceEditor::colours() const
{
    return *htmlColours;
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
    // One undo step of its own, so that what was there before stays within reach.
    beginEdit();
    LinePieces::insertText(cursor, empty || endsWithLineBreak() ? line + u'\n' : u'\n' + line);
    endEdit();
    cursor.movePosition(QTextCursor::End);
    setTextCursor(cursor);
    showCaret();
}

void SourceEditor::insertAsPaste(const QString &text)
{
    QTextCursor cursor = textCursor();
    // An edit block of its own keeps the insertion apart from the typing before it.
    beginEdit();
    LinePieces::insertText(cursor, text);
    endEdit();
    setTextCursor(cursor);
    showCaret();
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
        beginEdit();
        LinePieces::removeSelectedText(cursor);
        endEdit();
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

void SourceEditor::revealCaret()
{
    const Reveal reveal(*this);
    ensureCursorVisible();
    // The layout tells the size of what it laid out on the way later (see LongLineLayout); until then
    // the scroll bar may stop short of the caret.
    QMetaObject::invokeMethod(
        this,
        [this] {
            const Reveal again(*this);
            ensureCursorVisible();
        },
        Qt::QueuedConnection);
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
        // Qt drops where its click in one block would land; the text goes where a plain editor's would.
        if (const int mended = clickPlaceAt(event->position()).mended; mended >= 0) {
            dropCursor = QTextCursor(document());
            dropCursor.setPosition(mended);
        }
        beginEdit();
        QPlainTextEdit::dropEvent(event);
        endEdit();
        dropCursor = QTextCursor();
        return;
    }
    event->acceptProposedAction();
    emit filesDropped(files);
}

void SourceEditor::insertFromMimeData(const QMimeData *source)
{
    // Qt calls this at its own place of a drop.
    if (!dropCursor.isNull())
        setTextCursor(dropCursor);
    // An empty text pasted leaves the selection, as in any plain editor.
    if (source->hasText() && !source->text().isEmpty())
        insertAsPaste(source->text());
}

const LongLineLayout &SourceEditor::pieceLayout() const
{
    return *static_cast<const LongLineLayout *>(document()->documentLayout());
}

void SourceEditor::watch(QTextDocument *document)
{
    connect(document, &QTextDocument::contentsChange, this, &SourceEditor::noteChange);
    joinedSteps.clear();
    connect(document, &QTextDocument::undoCommandAdded, this, [this, document] {
        commandAdded = true;
        // A new command drops the steps that could be redone, and what joined them.
        while (document == this->document() && !joinedSteps.isEmpty() && joinedSteps.constLast() >= document->availableUndoSteps())
            joinedSteps.removeLast();
    });
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &SourceEditor::noteCaret, Qt::UniqueConnection);
    connect(this, &QPlainTextEdit::selectionChanged, this, &SourceEditor::noteCaret, Qt::UniqueConnection);
}

void SourceEditor::noteCaret()
{
    // The view follows the end no longer once the caret is placed elsewhere or the text changes.
    scrolledToEnd = false;
    // What a change will start from; once the text changed, as it was before.
    if (changedFrom < 0 && editDepth == 0) {
        selectionStart = LinePieces::editStart(textCursor());
        undoCommands = document()->availableUndoSteps();
        commandAdded = false;
    }
}

void SourceEditor::noteChange(int from, int removed, int added)
{
    if (sender() != document())
        return;
    scrolledToEnd = false;
    if (changedFrom < 0) {
        changedFrom = from;
        changedTo = from + added;
    } else {
        if (changedTo >= from + removed)
            changedTo += added - removed;
        else if (changedTo > from)
            changedTo = from + added;
        changedFrom = qMin(changedFrom, from);
        changedTo = qMax(changedTo, from + added);
    }
    if (editDepth == 0 && !settleDue) {
        settleDue = true;
        QMetaObject::invokeMethod(this, &SourceEditor::settleChanges, Qt::QueuedConnection);
    }
}

void SourceEditor::beginEdit()
{
    if (editDepth == 0) {
        static_cast<LongLineLayout *>(document()->documentLayout())->holdSize(true);
        topBlock = QTextCursor(firstVisibleBlock());
        topValue = verticalScrollBar()->value();
        scrolledInEdit = false;
    }
    if (editDepth++ == 0 && changedFrom < 0) {
        selectionStart = LinePieces::editStart(textCursor());
        undoCommands = document()->availableUndoSteps();
        commandAdded = false;
    }
}

void SourceEditor::endEdit()
{
    if (--editDepth == 0) {
        // An edit after the top block leaves it and every row above it as they were, as Qt keeps them;
        // only one at it or above, inside its line, asks for the line's start, a walk in a long line.
        const QTextBlock top = topBlock.block();
        const bool nearTop = changedFrom >= 0 && changedFrom <= top.position() + top.length();
        const QTextBlock line = nearTop ? LinePieces::lineStart(top) : QTextBlock();
        // The line's start keeps its row number through an edit inside the line.
        const bool touched = nearTop && changedFrom >= line.position();
        settleChanges();
        static_cast<LongLineLayout *>(document()->documentLayout())->holdSize(false);
        // Qt keeps the top row's number in its block through an edit that scrolls nothing; in a line of pieces, in the line.
        if (touched && !scrolledInEdit && LinePieces::isPiece(line) && LinePieces::lineStart(firstVisibleBlock()) == line)
            verticalScrollBar()->setValue(topValue);
        topBlock = QTextCursor();
    }
}

void SourceEditor::settleChanges()
{
    settleDue = false;
    if (changedFrom < 0)
        return;
    QTextDocument &text = *document();
    // An undo or redo told by the commands Qt could undo (those it could redo it counts one short).
    const int commands = text.availableUndoSteps();
    const bool replay = commands < undoCommands || (commands > undoCommands && !commandAdded);
    if (replay)
        finishStep(commands < undoCommands);
    const int last = text.characterCount() - 1;
    const int from = qBound(0, changedFrom, last);
    const int to = qBound(from, changedTo, last);
    changedFrom = changedTo = -1;
    const QTextBlock start = text.findBlock(selectionStart.position);
    const bool seamLost = !replay && selectionStart.position == from && start.position() == from
        && LinePieces::continuesLine(start) != selectionStart.afterSeam;
    ++editDepth;
    // Only a change needs an edit: an empty edit block would still be a step to undo.
    if (seamLost || !LinePieces::brokenRule(text, from, to).isEmpty()) {
        QTextCursor cursor = textCursor();
        const QTextCursor caret = cursor;
        cursor.joinPreviousEditBlock();
        if (replay)
            LinePieces::repair(cursor, from, to);
        else
            LinePieces::settle(cursor, selectionStart.position == from ? selectionStart : LinePieces::EditStart{from, LinePieces::continuesLine(text.findBlock(from))}, to);
        const QString broken = LinePieces::brokenRule(text, from, to);
        // Never left broken: the line is held whole and cut anew.
        if (!broken.isEmpty()) {
            qWarning("The pieces of a long line were left broken (%s); the line is cut anew", qPrintable(broken));
            LinePieces::recutLines(cursor, from, to);
        }
        // A letter typed next joins the step where it joins Qt's own, after a letter typed but not after a removal.
        LinePieces::endStepAt(cursor, caret.position(), caret.position(), to > from);
        cursor.setPosition(caret.anchor());
        cursor.setPosition(caret.position(), QTextCursor::KeepAnchor);
        cursor.endEditBlock();
        setTextCursor(cursor);
    }
#ifdef VESKOR_CHECK_PIECES
    // Checked builds fail the edit that breaks a rule anywhere.
    if (const QString broken = LinePieces::brokenRule(text, 0, last); !broken.isEmpty())
        qFatal("The pieces of a long line are broken after an edit: %s", qPrintable(broken));
#endif
    --editDepth;
    selectionStart = LinePieces::editStart(textCursor());
    undoCommands = text.availableUndoSteps();
    commandAdded = false;
    // Rows may have gone from one piece to another above the view's top: a plain editor keeps
    // the top row's number in its block, and the view is where the scroll bar says again.
    if (LinePieces::isPiece(firstVisibleBlock()))
        scrollContentsBy(0, 0);
}

void SourceEditor::finishStep(bool undo)
{
    QTextDocument &text = *document();
    QTextCursor cursor = textCursor();
    // Qt's undo of removals it merged puts the caret after all they took: after the text each put
    // back, and any text put back before that.
    QTextCursor end = cursor;
    end.setKeepPositionOnInsert(true);
    bool went = false;
    bool joined = false;
    while (undo ? text.isUndoAvailable() : text.isRedoAvailable()) {
        const int last = text.characterCount() - 1;
        const int from = qBound(0, changedFrom, last);
        const bool joins = joinedSteps.contains(text.availableUndoSteps());
        if (!joins && LinePieces::brokenRule(text, from, qBound(from, changedTo, last)).isEmpty())
            break;
        if (joins && end.position() < cursor.position())
            end.setPosition(cursor.position());
        joined |= joins;
        ++editDepth;
        if (undo)
            text.undo(&cursor);
        else
            text.redo(&cursor);
        --editDepth;
        went = true;
    }
    if (undo && joined && cursor.position() < end.position())
        cursor.setPosition(end.position());
    if (went)
        setTextCursor(cursor);
}

void SourceEditor::undoStep()
{
    replayStep(true);
}

void SourceEditor::redoStep()
{
    replayStep(false);
}

void SourceEditor::replayStep(bool undo)
{
    // As a key's: in an event of the editor's, where Qt's scroll to the caret is noted.
    const Reveal reveal(*this);
    const int revision = document()->revision();
    beginEdit();
    if (undo)
        QPlainTextEdit::undo();
    else
        QPlainTextEdit::redo();
    endEdit();
    if (document()->revision() != revision)
        showCaret();
}

void SourceEditor::keyPressEvent(QKeyEvent *event)
{
    // Qt's Shift+Enter inserts U+2028, which a page keeps as a character of its own: a line break it is.
    if (event->matches(QKeySequence::InsertLineSeparator)) {
        QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ShiftModifier, event->text(),
                        event->isAutoRepeat(), ushort(event->count()));
        keyPressEvent(&plain);
        event->setAccepted(plain.isAccepted());
        return;
    }
    scrolledToEnd = false;
    const QScopedValueRollback<bool> vertical(movingVertically, PieceKeys::isVerticalMove(event));
    const int revision = document()->revision();
    const int position = textCursor().position();
    const int commands = document()->availableUndoSteps();
    int commandsOfQt = -1;
    bool joins = false;
    beginEdit();
    QTextCursor cursor = textCursor();
    // A run of Up and Down ends where anything else moved the cursor or set its x anew.
    if (upDownAt != cursor.position() || cursor.verticalMovementX() != upDownMark || PieceKeys::isOtherMove(event))
        upDownX = -1;
    // A run begins at the x Qt set when it placed the caret, where the cursor still keeps it.
    if (upDownX < 0 && movingVertically && placedX.position == cursor.position() && placedX.kept == cursor.verticalMovementX()
        && placedX.kept == int(placedX.x))
        upDownX = placedX.x;
    if (!isReadOnly() && event->matches(QKeySequence::InsertParagraphSeparator)) {
        // The break the user types is the text's own, even inside a piece of a long line.
        LinePieces::insertLineBreak(cursor);
        setTextCursor(cursor);
    } else if (PieceKeys::moveOnRows(cursor, pieceLayout(), event, upDownX)) {
        setTextCursor(cursor);
        upDownAt = cursor.position();
        upDownMark = cursor.verticalMovementX();
    } else if (PieceKeys::selectToLineEnd(cursor, event, isReadOnly())) {
        LinePieces::removeSelectedText(cursor);
        setTextCursor(cursor);
    } else if (PieceKeys::moveByWord(cursor, event, isReadOnly())) {
        if (cursor.hasSelection() && !PieceKeys::isWordMove(event))
            LinePieces::removeSelectedText(cursor);
        setTextCursor(cursor);
    } else if (PieceKeys::isPageMove(event) && pagesByKeys(event)) {
        movePage(event);
    } else {
        PieceKeys::stepOverSeam(cursor, event);
        const int removes = isReadOnly() || cursor.hasSelection() ? 0 : PieceKeys::removesCharacter(event);
        const bool character = removes != 0 && !(removes < 0 ? cursor.atBlockStart() : cursor.atBlockEnd());
        // Qt merges it with the last removal itself after Qt's own removal, where no seam is between.
        joins = character && lastRemoval.revision == revision && document()->isModified()
            && samePlace(*document(), lastRemoval.caret, position) && !(lastRemoval.lastIsQts && cursor.position() == lastRemoval.caret);
        // Qt's key acts from before the seam, also where the row ends at it.
        if (cursor != textCursor()) {
            const QScopedValueRollback<bool> kept(keptAtSeam, true);
            setTextCursor(cursor);
        }
        QPlainTextEdit::keyPressEvent(event);
        if (character)
            commandsOfQt = document()->availableUndoSteps();
    }
    endEdit();
    if (commandsOfQt >= 0 && document()->revision() != revision) {
        if (joins && commandsOfQt > commands)
            joinedSteps.append(commands);
        lastRemoval = {textCursor().position(), document()->revision(), document()->availableUndoSteps() == commandsOfQt};
    }
    if (QTextCursor caret = textCursor(); PieceKeys::dropSeamSelection(caret)) {
        setTextCursor(caret);
    } else if (Rows::shownAt(pieceLayout(), caret.position()) != caret.position()) {
        // Qt's own moves leave the caret at a seam where the row ends, too; it moves past the seam
        // unheard, at the place in the text Qt told.
        const QScopedValueRollback<bool> unheard(overSeamOnly, true);
        setTextCursor(caret);
    }
    if (document()->revision() != revision || textCursor().position() != position)
        showCaret();
}

void SourceEditor::notePlacedX()
{
    // Measured in the layout as it is, laying nothing out, as Qt measures it; the signal may come mid-edit.
    const QTextCursor caret = textCursor();
    const QTextLine line = caret.block().layout()->lineForTextPosition(caret.positionInBlock());
    const int kept = caret.verticalMovementX();
    placedX = {caret.position(), kept, kept >= 0 && line.isValid() ? line.cursorToX(caret.positionInBlock()) : -1};
}

bool SourceEditor::pagesByKeys(const QKeyEvent *event) const
{
    // As in Qt: a selection by page wants the keyboard's selecting, a move either that or editing.
    const Qt::TextInteractionFlags flags = textInteractionFlags();
    const bool selects = event->modifiers() & Qt::ShiftModifier;
    return flags & (selects ? Qt::TextSelectableByKeyboard : Qt::TextSelectableByKeyboard | Qt::TextEditable);
}

void SourceEditor::movePage(const QKeyEvent *event)
{
    // As Qt pages: the view a page on, then the caret a row at a time, keeping its x, until it is
    // as far down the view as where the run of page moves began. Qt's steps are rows of one
    // block, which a line of pieces is not, so the steps are taken here, the view is Qt's.
    using K = QKeySequence;
    const bool down = event->matches(K::MoveToNextPage) || event->matches(K::SelectNextPage);
    const QTextCursor::MoveMode mode = event->modifiers() & Qt::ShiftModifier ? QTextCursor::KeepAnchor
                                                                             : QTextCursor::MoveAnchor;
    // Qt shows the caret before it pages, and pages from there.
    showCaret();
    QTextCursor cursor = textCursor();
    if (!pageTopKept)
        pageTop = plainCaretTop(cursor);
    // With the end in view Qt takes the caret to the last row, with the start in view to the first.
    qreal until = pageTop;
    if (down && showsEnd()) {
        until = std::numeric_limits<qreal>::max();
    } else {
        if (!down && verticalScrollBar()->value() == 0)
            until = std::numeric_limits<qreal>::lowest();
        // Qt's page of the scroll bar, which moves the view as its page keys do, but not the caret;
        // up, Qt's page asks whether a block is the top one, where the line of the top one counts.
        if (down)
            verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        else
            verticalScrollBar()->setValue(pageUpTop());
        scrolledToEnd = false;
    }
    if (upDownX < 0)
        upDownX = PieceKeys::upDownX(cursor, pieceLayout());
    for (;;) {
        const int from = cursor.position();
        if (PieceKeys::onEdgeRowOfPieces(cursor, pieceLayout(), !down))
            break;
        if (!PieceKeys::moveByRow(cursor, pieceLayout(), !down, mode, upDownX))
            cursor.movePosition(down ? QTextCursor::Down : QTextCursor::Up, mode);
        // Where a step cannot move, Qt stops: the row's x may take it to the start of the row after.
        if (cursor.position() == from || (down ? plainCaretTop(cursor) >= until : plainCaretTop(cursor) <= until))
            break;
    }
    setTextCursor(cursor);
    // As Qt's page move with Shift: the selection goes where the middle button pastes from, as after a drag.
    QClipboard &clipboard = *QGuiApplication::clipboard();
    if (mode == QTextCursor::KeepAnchor && cursor.hasSelection() && clipboard.supportsSelection())
        clipboard.setMimeData(createMimeDataFromSelection(), QClipboard::Selection);
    pageTopKept = true;
    upDownAt = cursor.position();
    upDownMark = cursor.verticalMovementX();
}

int SourceEditor::pageUpTop() const
{
    // As Qt pages up: from the block a page above the view's top, the first row whose top is
    // at or below the page's top, or the next block's first where none of this block's is.
    const qreal top = -contentOffset().y() - viewport()->height();
    const QTextBlock first = firstVisibleBlock();
    QTextBlock block = first;
    qreal h = 0;
    while (h >= top && block.previous().isValid()) {
        block = block.previous();
        h -= blockBoundingRect(block).height();
    }
    const QTextLayout &layout = *block.layout();
    int row = 0;
    while (row < layout.lineCount() && layout.lineAt(row).naturalTextRect().top() < top - h)
        ++row;
    if (row == layout.lineCount()) {
        // Not into the line of the view's top row: its first piece is not the top block, but Qt's
        // one block of that line would be.
        const QTextBlock next = block.next();
        if (next.isValid() && next != first && next != LinePieces::lineStart(first))
            return next.firstLineNumber();
        --row;
    }
    return block.firstLineNumber() + qMax(0, row);
}

qreal SourceEditor::caretTop(const QTextCursor &cursor) const
{
    // As Qt measures the caret: the top of its line in its block's layout.
    const QTextBlock block = cursor.block();
    const QRectF geometry = blockBoundingGeometry(block).translated(contentOffset());
    const QTextLine line = block.layout()->lineForTextPosition(cursor.position() - block.position());
    return geometry.top() + (line.isValid() ? line.y() : 0);
}

qreal SourceEditor::plainCaretTop(const QTextCursor &cursor) const
{
    return caretTop(cursor) + (plainViewShort ? 1 : 0);
}

bool SourceEditor::showsEnd() const
{
    // As Qt asks before a page down: whether the blocks from the top one on all fit in the view.
    const qreal bottom = viewport()->height() - contentOffset().y();
    qreal height = 0;
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        height += blockBoundingRect(block).height();
        if (height > bottom)
            return false;
    }
    return true;
}

namespace {

// Whether Qt may scroll to the caret as it handles the event: the wheel scrolls the view alone,
// and a new size keeps the top row.
bool mayShowCaret(const QEvent *event)
{
    return event->type() != QEvent::Wheel && event->type() != QEvent::Resize;
}

}

bool SourceEditor::event(QEvent *event)
{
    if (!mayShowCaret(event))
        return QPlainTextEdit::event(event);
    const Reveal reveal(*this);
    return QPlainTextEdit::event(event);
}

bool SourceEditor::viewportEvent(QEvent *event)
{
    if (!mayShowCaret(event))
        return QPlainTextEdit::viewportEvent(event);
    const Reveal reveal(*this);
    return QPlainTextEdit::viewportEvent(event);
}

void SourceEditor::doSetTextCursor(const QTextCursor &cursor)
{
    const Reveal reveal(*this);
    // At a seam that ends a row the caret goes past the seam, where it is shown on the row below.
    const int shown = keptAtSeam ? cursor.position() : Rows::shownAt(pieceLayout(), cursor.position());
    if (shown == cursor.position()) {
        QPlainTextEdit::doSetTextCursor(cursor);
        return;
    }
    QTextCursor moved = cursor;
    moved.setPosition(cursor.hasSelection() ? cursor.anchor() : shown);
    moved.setPosition(shown, QTextCursor::KeepAnchor);
    QPlainTextEdit::doSetTextCursor(moved);
}

qreal SourceEditor::placeWithLinesWhole(const QTextBlock &block) const
{
    const LongLineLayout &layout = pieceLayout();
    const auto height = [&layout](const QTextBlock &each) {
        return LinePieces::isPiece(each) ? layout.knownRect(each).height() : layout.blockBoundingRect(each).height();
    };
    const auto heightOfLine = [&height](QTextBlock each) {
        qreal sum = height(each);
        for (; LinePieces::continuedByNext(each); each = each.next())
            sum += height(each.next());
        return sum;
    };
    const QTextBlock top = firstVisibleBlock();
    // In the top line, as in a plain editor's block, the place is exact: counted from the top block
    // alone, which in a long line is far cheaper than from its start.
    const bool below = block.position() >= top.position();
    qreal offset = 0;
    for (QTextBlock each = below ? top : block; each != (below ? block : top); each = each.next()) {
        if (!LinePieces::continuedByNext(each)) {
            offset = -1;
            break;
        }
        offset += height(each);
    }
    if (offset >= 0)
        return below ? offset : -offset;
    // As Qt walks from the top block: as far as two views down or one up, past the top line's height.
    const QTextBlock target = LinePieces::lineStart(block);
    const int view = viewport()->height();
    QTextBlock line;
    int reach = -1;
    if (below) {
        // The first step down always goes to the top line's end; the top line's height, a walk over
        // a long line, is wanted only for a step further.
        offset = 0;
        QTextBlock each = top;
        for (; LinePieces::continuedByNext(each); each = each.next())
            offset += height(each);
        offset += height(each);
        line = each.next();
        while (line.position() < target.position()) {
            if (reach < 0)
                reach = int(heightOfLine(LinePieces::lineStart(top)));
            if (offset - reach > 2 * view)
                break;
            offset += heightOfLine(line);
            line = LinePieces::lineEnd(line).next();
        }
    } else {
        offset = 0;
        line = LinePieces::lineStart(top);
        for (QTextBlock each = line; each != top; each = each.next())
            offset -= height(each);
        reach = int(heightOfLine(line));
    }
    while (line.position() > target.position() && offset + reach >= -view) {
        line = LinePieces::lineStart(line.previous());
        offset -= heightOfLine(line);
    }
    // Out of reach, Qt puts a line above where it stopped, or below at where it stopped.
    if (line.position() > target.position())
        offset -= heightOfLine(target);
    for (QTextBlock each = target; each != block; each = each.next())
        offset += height(each);
    return offset;
}

QRect SourceEditor::cursorRect(const QTextCursor &cursor) const
{
    const QRect rect = QPlainTextEdit::cursorRect(cursor);
    if (cursor.isNull())
        return rect;
    const QTextBlock block = cursor.block();
    return rect.translated(0, qRound(placeWithLinesWhole(block) - blockBoundingGeometry(block).top()));
}

QRect SourceEditor::cursorRect() const
{
    return cursorRect(textCursor());
}

qreal SourceEditor::caretRowBottom() const
{
    // As Qt measures the caret's row to scroll it into view, in the viewport.
    const QTextCursor caret = textCursor();
    const QTextBlock block = caret.block();
    const QRectF geometry = blockBoundingGeometry(block).translated(contentOffset());
    const QTextLine row = block.layout()->lineForTextPosition(caret.positionInBlock());
    return row.isValid() ? geometry.top() + row.naturalTextRect().bottom() : geometry.bottom();
}

void SourceEditor::notePlainTop(int dy)
{
    // Qt scrolls to a row inside a block by the foot of the row above as its glyphs measure it,
    // and by whole pixels cut toward zero: scrolling down it stops a pixel short of the row where
    // that foot is above the row's top. At a piece's first row the view is at the block's top,
    // where a plain editor's view of the line held whole stops short.
    const QTextBlock top = firstVisibleBlock();
    plainViewShort = false;
    if (dy > 0 || contentOffset().y() != 0 || !LinePieces::continuesLine(top) || top.previous().lineCount() < 1)
        return;
    const QTextLine above = top.previous().layout()->lineAt(top.previous().lineCount() - 1);
    plainViewShort = above.isValid() && above.naturalTextRect().height() < above.height();
}

qreal SourceEditor::plainTopPart() const
{
    const QTextBlock top = firstVisibleBlock();
    if (verticalScrollBar()->value() != top.firstLineNumber() || !LinePieces::continuesLine(top) || top.previous().lineCount() < 1)
        return 0;
    // The block above may not be laid out (a piece far from the caret): then Qt has no row there either.
    const QTextLine above = top.previous().layout()->lineAt(top.previous().lineCount() - 1);
    return above.isValid() ? above.height() - above.naturalTextRect().height() : 0;
}

// Qt exports no type information of its private classes, which the sanitizer's check of
// dynamic types would ask for here.
#if defined(__GNUC__)
__attribute__((no_sanitize("vptr")))
#endif
bool SourceEditor::keepTopMargin()
{
    if (verticalScrollBar()->value() != 0 || firstVisibleBlock() == document()->firstBlock())
        return false;
    // Qt keeps the top block to itself; its offset there takes the margin in, as at row 0 of a block 0.
    auto &view = *static_cast<QPlainTextEditPrivate *>(d_ptr.data());
    view.control->topBlock = 0;
    view.topLine = 0;
    viewport()->update();
    return true;
}

void SourceEditor::noteScroll(const QRect &, int dy)
{
    // The view moved by what Qt scrolled and the margin put back.
    if (keepTopMargin())
        dy += qRound(document()->documentMargin());
    if (dy != 0 && editDepth > 0)
        scrolledInEdit = true;
    if (dy != 0)
        notePlainTop(dy);
    // Qt tells of a scroll once the view has moved by dy: the caret's row was dy lower before.
    if (revealing > 0 && dy < 0 && caretRowBottom() - dy >= viewport()->height())
        raisedTo = verticalScrollBar()->value();
}

void SourceEditor::mendRaisedCaret()
{
    const int raised = std::exchange(raisedTo, -1);
    QScrollBar &bar = *verticalScrollBar();
    if (raised < 0 || raised != bar.value())
        return;
    const QTextBlock first = document()->firstBlock();
    const qreal margin = document()->documentMargin();
    for (QTextBlock top = firstVisibleBlock(); top != first && LinePieces::lineStart(top) == first; top = firstVisibleBlock()) {
        const int row = bar.value() - top.firstLineNumber();
        if (bar.value() >= bar.maximum() || row < 0 || row >= top.layout()->lineCount())
            return;
        const qreal rowTop = blockBoundingGeometry(top).translated(contentOffset()).top()
            + top.layout()->lineAt(row).naturalTextRect().top();
        if (caretRowBottom() - rowTop + margin <= viewport()->height())
            return;
        bar.setValue(bar.value() + 1);
    }
}

void SourceEditor::showCaret()
{
    const Reveal reveal(*this);
    // Qt raises a caret below the view into it also where its top row stays the one shown.
    if (caretRowBottom() >= viewport()->height())
        raisedTo = verticalScrollBar()->value();
    ensureCursorVisible();
    // Qt scrolls no further than the scroll bar's end, which may be from before
    // the rows around the caret were laid out.
    if (!viewport()->rect().contains(cursorRect())) {
        mendScrollRange();
        ensureCursorVisible();
    }
    // Qt places a piece's first row at the view's top without the part of a pixel a plain editor keeps
    // above a row inside a block: there the caret's row is lower by that part, and Qt would scroll.
    QScrollBar &bar = *verticalScrollBar();
    const qreal foot = viewport()->height();
    if (caretRowBottom() < foot && caretRowBottom() + plainTopPart() >= foot && bar.value() < bar.maximum())
        bar.setValue(bar.value() + 1);
    // Qt cannot scroll to a piece that has no rows of its own, its only row left to the next piece:
    // the caret's row is the next piece's first.
    const QTextBlock block = textCursor().block();
    if (block.lineCount() == 0 && pieceLayout().leavesLastRow(block)) {
        if (cursorRect().top() < 0)
            bar.setValue(block.next().firstLineNumber());
        while (cursorRect().bottom() >= viewport()->height() && bar.value() < bar.maximum())
            bar.setValue(bar.value() + 1);
    }
}

void SourceEditor::inputMethodEvent(QInputMethodEvent *event)
{
    beginEdit();
    QPlainTextEdit::inputMethodEvent(event);
    endEdit();
}

SourceEditor::ClickPlace SourceEditor::clickPlaceAt(const QPointF &point) const
{
    const LongLineLayout &layout = pieceLayout();
    const int hit = cursorForPosition(point.toPoint()).position();
    const Rows::Part part = Rows::partAt(layout, hit);
    // A row of one block is Qt's, but for one that ends at a seam: Qt takes it for the last of its
    // line, where a click right of the end lands after the last character, not before it.
    const Rows::Part last = Rows::lastOf(layout, part);
    const bool endsAtSeam = last.line == last.block.layout()->lineCount() - 1 && LinePieces::continuedByNext(last.block);
    if (Rows::firstOf(layout, part).block == last.block && !endsAtSeam)
        return {hit, -1};
    // Above or below every row Qt's start or end of the text stands, as in a plain editor.
    const QTextLine line = part.block.layout()->lineAt(part.line);
    const qreal top = blockBoundingGeometry(part.block).translated(contentOffset()).top() + line.y();
    if (point.y() < top || point.y() >= top + line.height())
        return {hit, -1};
    return {hit, Rows::positionAt(layout, part, point.x() - contentOffset().x())};
}

void SourceEditor::mendClick(const ClickPlace &place, Click click, QTextCursor::MoveMode mode)
{
    QTextCursor cursor = textCursor();
    switch (click) {
    case Click::Place:
        if (place.mended < 0)
            return;
        cursor.setPosition(place.mended, mode);
        break;
    case Click::Word:
        // A word may go on past a seam even where the row is one piece's; in a line of one block Qt's word stands.
        cursor.setPosition(place.mended < 0 ? place.hit : place.mended);
        if (!PieceKeys::selectWord(cursor))
            return;
        break;
    case Click::Line: {
        // Qt's own answer stands on a line of one block; a Shift+click may extend it into a line of pieces.
        const QTextBlock block = document()->findBlock(place.hit);
        if (!LinePieces::isPiece(block)) {
            tripleClickedLine = textCursor();
            return;
        }
        cursor.setPosition(LinePieces::lineStart(block).position());
        cursor.setPosition(lineEndWithBreak(block), QTextCursor::KeepAnchor);
        tripleClickedLine = cursor;
        break;
    }
    }
    // QTextCursor's == compares positions only.
    if (cursor.anchor() == textCursor().anchor() && cursor.position() == textCursor().position())
        return;
    // The word's or the line's end may be far below: a double or triple click selects, it does not scroll
    // (Qt's own third click shows the line's end; the editor keeps the view where the user clicked);
    // nor does a move or a release, and a press shows its caret once placed.
    selectInView(cursor);
}

void SourceEditor::selectInView(const QTextCursor &cursor)
{
    // As Qt sets it on a double click, a move or a release, which never scroll.
    keepingView([&] { setTextCursor(cursor); });
}

void SourceEditor::keepingView(const std::function<void()> &act)
{
    // Qt scrolls to the caret no further than the scroll bar's end, held here at the row shown: a scroll
    // there and back would leave the view a pixel off, as Qt keeps the part of a pixel each scroll leaves.
    QScrollBar &bar = *verticalScrollBar();
    const int shown = bar.value();
    const int maximum = bar.maximum();
    // Held unseen, or the range would be mended at once; a range Qt counts anew meanwhile stands.
    const auto setMaximumUnseen = [&bar](int to) {
        const QSignalBlocker blocker(bar);
        bar.setMaximum(to);
    };
    bool recounted = false;
    setMaximumUnseen(shown);
    const QMetaObject::Connection counting = connect(&bar, &QScrollBar::rangeChanged, this, [&recounted] { recounted = true; });
    act();
    disconnect(counting);
    if (!recounted)
        setMaximumUnseen(maximum);
    bar.setValue(shown);
}

int SourceEditor::lineEndWithBreak(const QTextBlock &block) const
{
    // With the line break after it, as Qt selects a line of one block.
    const QTextBlock end = LinePieces::lineEnd(block);
    return end.position() + end.length() - (end.next().isValid() ? 0 : 1);
}

void SourceEditor::extendByLines(const ClickPlace &place)
{
    // As Qt extends a triple click's block: the line stays selected, and grows by whole lines.
    const int position = place.mended < 0 ? place.hit : place.mended;
    QTextCursor cursor = tripleClickedLine;
    const QTextBlock block = document()->findBlock(position);
    if (position < tripleClickedLine.selectionStart()) {
        cursor.setPosition(tripleClickedLine.selectionEnd());
        cursor.setPosition(LinePieces::lineStart(block).position(), QTextCursor::KeepAnchor);
    } else if (position > tripleClickedLine.selectionEnd()) {
        cursor.setPosition(tripleClickedLine.selectionStart());
        cursor.setPosition(lineEndWithBreak(block), QTextCursor::KeepAnchor);
    }
    selectInView(cursor);
}

void SourceEditor::extendByWords(const ClickPlace &place, qreal x, const QTextCursor &before)
{
    // As Qt extends a double click's word: it stays selected, and grows to the nearer end of the word
    // the pointer is over, where that word is on one row; elsewhere the selection stays as it was.
    const int position = place.mended < 0 ? place.hit : place.mended;
    const QTextCursor &word = doubleClickedWord;
    if (position >= word.selectionStart() && position <= word.selectionEnd()) {
        selectInView(word);
        return;
    }
    const LongLineLayout &layout = pieceLayout();
    // A place at a seam is on the row the next piece goes on, as a place where a row wraps is on the row below.
    const auto onRow = [this](int at) {
        const QTextBlock block = document()->findBlock(at);
        return at == block.position() + block.length() - 1 && LinePieces::continuedByNext(block) ? block.next().position() : at;
    };
    const auto rowOf = [&layout, &onRow](int at) { return Rows::start(layout, Rows::partAt(layout, onRow(at))); };
    QTextCursor edge(document());
    edge.setPosition(position);
    bool extends = PieceKeys::moveToWordEdge(edge, QTextCursor::StartOfWord);
    const int start = edge.position();
    extends = extends && PieceKeys::moveToWordEdge(edge, QTextCursor::EndOfWord);
    const int end = edge.position();
    const qreal startX = Rows::xOf(layout, onRow(start));
    const qreal endX = Rows::xOf(layout, onRow(end));
    if (!extends || end == start || rowOf(start) != rowOf(end) || x < startX || x > endX) {
        selectInView(before);
        return;
    }
    QTextCursor cursor(document());
    cursor.setPosition(position < word.position() ? word.selectionEnd() : word.selectionStart());
    cursor.setPosition(x - startX < endX - x ? start : end, QTextCursor::KeepAnchor);
    selectInView(cursor);
}

// Each place is found before Qt's handler, which may scroll its own place into view.
void SourceEditor::mousePressEvent(QMouseEvent *event)
{
    scrolledToEnd = false;
    // The third click of three, where the second was, selects the line, all its pieces.
    const QStyleHints &hints = *QGuiApplication::styleHints();
    const bool third = sinceDoubleClick.isValid() && sinceDoubleClick.elapsed() < hints.mouseDoubleClickInterval()
        && (event->position().toPoint() - doubleClickPoint).manhattanLength() < hints.startDragDistance();
    sinceDoubleClick.invalidate();
    const ClickPlace place = clickPlaceAt(event->position());
    const QTextCursor before = textCursor();
    if (third)
        keepingView([&] { QPlainTextEdit::mousePressEvent(event); });
    else
        QPlainTextEdit::mousePressEvent(event);
    const bool shift = event->modifiers() == Qt::ShiftModifier;
    // A press in the selection leaves it for a drag; the caret is placed on release if no drag starts.
    dragPending = event->button() == Qt::LeftButton && !third && !shift && textCursor().hasSelection();
    linePressedAt = event->button() == Qt::LeftButton && third ? place : ClickPlace{-1, -1};
    if (event->button() != Qt::LeftButton || dragPending)
        return;
    // Qt keeps a triple click's block and a double click's word until a click without Shift places
    // the caret; the block goes first.
    if (third || !shift) {
        tripleClickedLine = QTextCursor();
        doubleClickedWord = QTextCursor();
    }
    if (shift && tripleClickedLine.hasSelection())
        extendByLines(place);
    else if (shift && doubleClickedWord.hasSelection())
        extendByWords(place, event->position().x() - contentOffset().x(), before);
    else
        mendClick(place, third ? Click::Line : Click::Place, shift ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    // Qt shows the caret it placed, but for a third click's line, which is shown from where the user clicked.
    if (!third)
        ensureCursorVisible();
}

void SourceEditor::mouseMoveEvent(QMouseEvent *event)
{
    const ClickPlace place = clickPlaceAt(event->position());
    const QTextCursor before = textCursor();
    QPlainTextEdit::mouseMoveEvent(event);
    if (!(event->buttons() & Qt::LeftButton) || dragPending)
        return;
    if (tripleClickedLine.hasSelection())
        extendByLines(place);
    else if (doubleClickedWord.hasSelection())
        extendByWords(place, event->position().x() - contentOffset().x(), before);
    else
        mendClick(place, Click::Place, QTextCursor::KeepAnchor);
}

void SourceEditor::mouseReleaseEvent(QMouseEvent *event)
{
    const ClickPlace place = clickPlaceAt(event->position());
    QPlainTextEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && dragPending) {
        dragPending = false;
        mendClick(place, Click::Place, QTextCursor::MoveAnchor);
    }
    // Qt misses a third click where the double click's word of pieces moved its first row shown,
    // and places the caret on release as after a press in the selection: the line is the one pressed.
    if (event->button() == Qt::LeftButton && linePressedAt.hit >= 0)
        mendClick(std::exchange(linePressedAt, ClickPlace{-1, -1}), Click::Line, QTextCursor::MoveAnchor);
}

void SourceEditor::mouseDoubleClickEvent(QMouseEvent *event)
{
    const ClickPlace place = clickPlaceAt(event->position());
    QPlainTextEdit::mouseDoubleClickEvent(event);
    dragPending = false;
    if (event->button() == Qt::LeftButton) {
        sinceDoubleClick.start();
        doubleClickPoint = event->position().toPoint();
        mendClick(place, Click::Word, QTextCursor::MoveAnchor);
        doubleClickedWord = textCursor();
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
    const QList<HtmlColours::Span> spans = htmlColours->spansOf(block);
    if (spans.isEmpty()) {
        layout->draw(&painter, offset, selections, exposed);
    } else {
        // Qt draws the selections and the background; the text it draws unseen, and it is drawn again in colour.
        QTextCharFormat unseen;
        unseen.setForeground(Qt::transparent);
        layout->draw(&painter, offset, QList<QTextLayout::FormatRange>{{0, length, unseen}} + selections, exposed);
        drawColoured(painter, *layout, offset, exposed, spans, selections);
    }
    const int caret = context.cursorPosition;
    if (caret >= start && caret < start + block.length())
        layout->drawCursor(&painter, offset, caret - start, cursorWidth());
}

void SourceEditor::mendScrollRange()
{
    if (mendingRange || centerOnScroll() || !isVisible())
        return;
    // As Qt counts the rows that fill the view from the bottom, but a block's own rows only.
    const qreal visible = viewport()->rect().height() - document()->documentMargin() - 1;
    const qreal rowHeight = QFontMetricsF(document()->defaultFont()).lineSpacing();
    qreal y = 0;
    int fromBottom = 0;
    for (QTextBlock block = document()->lastBlock(); block.isValid(); block = block.previous()) {
        if (!block.isVisible())
            continue;
        y += blockBoundingRect(block).height();
        const int rows = block.lineCount();
        if (y > visible) {
            const QTextLayout *layout = block.layout();
            int row = 0;
            for (; row < rows; ++row) {
                const qreal top = row < layout->lineCount() ? layout->lineAt(row).naturalTextRect().top() : row * rowHeight;
                if (top >= y - visible)
                    break;
            }
            fromBottom += rows - row;
            break;
        }
        fromBottom += rows;
    }
    const int counted = qMax(0, document()->lineCount() - fromBottom);
    const int maximum = qMax(counted, heldMaximum);
    mendingRange = true;
    if (maximum != verticalScrollBar()->maximum())
        verticalScrollBar()->setRange(0, maximum);
    // A page is the rows that fill the view, as Qt counts them; from rows not yet laid out Qt
    // counts none, and a wheel, which moves no further than a page, would not move at all.
    verticalScrollBar()->setPageStep(fromBottom);
    if (scrolledToEnd)
        verticalScrollBar()->setValue(maximum);
    mendingRange = false;
}

void SourceEditor::wheelEvent(QWheelEvent *event)
{
    // Qt sets the page anew as it sizes the scroll bar, from its own count.
    mendScrollRange();
    QPlainTextEdit::wheelEvent(event);
}

void SourceEditor::resizeEvent(QResizeEvent *event)
{
    // Before Qt lays the text out again at the new width.
    auto &layout = *static_cast<LongLineLayout *>(document()->documentLayout());
    layout.setViewWidth(viewport()->width());
    // Qt keeps the top row's number in its block through a new width; in a line of pieces, in the line.
    const QTextBlock line = LinePieces::lineStart(firstVisibleBlock());
    const int value = verticalScrollBar()->value();
    const int rowInLine = value - line.firstLineNumber();
    // Until the rows of a line of pieces are counted at the new width the range only grows: Qt keeps
    // its top row and the view goes on from there, up to a row past the end as a plain editor's
    // does, not up and down again.
    heldMaximum = LinePieces::isPiece(line) ? verticalScrollBar()->maximum() : -1;
    QPlainTextEdit::resizeEvent(event);
    if (event->size().width() != event->oldSize().width()) {
        layout.countRows();
        if (LinePieces::isPiece(line))
            verticalScrollBar()->setValue(line.firstLineNumber() + rowInLine);
    }
    heldMaximum = -1;
    mendScrollRange();
    if (event->size().width() != event->oldSize().width() && value > rangeWithLinesUncounted()) {
        // The end, where the view stays while the rows of the end are laid out at the new width.
        scrolledToEnd = true;
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    }
}

int SourceEditor::rangeWithLinesUncounted() const
{
    // The lines shown and those that fill the view from the bottom are laid out, and the others
    // count one row each.
    const qreal visible = viewport()->rect().height() - document()->documentMargin() - 1;
    qreal y = 0;
    QTextBlock block = document()->lastBlock();
    for (; block.isValid(); block = block.previous()) {
        y += blockBoundingRect(block).height();
        if (y > visible)
            break;
    }
    if (!block.isValid())
        return 0;
    const QTextBlock fill = LinePieces::lineStart(block);
    int uncounted = fill.firstLineNumber() - LinePieces::lineNumber(fill);
    const qreal bottom = viewport()->height() - contentOffset().y();
    QTextBlock shown = LinePieces::lineStart(firstVisibleBlock());
    while (shown.isValid() && shown.blockNumber() < fill.blockNumber() && blockBoundingGeometry(shown).top() < bottom) {
        const QTextBlock next = LinePieces::lineEnd(shown).next();
        uncounted -= (next.isValid() ? next.firstLineNumber() : document()->lineCount()) - shown.firstLineNumber() - 1;
        shown = next;
    }
    return verticalScrollBar()->maximum() - uncounted;
}
