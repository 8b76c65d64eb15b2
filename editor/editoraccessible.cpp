/*
 * Gives assistive technology the editor's text as if a long line, held in the document as several
 * blocks, were one. Qt counts the breaks between those pieces as positions, the text told outside
 * does not, so textPosition and documentPosition convert at the border. Requests come in as text
 * offsets, are checked by inText and become cursors. Qt's events go the other way, through
 * sendInTextPositions, and are rewritten by inTextPositions or dropped. Rewriting a change needs
 * the length before it, so each interface remembers the document and length last told, which
 * measure sets afresh.
 */
#include "editoraccessible.h"

#include "linepieces.h"
#include "sourceeditor.h"
#include "textattributes.h"
#include "textboundaries.h"

#include <QScrollBar>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace {

// The update handler that was there before ours, or null when there was none.
QAccessible::UpdateHandler nextHandler = nullptr;

// The live interfaces: each enters itself when made and leaves when destroyed, so that static
// callbacks, which are given no interface, can reach them.
QSet<EditorAccessible *> &instances()
{
    static QSet<EditorAccessible *> all;
    return all;
}

// Edits made while accessibility is off may be told to no one, which leaves the remembered lengths
// behind the documents; switching it on measures them all again.
class Activation : public QAccessible::ActivationObserver
{
public:
    explicit Activation(void (*measureAll)()) : measureAll(measureAll) {}
    void accessibilityActiveChanged(bool active) override
    {
        if (active)
            measureAll();
    }

private:
    void (*measureAll)();
};

QAccessibleInterface *editorInterface(const QString &className, QObject *object)
{
    // Qt asks with the object's own class name first and then with those of its base classes. The
    // cast alone would also accept a subclass under its own name and so get ahead of an interface
    // meant for it.
    auto *editor = qobject_cast<SourceEditor *>(object);
    if (editor && className == QLatin1String(SourceEditor::staticMetaObject.className()))
        return new EditorAccessible(editor);
    return nullptr;
}

// As QTextDocument::toPlainText() gives the text: line breaks as LF, no-break spaces as spaces.
QString asPlainText(QString text)
{
    // One character replaces one, so offsets into the text stay valid.
    for (QChar &c : text) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = u'\n';
        else if (c == QChar::Nbsp)
            c = u' ';
    }
    return text;
}

}

EditorAccessible::EditorAccessible(SourceEditor *editor)
    : QAccessibleWidget(editor, QAccessible::EditableText)
{
    measure();
    instances().insert(this);
}

EditorAccessible::~EditorAccessible()
{
    instances().remove(this);
}

// Records what the listeners are taken to know. The next change reckons the length of the removed
// text from it, so it must be called when the text changed without an event.
void EditorAccessible::measure()
{
    toldDocument = &document();
    toldLength = characterCount();
}

void EditorAccessible::installFactory()
{
    // The static runs this once, however many editors are made. A second run would get our own
    // handler back as the previous one, and sendInTextPositions would then call itself without
    // end.
    static const bool installed = [] {
        QAccessible::installFactory(editorInterface);
        nextHandler = QAccessible::installUpdateHandler(sendInTextPositions);
        // Static because Qt keeps the pointer to the observer after this call.
        static Activation activation([] {
            for (EditorAccessible *accessible : std::as_const(instances()))
                accessible->measure();
        });
        QAccessible::installActivationObserver(&activation);
        return true;
    }();
    Q_UNUSED(installed);
}

// To be called after the editor is given another document. Without it the first change there would
// find a document it does not know and report nothing as removed.
void EditorAccessible::documentAdopted(SourceEditor *editor)
{
    for (EditorAccessible *accessible : std::as_const(instances()))
        if (accessible->editor() == editor)
            accessible->measure();
}

void EditorAccessible::sendInTextPositions(QAccessibleEvent *event)
{
    // Declared outside the switch because event may point to it until the function ends.
    std::unique_ptr<QAccessibleEvent> translated;
    switch (event->type()) {
    case QAccessible::TextCaretMoved:
    case QAccessible::TextSelectionChanged:
    case QAccessible::TextInserted:
    case QAccessible::TextRemoved:
    case QAccessible::TextUpdated:
        // Other widgets fail the cast, and their events go on unchanged.
        if (auto *editor = dynamic_cast<EditorAccessible *>(event->accessibleInterface())) {
            translated = editor->inTextPositions(event);
            // In terms of the text nothing happened, so nobody is told.
            if (!translated)
                return;
            event = translated.get();
        }
        break;
    default:
        break;
    }
    if (nextHandler) {
        nextHandler(event);
        return;
    }
    // Without a handler of its own Qt gives the event to the platform's bridge.
    QAccessible::installUpdateHandler(nullptr);
    // With our handler still in place this call would come straight back here.
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(sendInTextPositions);
}

std::unique_ptr<QAccessibleEvent> EditorAccessible::inTextPositions(QAccessibleEvent *event)
{
    const bool moves = event->type() == QAccessible::TextCaretMoved || event->type() == QAccessible::TextSelectionChanged;
    // Both sides of a break between pieces are one place in the text; telling of such a move would
    // announce the same position twice.
    if (moves && editor()->movesOverSeamOnly())
        return nullptr;
    if (event->type() == QAccessible::TextSelectionChanged) {
        const auto *selection = static_cast<QAccessibleTextSelectionEvent *>(event);
        // A negative end means that there is no selection and has to stay -1, not be translated as
        // a position.
        const int start = selection->selectionStart() < 0 ? -1 : textPosition(selection->selectionStart());
        const int end = selection->selectionEnd() < 0 ? -1 : textPosition(selection->selectionEnd());
        auto translated = std::make_unique<QAccessibleTextSelectionEvent>(this, start, end);
        // The constructor takes the end of the selection for the caret, but one made backwards has
        // its caret at the start.
        translated->setCursorPosition(textPosition(selection->cursorPosition()));
        return translated;
    }
    if (event->type() == QAccessible::TextCaretMoved) {
        const int caret = static_cast<QAccessibleTextCursorEvent *>(event)->cursorPosition();
        return std::make_unique<QAccessibleTextCursorEvent>(this, textPosition(caret));
    }
    // The document has changed at from: its text there now is known, and the
    // old text's length from the length before and after.
    const auto *change = static_cast<QAccessibleTextCursorEvent *>(event);
    // For a removal added stays 0, so the range read below is empty.
    int from = 0, added = 0;
    if (event->type() == QAccessible::TextInserted) {
        const auto *insertion = static_cast<const QAccessibleTextInsertEvent *>(change);
        from = insertion->changePosition();
        added = int(insertion->textInserted().size());
    } else if (event->type() == QAccessible::TextUpdated) {
        const auto *update = static_cast<const QAccessibleTextUpdateEvent *>(change);
        from = update->changePosition();
        added = int(update->textInserted().size());
    } else {
        from = static_cast<const QAccessibleTextRemoveEvent *>(change)->changePosition();
    }
    const int length = characterCount();
    // Bounds for the range read back. The text comes from the document and not from the event,
    // whose own text counts the breaks between pieces too.
    const int documentEnd = document().characterCount() - 1;
    // Line breaks as Qt tells them.
    QString inserted = LinePieces::text(document(), qBound(0, from, documentEnd), qBound(0, from + added, documentEnd));
    inserted.replace(u'\n', QChar::ParagraphSeparator);
    // A document Qt's editor was given anew: nothing is known of the old one's length.
    const int removed = toldDocument == &document() ? toldLength - length + int(inserted.size()) : 0;
    // Updated only after the removed length is reckoned from the old values: 10 told before, 12
    // now and 5 inserted make 10 - 12 + 5 = 3 removed. It comes before the return below, so a
    // change that is not reported is still counted.
    toldDocument = &document();
    toldLength = length;
    const int position = textPosition(qBound(0, from, documentEnd));
    // As Qt does, the removed text is told by its length only.
    const QString removedText(qMax(0, removed), u' ');
    // An edit that only adds or takes away breaks between pieces ends here: the text's length is
    // the same and no text came in.
    if (removed <= 0 && inserted.isEmpty())
        return nullptr;
    // The kind of event follows from the two lengths, not from the one Qt sent, so what came as an
    // update may leave as an insertion or a removal.
    if (removed <= 0)
        return std::make_unique<QAccessibleTextInsertEvent>(this, position, inserted);
    if (inserted.isEmpty())
        return std::make_unique<QAccessibleTextRemoveEvent>(this, position, removedText);
    return std::make_unique<QAccessibleTextUpdateEvent>(this, position, removedText, inserted);
}

SourceEditor *EditorAccessible::editor() const
{
    // The cast holds because the constructor takes no other kind of widget.
    return static_cast<SourceEditor *>(widget());
}

const QTextDocument &EditorAccessible::document() const
{
    return *editor()->document();
}

int EditorAccessible::documentPosition(int offset) const
{
    return LinePieces::documentPosition(document(), offset);
}

// Leaves out the breaks between pieces that come before the position: with two of them, document
// position 50 is offset 48.
int EditorAccessible::textPosition(int documentPosition) const
{
    return int(LinePieces::textPosition(document(), documentPosition));
}

// Qt answers an offset outside the text with a warning and a guess from the caret; here it is refused.
bool EditorAccessible::inText(int offset) const
{
    // The end of the text is allowed: the caret can stand there, though no character does.
    return offset >= 0 && offset <= characterCount();
}

// The anchor goes to the first offset and the caret to the second, also when the second is
// smaller, so the direction asked for is kept. Both must have passed inText. The cursor is a copy:
// the editor shows it only after setTextCursor.
QTextCursor EditorAccessible::cursorFor(int startOffset, int endOffset) const
{
    QTextCursor cursor = editor()->textCursor();
    cursor.setPosition(documentPosition(startOffset));
    cursor.setPosition(documentPosition(endOffset), QTextCursor::KeepAnchor);
    return cursor;
}

QString EditorAccessible::text(QAccessible::Text type) const
{
    if (type != QAccessible::Value)
        return QAccessibleWidget::text(type);
    return asPlainText(LinePieces::text(document(), 0, document().characterCount() - 1));
}

void EditorAccessible::setText(QAccessible::Text type, const QString &text)
{
    // Setting the value replaces the whole document, and its undo history with it; a read-only
    // editor ignores the request.
    if (type != QAccessible::Value)
        QAccessibleWidget::setText(type, text);
    else if (!editor()->isReadOnly())
        editor()->loadText(text);
}

QAccessible::State EditorAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.selectableText = true;
    state.multiLine = true;
    if (editor()->isReadOnly())
        state.readOnly = true;
    else
        state.editable = true;
    return state;
}

// The casts are needed: each base has an address of its own within the object, and the caller
// turns the bare pointer straight back into that base.
void *EditorAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

void EditorAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    const QTextCursor cursor = editor()->textCursor();
    // Any index but 0 leaves both offsets at 0.
    if (selectionIndex != 0 || selectionCount() == 0)
        return;
    *startOffset = textPosition(cursor.selectionStart());
    *endOffset = textPosition(cursor.selectionEnd());
}

// A selection of nothing but a break between pieces selects no text.
int EditorAccessible::selectionCount() const
{
    const QTextCursor cursor = editor()->textCursor();
    return textPosition(cursor.selectionStart()) < textPosition(cursor.selectionEnd()) ? 1 : 0;
}

void EditorAccessible::addSelection(int startOffset, int endOffset)
{
    // The editor holds a single selection, so adding one replaces it.
    setSelection(0, startOffset, endOffset);
}

void EditorAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex != 0)
        return;
    QTextCursor cursor = editor()->textCursor();
    // The anchor moves to the caret, so the caret stays where it is.
    cursor.clearSelection();
    editor()->setTextCursor(cursor);
}

void EditorAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    // A range that is partly outside the text is ignored whole, not cut to fit.
    if (selectionIndex == 0 && inText(startOffset) && inText(endOffset))
        editor()->setTextCursor(cursorFor(startOffset, endOffset));
}

int EditorAccessible::cursorPosition() const
{
    return textPosition(editor()->textCursor().position());
}

void EditorAccessible::setCursorPosition(int position)
{
    if (inText(position))
        editor()->setTextCursor(cursorFor(position, position));
}

QString EditorAccessible::text(int startOffset, int endOffset) const
{
    if (!inText(startOffset) || !inText(endOffset))
        return QString();
    // The offsets may come in either order.
    const auto [from, to] = std::minmax(startOffset, endOffset);
    QString text = LinePieces::text(document(), documentPosition(from), documentPosition(to));
    // No-break spaces are kept here, unlike in the value, which turns them into spaces.
    return text.replace(QChar::ParagraphSeparator, u'\n');
}

int EditorAccessible::characterCount() const
{
    // QTextDocument counts a closing paragraph separator that is not text, hence the one less: an
    // empty document has 1 - 1 = 0 characters.
    return textPosition(document().characterCount() - 1);
}

QString EditorAccessible::textAround(int offset, QAccessible::TextBoundaryType type, int *startOffset,
                                     int *endOffset) const
{
    // The offset must already be checked by the caller, since nothing here refuses one.
    const auto [start, end] = TextBoundaries::around(document(), offset, type);
    *startOffset = int(start);
    *endOffset = int(end);
    return text(*startOffset, *endOffset);
}

QString EditorAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                                       int *endOffset) const
{
    *startOffset = *endOffset = -1;
    if (!inText(offset))
        return QString();
    return textAround(offset, boundaryType, startOffset, endOffset);
}

// As Qt 6.4 does: the piece that ends at the start of the one at the offset;
// at the start of the text, the one at the offset.
QString EditorAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                           int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = -1;
    if (!inText(offset))
        return QString();
    const qsizetype start = TextBoundaries::around(document(), offset, boundaryType).first;
    // The offset just before the start belongs to the preceding unit: for a word that starts at 6,
    // the lookup is made at 5.
    return textAround(start > 0 ? int(start - 1) : offset, boundaryType, startOffset, endOffset);
}

QString EditorAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                          int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = -1;
    if (!inText(offset))
        return QString();
    const qsizetype end = TextBoundaries::around(document(), offset, boundaryType).second;
    // The end is exclusive, so it is already the first offset of the next unit.
    return textAround(int(end), boundaryType, startOffset, endOffset);
}

// Qt's rectangle for a plain-text editor leaves out where the block is and
// how far the view is scrolled; this one is where the character is drawn.
QRect EditorAccessible::characterRect(int offset) const
{
    // At the end of the text offset + 1 is refused by text(), so the string is empty and there is
    // no rectangle.
    const QString character = text(offset, offset + 1);
    if (character.isEmpty())
        return QRect();
    QTextCursor cursor(editor()->document());
    // At a break between pieces two document positions share one offset; the character is drawn
    // after the later one.
    cursor.setPosition(TextBoundaries::characterPosition(document(), offset));
    const QRect caret = editor()->cursorRect(cursor);
    const QTextLine row = cursor.block().layout()->lineForTextPosition(cursor.positionInBlock());
    // The character's format may leave font properties unset; the document's default font fills
    // them in.
    const QFontMetrics metrics(cursor.charFormat().font().resolve(document().defaultFont()));
    // Baseline plus descent less height, so that a font smaller than the row still sits on the
    // row's baseline: caret top 100, row ascent 15, descent 4 and height 16 give 100 + 15 + 4 - 16
    // = 103.
    const int top = int(caret.top() + (row.isValid() ? row.ascent() : 0)) + metrics.descent() - metrics.height();
    const QRect rect(caret.left(), top, metrics.horizontalAdvance(character), metrics.height());
    // The caret's rectangle is in viewport coordinates, while accessibility expects those of the
    // screen.
    return rect.translated(editor()->viewport()->mapToGlobal(QPoint(0, 0)));
}

// Qt's plain-text layout finds no character at any point; the editor finds
// the nearest caret position, and the character there or before it is the
// one under the point, if any.
int EditorAccessible::offsetAtPoint(const QPoint &point) const
{
    const QPoint inViewport = editor()->viewport()->mapFromGlobal(point);
    // The nearest caret position exists for a point outside the viewport too, so such points are
    // turned away first.
    if (!editor()->viewport()->rect().contains(inViewport))
        return -1;
    const int after = textPosition(editor()->cursorForPosition(inViewport).position());
    // Over the right half of character 7 the nearest caret position is 8, and 8 - 1 matches; over
    // the left half it is 7, where 6 fails and 7 matches. At the start of the text the offset -1
    // has an empty rectangle and matches nothing.
    for (int offset : {after - 1, after}) {
        if (characterRect(offset).contains(point))
            return offset;
    }
    return -1;
}

// Qt leaves this undone for a plain-text editor. Its vertical scroll bar
// counts rows, so the row of the start goes to the top.
void EditorAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    if (!inText(startIndex) || !inText(endIndex))
        return;
    const QRect view = editor()->viewport()->rect();
    const QTextCursor start = cursorFor(startIndex, startIndex);
    const QTextCursor end = cursorFor(endIndex, endIndex);
    // With both ends in view nothing moves, so the view does not jump while a visible passage is
    // followed.
    if (view.contains(editor()->cursorRect(start)) && view.contains(editor()->cursorRect(end)))
        return;
    const QTextBlock block = start.block();
    const QTextLine row = block.layout()->lineForTextPosition(start.positionInBlock());
    // The block's first row plus the row within it: a block that begins at row 40, with the start
    // in its third row, number 2, scrolls to 42.
    editor()->verticalScrollBar()->setValue(block.firstLineNumber() + (row.isValid() ? row.lineNumber() : 0));
}

QString EditorAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    // -2 stands for the caret, -1 for the end of the text.
    if (offset == -2)
        offset = cursorPosition();
    const int count = characterCount();
    // No character stands at the end, so the last one answers for it. In an empty text this gives
    // -1, which is refused below.
    if (offset == -1 || offset == count)
        offset = count - 1;
    *startOffset = *endOffset = -1;
    if (offset < 0 || offset > count)
        return QString();
    QTextCursor cursor(editor()->document());
    cursor.setPosition(TextBoundaries::characterPosition(document(), offset));
    // A plain text has one format, so a run of it is a line; the break after a line is a run of its own.
    const auto [start, end] = TextBoundaries::lineAt(document(), cursor.position());
    *startOffset = offset == end ? offset : int(start);
    *endOffset = offset == end ? offset + 1 : int(end);
    // For a line from 0 to 5, offset 3 gets the run 0 to 5, and offset 5, the break, gets 5 to 6.
    return TextAttributes::of(cursor, document().defaultFont());
}

void EditorAccessible::deleteText(int startOffset, int endOffset)
{
    if (!inText(startOffset) || !inText(endOffset))
        return;
    // The edit works on a cursor of its own, so the range is not made the user's selection.
    QTextCursor cursor = cursorFor(startOffset, endOffset);
    LinePieces::removeSelectedText(cursor);
}

void EditorAccessible::insertText(int offset, const QString &text)
{
    if (!inText(offset))
        return;
    // The same offset twice selects nothing, so the insertion replaces nothing.
    QTextCursor cursor = cursorFor(offset, offset);
    LinePieces::insertText(cursor, text);
}

void EditorAccessible::replaceText(int startOffset, int endOffset, const QString &text)
{
    if (!inText(startOffset) || !inText(endOffset))
        return;
    // The range is left selected for the new text to take its place.
    QTextCursor cursor = cursorFor(startOffset, endOffset);
    LinePieces::insertText(cursor, text);
}
