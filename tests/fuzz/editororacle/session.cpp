#include "session.h"

#include "editorprobe.h"
#include "linepieces.h"
#include "mdiedit.h"
#include "sourceeditor.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QRawFont>
#include <QSet>
#include <QScrollBar>
#include <QStyleHints>
#include <QTest>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// A click this soon after a double click is the third of three, in both.
constexpr int tripleClickInterval = 300;

QString shown(const QString &text, qsizetype at)
{
    QString part = text.mid(qMax<qsizetype>(0, at - 20), 40);
    part.replace(QChar::ParagraphSeparator, QStringLiteral("⏎"));
    return QStringLiteral("«%1»").arg(part);
}

QString textDifference(const QString &editor, const QString &oracle)
{
    qsizetype at = 0;
    while (at < editor.size() && at < oracle.size() && editor.at(at) == oracle.at(at))
        ++at;
    return QStringLiteral("lengths %1 vs %2, first difference at %3: editor %4, oracle %5")
        .arg(editor.size()).arg(oracle.size()).arg(at).arg(shown(editor, at), shown(oracle, at));
}

QString listDifference(const QList<qsizetype> &editor, const QList<qsizetype> &oracle)
{
    qsizetype at = 0;
    while (at < editor.size() && at < oracle.size() && editor.at(at) == oracle.at(at))
        ++at;
    return QStringLiteral("%1 vs %2 rows, row %3 starts at %4 vs %5")
        .arg(editor.size()).arg(oracle.size()).arg(at)
        .arg(at < editor.size() ? editor.at(at) : -1).arg(at < oracle.size() ? oracle.at(at) : -1);
}

QString rect(const QRect &r)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QList<qsizetype> oracleRowStarts(const QPlainTextEdit &oracle)
{
    QList<qsizetype> starts;
    QAbstractTextDocumentLayout *layout = oracle.document()->documentLayout();
    for (QTextBlock block = oracle.document()->begin(); block.isValid(); block = block.next()) {
        layout->blockBoundingRect(block); // lays the block out where it was not yet
        for (int i = 0; i < block.layout()->lineCount(); ++i)
            starts << block.position() + block.layout()->lineAt(i).textStart();
    }
    return starts;
}

void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Qt's plain layout counts a block's rows anew only as it lays the block out again, and its
// ensureCursorVisible() numbers the top row from the counts it has: after an insertion or a paste
// over a selection from the start of a long line below an empty one, the empty line still
// counted the long line's rows (none laid out), the view was numbered far down, and once the rows
// were counted it went to the end, away from the caret it had just shown. A plain editor shows
// its caret: the oracle counts the rows first.
void showCaretWithRowsCounted(QPlainTextEdit *target)
{
    QAbstractTextDocumentLayout &layout = *target->document()->documentLayout();
    for (QTextBlock block = target->document()->firstBlock(); block.isValid(); block = block.next())
        layout.blockBoundingRect(block);
    target->ensureCursorVisible();
}

// An insertion at the caret as one undo step of its own. Qt's own insertion lets
// the typing right after it join its step, so that one Ctrl+Z takes back both; the
// editor knowingly keeps the window's insertion (and a paste) a step apart, since
// for the user it is one command, undone at once.
void insertAsStep(QPlainTextEdit *target, const QString &text)
{
    QTextCursor cursor = target->textCursor();
    cursor.beginEditBlock();
    cursor.insertText(text);
    cursor.endEditBlock();
    target->setTextCursor(cursor);
    showCaretWithRowsCounted(target);
}

bool isWindowShortcut(const Operation &operation)
{
    static const int keys[] = {Qt::Key_X, Qt::Key_C, Qt::Key_V, Qt::Key_D, Qt::Key_A, Qt::Key_Q};
    if (!operation.control || operation.shift)
        return false;
    for (int key : keys) {
        if (operation.key == key)
            return true;
    }
    return false;
}

QString commandOfShortcut(int key)
{
    switch (key) {
    case Qt::Key_X: return QStringLiteral("cut");
    case Qt::Key_C: return QStringLiteral("copy");
    case Qt::Key_V: return QStringLiteral("paste");
    case Qt::Key_D: return QStringLiteral("delete");
    case Qt::Key_A: return QStringLiteral("selectall");
    default: return QStringLiteral("clear");
    }
}

QString clipboardText(const Operation &operation)
{
    QString text = TextSpec::make(operation.text);
    if (operation.option == QLatin1String("crlf"))
        text.replace(u'\n', QStringLiteral("\r\n"));
    else if (operation.option == QLatin1String("cr"))
        text.replace(u'\n', u'\r');
    return text;
}

// The first time the process shapes a character that its font has no glyph for in a run of
// some script, Qt searches that script's fallback fonts and measures it unlike every time
// after, so a line holding it wraps elsewhere in whichever of the two lays it out first (as
// one plain editor would beside another). Each such character is laid out once in a run of
// every script the texts have, before either of them sees it.
void layOutOnce(const QString &text, const QTextDocument *document)
{
    static QStringList scripts = {QString(), QStringLiteral("a")}; // none, and a character of each
    static QSet<char32_t> seen;
    static QStringList missing; // those seen that the font has no glyph for
    const QFont font = document->defaultFont();
    const QRawFont raw = QRawFont::fromFont(font);
    const auto layOut = [&](const QString &line) {
        QTextLayout layout(line, font);
        layout.setTextOption(document->defaultTextOption());
        layout.beginLayout();
        while (layout.createLine().isValid()) {
        }
        layout.endLayout();
    };
    for (const char32_t c : text.toUcs4()) {
        if (c < 0x80 || seen.contains(c))
            continue;
        seen.insert(c);
        const QString character = QString::fromUcs4(&c, 1);
        const QChar::Script script = QChar::script(c);
        const QChar::Category category = QChar::category(c);
        const bool setsScript = script > QChar::Script_Common && category != QChar::Mark_NonSpacing
            && category != QChar::Mark_SpacingCombining && category != QChar::Mark_Enclosing;
        const auto ofScript = [script](const QString &s) { return !s.isEmpty() && QChar::script(s.toUcs4().at(0)) == script; };
        if (setsScript && std::none_of(scripts.cbegin(), scripts.cend(), ofScript)) {
            scripts += character;
            for (const QString &each : std::as_const(missing))
                layOut(character + each);
        }
        if (!raw.supportsCharacter(c)) {
            missing += character;
            for (const QString &script : std::as_const(scripts))
                layOut(script + character);
        }
    }
}

void onQtMessage(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    static const QStringList harmless = {
        QStringLiteral("This plugin does not support propagateSizeHints()"),
        QStringLiteral("This plugin does not support raise()"),
        QStringLiteral("This plugin does not support grabbing the keyboard"),
    };
    if (type == QtDebugMsg || type == QtInfoMsg || harmless.contains(message)
        || message.startsWith(QLatin1String("QStandardPaths: ")))
        return;
    std::printf("DIVERGENCE warning: %s\n", qPrintable(message));
    std::fflush(stdout);
    std::_Exit(3);
}

}

namespace {
QStringList ignoredKinds;
}

QStringList ignoredByEnvironment()
{
    return QString::fromLocal8Bit(qgetenv("EDITOR_ORACLE_IGNORE")).split(u',', Qt::SkipEmptyParts);
}

void setIgnored(const QStringList &kinds)
{
    ignoredKinds = kinds;
}

bool ignored(const QString &what)
{
    return ignoredKinds.contains(what);
}

void installWarningHandler()
{
    qInstallMessageHandler(onQtMessage);
}

QMimeData *Oracle::createMimeDataFromSelection() const
{
    QString text = textCursor().selection().toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    auto *data = new QMimeData;
    data->setText(text);
    return data;
}

bool Oracle::showsCaretAt(const QRect &rect) const
{
    const QRect own = cursorRect();
    if (rect == own)
        return true;
    const QTextBlock top = firstVisibleBlock();
    const int row = verticalScrollBar()->value() - top.firstLineNumber();
    const qreal margin = top.blockNumber() == 0 && row == 0 ? document()->documentMargin() : 0;
    const bool atRowTop = row < top.layout()->lineCount() && -contentOffset().y() == top.layout()->lineAt(row).y() - margin;
    return !atRowTop && qAbs(rect.y() - own.y()) == 1 && rect.translated(0, own.y() - rect.y()) == own;
}

void Oracle::keyPressEvent(QKeyEvent *event)
{
    if (!event->matches(QKeySequence::InsertParagraphSeparator) && !event->matches(QKeySequence::InsertLineSeparator)) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.insertBlock();
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}

Session::Session(const Case &setup)
    : form(std::make_unique<TEditForm>())
    , plain(std::make_unique<Oracle>())
{
    setIgnored(setup.ignore);
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(tripleClickInterval);
    SourceEditor *editor = this->editor();
    // The window is never narrower than its tag strips; here it is, so that the
    // editor takes the case's width, which is where its rows wrap.
    QWidget *strips = form->findChild<QWidget *>(QStringLiteral("Strips"));
    strips->setSizePolicy(QSizePolicy::Ignored, strips->sizePolicy().verticalPolicy());
    form->resize(setup.size);
    const QString text = TextSpec::make(setup.text);
    layOutOnce(text, editor->document());
    editor->loadText(text);

    plain->setAttribute(Qt::WA_ShowWithoutActivating);
    plain->setFrameShape(editor->frameShape());
    plain->setLineWrapMode(editor->lineWrapMode());
    plain->setWordWrapMode(editor->wordWrapMode());
    plain->setVerticalScrollBarPolicy(editor->verticalScrollBarPolicy());
    plain->setHorizontalScrollBarPolicy(editor->horizontalScrollBarPolicy());
    plain->setTabChangesFocus(editor->tabChangesFocus());
    plain->setFont(editor->font());
    // The editor's document font, shaped as it is, and its options.
    plain->document()->setDefaultFont(editor->document()->defaultFont());
    plain->document()->setDefaultTextOption(editor->document()->defaultTextOption());
    plain->document()->setDocumentMargin(editor->document()->documentMargin());
    plain->setPlainText(text);
    // Qt counts a plain editor's scroll range anew only when its rows change in number, not
    // in height (a character from a taller fallback font typed into a line makes the rows of
    // its script item taller), and keeps the view within the range of the shorter rows until
    // the next count. The editor counts it whenever its rows change; so does the oracle.
    QAbstractTextDocumentLayout *plainLayout = plain->document()->documentLayout();
    QObject::connect(plainLayout, &QAbstractTextDocumentLayout::update, plain.get(),
                     [plainLayout] { emit plainLayout->documentSizeChanged(plainLayout->documentSize()); });

    // In the program the window's menus are merged into the frame's menu bar, where their
    // shortcuts work; the window alone keeps them in a hidden bar. Its edit commands are
    // given to the window itself, so that their keys reach them as they do in the frame.
    for (const char *name : {"Cut1", "Copy1", "Paste1", "Delete1", "SelectAll1", "Clear1"}) {
        if (QAction *action = form->findChild<QAction *>(QLatin1String(name)))
            form->addAction(action);
    }
    plain->show();
    form->show();
    form->activateWindow();
    if (!QTest::qWaitForWindowActive(form.get()))
        std::fprintf(stderr, "the window did not become active\n");
    editor->setFocus();
    settle();
    plain->resize(editor->size());
    settle();
}

Session::~Session() = default;

SourceEditor *Session::editor() const
{
    return form->editor();
}

qsizetype Session::textLength() const
{
    return plain->document()->characterCount() - 1;
}

void Session::waitOutTripleClick()
{
    if (sinceDoubleClick.isValid() && sinceDoubleClick.elapsed() < tripleClickInterval + 50)
        QTest::qWait(int(tripleClickInterval + 50 - sinceDoubleClick.elapsed()));
    sinceDoubleClick.invalidate();
}

QString Session::step(const Operation &operation, bool full)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    switch (operation.type) {
    case Operation::Type::Clip:
        layOutOnce(clipboardText(operation), plain->document());
        clipboard->setText(clipboardText(operation));
        return compare(full);
    case Operation::Type::ClipEmpty:
        clipboard->clear();
        return compare(full);
    case Operation::Type::Resize:
        form->resize(operation.to.x(), operation.to.y());
        settle();
        plain->resize(editor()->size());
        settle();
        return compare(true);
    default:
        break;
    }
    if (operation.presses())
        waitOutTripleClick();
    if (operation.type == Operation::Type::Drag && (startsDrag(editor(), operation, true) || startsDrag(plain.get(), operation, false)))
        return compare(full); // a drag of the selection would start drag and drop, which waits for a real pointer

    if (operation.type == Operation::Type::Type)
        layOutOnce(operation.literal, plain->document());
    else if (operation.type == Operation::Type::Insert || operation.type == Operation::Type::Append)
        layOutOnce(TextSpec::make(operation.text), plain->document());

    // The clipboard is one for both: each sees it as it was before the step.
    const QMimeData *before = clipboard->mimeData();
    const bool hadText = before && before->hasText();
    const QString beforeText = clipboard->text();
    apply(editor(), operation, true);
    settle();
    const QString editorClipboard = clipboard->text();
    if (editorClipboard != beforeText) {
        if (hadText)
            clipboard->setText(beforeText);
        else
            clipboard->clear();
    }
    if (operation.type == Operation::Type::TripleClick) {
        // Qt shows the end of a line a third click selects; the editor knowingly keeps
        // the view where the user clicked, which in a long line is far from its end.
        // The oracle's view is held there too, to the part of a pixel Qt keeps of earlier
        // scrolls (brought back by its value, it could end a pixel off): Qt scrolls no
        // further than the scroll bar's end, here the row shown.
        QScrollBar *bar = plain->verticalScrollBar();
        const int shown = bar->value();
        const int maximum = bar->maximum();
        bar->setMaximum(shown);
        apply(plain.get(), operation, false);
        bar->setMaximum(maximum);
    } else {
        apply(plain.get(), operation, false);
    }
    settle();
    const QString oracleClipboard = clipboard->text();
    if (operation.type == Operation::Type::DoubleClick)
        sinceDoubleClick.start();
    if (editorClipboard != oracleClipboard && !ignored(QStringLiteral("clipboard")))
        return QStringLiteral("clipboard: editor %1 chars %2, oracle %3 chars %4")
            .arg(editorClipboard.size()).arg(shown(editorClipboard, 0)).arg(oracleClipboard.size()).arg(shown(oracleClipboard, 0));
    return compare(full || operation.presses() || operation.type == Operation::Type::Wheel);
}

void Session::apply(QPlainTextEdit *target, const Operation &operation, bool isEditor)
{
    switch (operation.type) {
    case Operation::Type::Key:
        pressKey(target, operation, isEditor);
        break;
    case Operation::Type::Type: {
        const QString &text = operation.literal;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            const QString character = text.mid(i, length);
            i += length - 1;
            const char16_t c = character.at(0).unicode();
            Qt::Key key = Qt::Key_unknown;
            if (c < 0x80 && c > 0x20)
                key = QTest::asciiToKey(char(c));
            else if (c == u' ')
                key = Qt::Key_Space;
            else if (c == u'\t')
                key = Qt::Key_Tab;
            QTest::sendKeyEvent(QTest::Click, target, key, character, Qt::NoModifier);
        }
        break;
    }
    case Operation::Type::Insert: {
        const QString text = TextSpec::make(operation.text);
        if (isEditor) {
            form->insertAsPaste(text);
            break;
        }
        insertAsStep(target, text);
        break;
    }
    case Operation::Type::Append: {
        const QString line = TextSpec::make(operation.text);
        if (isEditor) {
            form->AppendLine(line);
            break;
        }
        // A new last line wherever the caret is, one undo step of its own, so that what was there stays
        // within reach (the window knowingly differs here from an editor that cannot undo it).
        const QString text = target->document()->toRawText();
        const bool freshLine = text.isEmpty() || text.endsWith(QChar::ParagraphSeparator);
        QTextCursor cursor(target->document());
        cursor.movePosition(QTextCursor::End);
        cursor.beginEditBlock();
        cursor.insertText(freshLine ? line + u'\n' : u'\n' + line);
        cursor.endEditBlock();
        target->setTextCursor(cursor);
        break;
    }
    case Operation::Type::Menu:
        runCommand(target, operation.option, isEditor);
        break;
    case Operation::Type::Caret: {
        const qsizetype length = textLength();
        const qsizetype position = qBound<qsizetype>(0, operation.position, length);
        const qsizetype anchor = qBound<qsizetype>(0, operation.anchor, length);
        if (isEditor) {
            editor()->selectCharacter(anchor, int(position - anchor));
            break;
        }
        QTextCursor cursor(target->document());
        cursor.setPosition(int(anchor));
        cursor.setPosition(int(position), QTextCursor::KeepAnchor);
        target->setTextCursor(cursor);
        break;
    }
    case Operation::Type::Wheel: {
        const QPoint at(target->viewport()->width() / 2, target->viewport()->height() / 2);
        QWheelEvent wheel(at, target->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120 * operation.from.y()),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target->viewport(), &wheel);
        break;
    }
    default:
        press(target, operation, isEditor);
        break;
    }
}

void Session::pressKey(QPlainTextEdit *target, const Operation &operation, bool isEditor)
{
    if (isWindowShortcut(operation) && !isEditor) {
        // The window's shortcut runs its command; the oracle runs the same one its own way.
        runCommand(target, commandOfShortcut(operation.key), false);
        // Ctrl+X, Ctrl+C and Ctrl+V are Qt's own keys in an editor, which shows the caret after them
        // (the oracle's commands alone did not), as after any key but Ctrl+A.
        if (operation.key == Qt::Key_X || operation.key == Qt::Key_C || operation.key == Qt::Key_V)
            target->ensureCursorVisible();
        return;
    }
    if (operation.key == Qt::Key_Insert && operation.shift && !operation.control && !isEditor) {
        runCommand(target, QStringLiteral("paste"), false); // Qt's paste: see runCommand
        showCaretWithRowsCounted(target);
        return;
    }
    Qt::KeyboardModifiers modifiers;
    if (operation.control)
        modifiers |= Qt::ControlModifier;
    if (operation.shift)
        modifiers |= Qt::ShiftModifier;
    QTest::keyClick(target, Qt::Key(operation.key), modifiers);
}

void Session::runCommand(QPlainTextEdit *target, const QString &command, bool isEditor)
{
    if (isEditor) {
        static const QList<std::pair<QString, QString>> actions = {
            {QStringLiteral("cut"), QStringLiteral("Cut1")},       {QStringLiteral("copy"), QStringLiteral("Copy1")},
            {QStringLiteral("paste"), QStringLiteral("Paste1")},   {QStringLiteral("delete"), QStringLiteral("Delete1")},
            {QStringLiteral("selectall"), QStringLiteral("SelectAll1")}, {QStringLiteral("clear"), QStringLiteral("Clear1")},
            {QStringLiteral("undo"), QStringLiteral("Undo1")},     {QStringLiteral("redo"), QStringLiteral("Redo1")},
        };
        for (const auto &[name, action] : actions) {
            if (name == command) {
                QAction *item = form->findChild<QAction *>(action);
                if (!item) {
                    std::printf("DIVERGENCE setup: the window has no %s\n", qPrintable(action));
                    std::exit(3);
                }
                item->trigger();
            }
        }
        return;
    }
    // The same commands on a plain editor.
    if (command == QLatin1String("cut")) {
        // Qt's cut() leaves the view where it was, but its Ctrl+X shows the caret, as its
        // Delete does and as setTextCursor() does after the oracle's other removals: here the
        // oracle was wrong, and the window's Cut shows the caret as its key does.
        target->cut();
        target->ensureCursorVisible();
    } else if (command == QLatin1String("copy")) {
        target->copy();
    } else if (command == QLatin1String("paste")) {
        // Qt's own paste lets the typing after it join its undo step, so that one
        // Ctrl+Z takes back the paste and the typing. This editor knowingly keeps a
        // paste one step of its own, as its insertion is (both are one operation in
        // the window): the oracle pastes as it inserts.
        const QString text = QGuiApplication::clipboard()->text();
        if (!text.isEmpty())
            insertAsStep(target, text);
    } else if (command == QLatin1String("selectall")) {
        target->selectAll();
    } else if (command == QLatin1String("undo")) {
        // The window's Undo and Redo are disabled where there is nothing to take back or
        // bring back; Qt's would still show the caret.
        if (target->document()->isUndoAvailable())
            target->undo();
    } else if (command == QLatin1String("redo")) {
        if (target->document()->isRedoAvailable())
            target->redo();
    } else {
        if (command == QLatin1String("clear"))
            target->selectAll();
        QTextCursor cursor = target->textCursor();
        if (cursor.hasSelection()) {
            cursor.removeSelectedText();
            target->setTextCursor(cursor);
        }
    }
}

bool Session::startsDrag(QPlainTextEdit *target, const Operation &operation, bool isEditor) const
{
    const QTextCursor selection = target->textCursor();
    if (!selection.hasSelection())
        return false;
    const int at = target->cursorForPosition(operation.from).position();
    Q_UNUSED(isEditor);
    // A margin, since the editor places a press on a row of pieces its own way.
    return at >= selection.selectionStart() - 2 && at <= selection.selectionEnd() + 2;
}

void Session::press(QPlainTextEdit *target, const Operation &operation, bool isEditor)
{
    Q_UNUSED(isEditor);
    QWidget *viewport = target->viewport();
    switch (operation.type) {
    case Operation::Type::Click:
        QTest::mouseClick(viewport, Qt::LeftButton, operation.shift ? Qt::ShiftModifier : Qt::NoModifier, operation.from);
        break;
    case Operation::Type::DoubleClick:
        QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, operation.from);
        break;
    case Operation::Type::TripleClick:
        QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, operation.from);
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, operation.from);
        break;
    case Operation::Type::DoubleThenClick:
        QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, operation.from);
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, operation.to);
        break;
    case Operation::Type::Drag: {
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, operation.from);
        QTest::mouseMove(viewport, (operation.from + operation.to) / 2);
        QTest::mouseMove(viewport, operation.to);
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, operation.to);
        break;
    }
    default:
        break;
    }
}

QString Session::compare(bool full) const
{
    const SourceEditor &editor = *this->editor();
    const QString editorText = editor.rawText();
    const QString oracleText = plain->document()->toRawText();
    if (editorText != oracleText && !ignored(QStringLiteral("text")))
        return QStringLiteral("text: ") + textDifference(editorText, oracleText);
    if (full) {
        // What a save reads, in parts too short for any piece: the text, from storage the edits put out of order.
        QString inParts;
        LinePieces::textInParts(*editor.document(), [&inParts](QStringView part) {
            inParts += part;
            return true;
        }, 5);
        if (inParts != editorText)
            return QStringLiteral("text in parts: ") + textDifference(inParts, editorText);
    }
    const QTextCursor editorCursor = editor.textCursor();
    const QTextCursor oracleCursor = plain->textCursor();
    const qsizetype caret = EditorProbe::textPosition(editor, editorCursor.position());
    const qsizetype anchor = EditorProbe::textPosition(editor, editorCursor.anchor());
    if ((caret != oracleCursor.position() || anchor != oracleCursor.anchor()) && !ignored(QStringLiteral("caret")))
        return QStringLiteral("caret: editor %1 (anchor %2), oracle %3 (anchor %4), at %5")
            .arg(caret).arg(anchor).arg(oracleCursor.position()).arg(oracleCursor.anchor()).arg(shown(oracleText, oracleCursor.position()));
    const SourceEditor::Place place = editor.placeOf(caret);
    const int line = oracleCursor.blockNumber() + 1;
    const int column = oracleCursor.positionInBlock() + 1;
    if ((place.line != line || place.column != column) && !ignored(QStringLiteral("place")))
        return QStringLiteral("place: editor line %1 column %2, oracle line %3 column %4")
            .arg(place.line).arg(place.column).arg(line).arg(column);
    const QTextDocument &editorDocument = *editor.document();
    const QTextDocument &oracleDocument = *plain->document();
    if (editorDocument.isUndoAvailable() != oracleDocument.isUndoAvailable() && !ignored(QStringLiteral("undo")))
        return QStringLiteral("undo: editor %1, oracle %2").arg(editorDocument.isUndoAvailable()).arg(oracleDocument.isUndoAvailable());
    if (editorDocument.isRedoAvailable() != oracleDocument.isRedoAvailable() && !ignored(QStringLiteral("redo")))
        return QStringLiteral("redo: editor %1, oracle %2").arg(editorDocument.isRedoAvailable()).arg(oracleDocument.isRedoAvailable());
    if (editorDocument.isModified() != oracleDocument.isModified() && !ignored(QStringLiteral("modified")))
        return QStringLiteral("modified: editor %1, oracle %2").arg(editorDocument.isModified()).arg(oracleDocument.isModified());
    if (!full)
        return {};
    const QList<qsizetype> editorRows = EditorProbe::rowStarts(editor);
    const QList<qsizetype> oracleRows = oracleRowStarts(*plain);
    if (editorRows != oracleRows && !ignored(QStringLiteral("rows")))
        return QStringLiteral("rows: ") + listDifference(editorRows, oracleRows);
    // The probe laid out every piece, which the editor counts in its scroll bar once control
    // returns, as after painting them; the plain layout tells of each block at once.
    settle();
    const QScrollBar *editorBar = editor.verticalScrollBar();
    const QScrollBar *oracleBar = plain->verticalScrollBar();
    if ((editorBar->value() != oracleBar->value() || editorBar->maximum() != oracleBar->maximum()) && !ignored(QStringLiteral("scroll")))
        return QStringLiteral("scroll: editor %1 of %2, oracle %3 of %4")
            .arg(editorBar->value()).arg(editorBar->maximum()).arg(oracleBar->value()).arg(oracleBar->maximum());
    if (!plain->showsCaretAt(editor.cursorRect()) && !ignored(QStringLiteral("caretrect")))
        return QStringLiteral("caretrect: editor %1, oracle %2").arg(rect(editor.cursorRect()), rect(plain->cursorRect()));
    return {};
}
