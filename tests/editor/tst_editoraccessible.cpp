#include "documentbuilder.h"
#include "sourceeditor.h"
#include "testsupport.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <memory>

using namespace Qt::Literals::StringLiterals;

// What screen readers get from the editor: a line held in pieces must read as
// the same line held in one block, and an ordinary text as Qt reads it.
class EditorAccessibleTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void piecesReadAsOneLine_data();
    void piecesReadAsOneLine();
    void ordinaryTextReadsAsQtReadsIt_data();
    void ordinaryTextReadsAsQtReadsIt();
    void editsAtAPieceBoundary_data();
    void editsAtAPieceBoundary();
    void scrollsToASubstringInALaterPiece();
    void changesAreToldInTextPositions_data();
    void changesAreToldInTextPositions();

private:
    // The lines before, a line that wraps to several rows, and a line after, in ordinary blocks.
    void show(const QString &before);
    // The same text with the long line cut into pieces at these of its positions.
    void showInPieces(const QString &before, const QList<int> &cuts);
    QList<int> rowStarts(int lineStart) const;
    // Where the tests cut the long line: at each row the ordinary layout wraps
    // it to after the first, so that the rows stay the same; or the second
    // cut two characters later, inside a word.
    bool cutAtRows(const QString &before, bool insideAWord);
    int offsetOf(const QString &where, int delta) const;
    QAccessibleTextInterface *textOf(QWidget *widget) const;
    QAccessibleTextInterface *text() const { return textOf(editor.get()); }
    // Everything the interface says at an offset, one answer a line; rows and geometry only where the rows are the same.
    void collect(QWidget *widget, int offset, bool sameRows, QStringList &answers) const;

    std::unique_ptr<SourceEditor> editor;
    int lineStart = 0;
    QList<int> cuts;
};

namespace {

// Sentences, and tags that run over several rows with no end of a sentence.
const QString sentences = u"Беларусь край лясоў і азёр. Ці бачыў ты Нясвіж? <p class=\"tekst\">Навіны</p> "
                          u"<a href=\"/naviny/1.html\">Навіны дня</a> <b>Мінск</b> <i>Нясвіж</i> <u>Гродна</u> "_s;
const QString longLine = sentences.repeated(5);
const QString lastLine = u"апошні радок"_s;
const QString firstLine = u"Першы радок."_s;

QString textAfter(const QString &before)
{
    return before + u'\n' + longLine + u'\n' + lastLine;
}

QString rectInView(const QRect &rect, const QWidget *viewport)
{
    return u"%1,%2 %3x%4"_s.arg(viewport->mapFromGlobal(rect.topLeft()).x())
        .arg(viewport->mapFromGlobal(rect.topLeft()).y())
        .arg(rect.width())
        .arg(rect.height());
}

}

namespace {

// What screen readers were told of the widget watched, one event a line.
QObject *watched = nullptr;
QStringList told;

void noteTextEvent(QAccessibleEvent *event)
{
    if (!watched || event->object() != watched)
        return;
    switch (event->type()) {
    case QAccessible::TextCaretMoved:
        told << u"caret %1"_s.arg(static_cast<QAccessibleTextCursorEvent *>(event)->cursorPosition());
        break;
    case QAccessible::TextSelectionChanged: {
        const auto *selection = static_cast<QAccessibleTextSelectionEvent *>(event);
        told << u"selection %1-%2"_s.arg(selection->selectionStart()).arg(selection->selectionEnd());
        break;
    }
    case QAccessible::TextInserted: {
        const auto *insertion = static_cast<QAccessibleTextInsertEvent *>(event);
        told << u"insert %1 \"%2\""_s.arg(insertion->changePosition()).arg(insertion->textInserted());
        break;
    }
    case QAccessible::TextRemoved: {
        const auto *removal = static_cast<QAccessibleTextRemoveEvent *>(event);
        told << u"remove %1 %2"_s.arg(removal->changePosition()).arg(removal->textRemoved().size());
        break;
    }
    case QAccessible::TextUpdated: {
        const auto *update = static_cast<QAccessibleTextUpdateEvent *>(event);
        told << u"update %1 %2 \"%3\""_s.arg(update->changePosition())
                    .arg(update->textRemoved().size())
                    .arg(update->textInserted());
        break;
    }
    default:
        break;
    }
}

void setAccessibilityActive(bool active)
{
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(active);
}

}

void EditorAccessibleTest::initTestCase()
{
    // Before the first editor: it passes what it has put in text positions on to this handler.
    QAccessible::installUpdateHandler(noteTextEvent);
}

void EditorAccessibleTest::init()
{
    failOnQtWarnings();
    editor = std::make_unique<SourceEditor>();
    // Tall enough for the whole text of most tests: pieces scroll by other steps than a block's rows.
    editor->resize(320, 480);
    editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
}

void EditorAccessibleTest::cleanup()
{
    editor.reset();
    cuts.clear();
}

void EditorAccessibleTest::show(const QString &before)
{
    showInPieces(before, {});
}

void EditorAccessibleTest::showInPieces(const QString &before, const QList<int> &at)
{
    lineStart = int(before.size()) + 1;
    std::unique_ptr<QTextDocument> document = editor->newDocument();
    fillDocument(*document, textAfter(before));
    QTextCursor cursor(document.get());
    // From the end, so that the positions still to come stay where they were.
    for (auto cut = at.crbegin(); cut != at.crend(); ++cut) {
        cursor.setPosition(lineStart + *cut);
        QTextBlockFormat afterSeam = cursor.blockFormat();
        afterSeam.setProperty(QTextFormat::UserProperty, true);
        cursor.insertBlock(afterSeam);
    }
    editor->adoptDocument(std::move(document));
    QTRY_VERIFY(!rowStarts(lineStart).isEmpty());
    // Pieces are laid out when painted, and the scroll bar follows.
    editor->viewport()->repaint();
    QCoreApplication::processEvents();
}

QList<int> EditorAccessibleTest::rowStarts(int start) const
{
    const QTextBlock block = editor->document()->findBlock(start);
    editor->document()->documentLayout()->blockBoundingRect(block);
    QList<int> starts;
    for (int row = 0; row < block.layout()->lineCount(); ++row)
        starts.append(block.layout()->lineAt(row).textStart());
    return starts;
}

bool EditorAccessibleTest::cutAtRows(const QString &before, bool insideAWord)
{
    show(before);
    const QList<int> rows = rowStarts(lineStart);
    if (rows.size() < 8)
        return false;
    cuts = rows.mid(1);
    if (insideAWord)
        cuts[1] += 2;
    // The second cut falls inside a word, or where a row begins after a space.
    const QChar before1 = longLine.at(cuts.at(1) - 1);
    return insideAWord ? before1.isLetter() && longLine.at(cuts.at(1)).isLetter() : before1.isSpace();
}

int EditorAccessibleTest::offsetOf(const QString &where, int delta) const
{
    const std::map<QString, int> anchors = {
        {u"line start"_s, lineStart},
        {u"cut"_s, lineStart + cuts.at(1)},
        {u"last cut"_s, lineStart + cuts.last()},
        {u"line end"_s, lineStart + int(longLine.size())},
        {u"text end"_s, lineStart + int(longLine.size() + 1 + lastLine.size())},
    };
    return anchors.at(where) + delta;
}

QAccessibleTextInterface *EditorAccessibleTest::textOf(QWidget *widget) const
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->textInterface() : nullptr;
}

void EditorAccessibleTest::collect(QWidget *widget, int offset, bool sameRows, QStringList &answers) const
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    QAccessibleTextInterface *text = textOf(widget);
    QVERIFY(text);
    QCOMPARE(accessible->role(), QAccessible::EditableText);
    answers << u"value "_s + accessible->text(QAccessible::Value) << u"count %1"_s.arg(text->characterCount());
    const int count = text->characterCount();

    text->setCursorPosition(offset);
    QCOMPARE(text->cursorPosition(), offset);
    const int from = qMax(0, offset - 2);
    const int to = qMin(count, offset + 2);
    text->setSelection(0, from, to);
    int start = -1;
    int end = -1;
    text->selection(0, &start, &end);
    answers << u"selection %1 %2 %3 \"%4\""_s.arg(text->selectionCount()).arg(start).arg(end).arg(text->text(start, end));

    const QString attributes = text->attributes(offset, &start, &end);
    answers << u"attributes %1 %2 %3"_s.arg(start).arg(end).arg(attributes);

    QList<QAccessible::TextBoundaryType> types = {QAccessible::CharBoundary, QAccessible::WordBoundary,
                                                  QAccessible::SentenceBoundary, QAccessible::ParagraphBoundary};
    if (sameRows)
        types.append(QAccessible::LineBoundary);
    for (QAccessible::TextBoundaryType type : types) {
        const QString at = text->textAtOffset(offset, type, &start, &end);
        answers << u"%1 at %2 %3 \"%4\""_s.arg(type).arg(start).arg(end).arg(at);
        // Qt warns before the start of the text.
        if (start > 0) {
            const QString before = text->textBeforeOffset(offset, type, &start, &end);
            answers << u"%1 before %2 %3 \"%4\""_s.arg(type).arg(start).arg(end).arg(before);
        }
        const QString after = text->textAfterOffset(offset, type, &start, &end);
        answers << u"%1 after %2 %3 \"%4\""_s.arg(type).arg(start).arg(end).arg(after);
    }

    if (!sameRows)
        return;
    // The whole text in view: the same rows are then in the same places.
    auto *edit = static_cast<QPlainTextEdit *>(widget);
    QCOMPARE(edit->verticalScrollBar()->maximum(), 0);
    const QRect rect = text->characterRect(offset);
    answers << u"rect "_s + rectInView(rect, edit->viewport());
    // The left and the right half of the character are both the character.
    if (offset < count && rect.width() > 1) {
        QCOMPARE(text->offsetAtPoint(rect.center()), offset);
        QCOMPARE(text->offsetAtPoint(QPoint(rect.right(), rect.center().y())), offset);
    }
}

void EditorAccessibleTest::piecesReadAsOneLine_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("delta");
    QTest::addColumn<bool>("insideAWord");

    QTest::newRow("inside the first piece") << u"line start"_s << 5 << false;
    QTest::newRow("last character of a piece") << u"cut"_s << -1 << false;
    QTest::newRow("first character of a piece") << u"cut"_s << 0 << false;
    QTest::newRow("first character of the last piece") << u"last cut"_s << 0 << false;
    QTest::newRow("end of the long line") << u"line end"_s << 0 << false;
    QTest::newRow("line after") << u"line end"_s << 4 << false;
    QTest::newRow("end of the text") << u"text end"_s << 0 << false;
    QTest::newRow("word cut in two, its first half") << u"cut"_s << -1 << true;
    QTest::newRow("word cut in two, its second half") << u"cut"_s << 1 << true;
}

void EditorAccessibleTest::piecesReadAsOneLine()
{
    QFETCH(QString, where);
    QFETCH(int, delta);
    QFETCH(bool, insideAWord);
    QVERIFY(cutAtRows(firstLine, insideAWord));
    const int offset = offsetOf(where, delta);

    QStringList ordinary;
    collect(editor.get(), offset, !insideAWord, ordinary);
    showInPieces(firstLine, cuts);
    QCOMPARE(editor->document()->blockCount(), 3 + cuts.size());
    QStringList pieces;
    collect(editor.get(), offset, !insideAWord, pieces);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(pieces, ordinary);
}

void EditorAccessibleTest::ordinaryTextReadsAsQtReadsIt_data()
{
    piecesReadAsOneLine_data();
}

void EditorAccessibleTest::ordinaryTextReadsAsQtReadsIt()
{
    QFETCH(QString, where);
    QFETCH(int, delta);
    QVERIFY(cutAtRows(firstLine, false));
    const int offset = offsetOf(where, delta);
    QStringList ours;
    collect(editor.get(), offset, false, ours);

    QPlainTextEdit plain;
    plain.setPlainText(textAfter(firstLine));
    QStringList qts;
    collect(&plain, offset, false, qts);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(ours, qts);
}

void EditorAccessibleTest::editsAtAPieceBoundary_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("inserted");

    QTest::newRow("insert at a cut") << u"insert"_s << 0 << 0 << u"<br>"_s;
    QTest::newRow("line break inside a later piece") << u"insert"_s << 3 << 0 << u"\n"_s;
    QTest::newRow("delete across a cut") << u"delete"_s << -2 << 4 << QString();
    QTest::newRow("replace across a cut") << u"replace"_s << -2 << 4 << u"xy"_s;
    QTest::newRow("replace by lines inside a later piece") << u"replace"_s << 2 << 3 << u"a\nb\r\nc"_s;
}

void EditorAccessibleTest::editsAtAPieceBoundary()
{
    QFETCH(QString, operation);
    QFETCH(int, delta);
    QFETCH(int, length);
    QFETCH(QString, inserted);
    QVERIFY(cutAtRows(firstLine, false));
    showInPieces(firstLine, cuts);
    const int offset = offsetOf(u"cut"_s, delta);

    auto *editable = QAccessible::queryAccessibleInterface(editor.get())->editableTextInterface();
    QVERIFY(editable);
    if (operation == u"insert")
        editable->insertText(offset, inserted);
    else if (operation == u"delete")
        editable->deleteText(offset, offset + length);
    else
        editable->replaceText(offset, offset + length, inserted);

    // CR LF is one line break.
    const QString lines = QString(inserted).replace(u"\r\n"_s, u"\n"_s);
    const QString expected = textAfter(firstLine).replace(offset, length, lines);
    QCOMPARE(QAccessible::queryAccessibleInterface(editor.get())->text(QAccessible::Value), expected);
    QCOMPARE(text()->characterCount(), expected.size());
    QCOMPARE(text()->text(offset - 3, offset + int(lines.size()) + 3), expected.mid(offset - 3, lines.size() + 6));
}

void EditorAccessibleTest::scrollsToASubstringInALaterPiece()
{
    const QString before = QStringList(60, u"радок"_s).join(u'\n');
    QVERIFY(cutAtRows(before, false));
    showInPieces(before, cuts);
    const int offset = offsetOf(u"last cut"_s, 2);
    const QRect view(editor->viewport()->mapToGlobal(QPoint(0, 0)), editor->viewport()->size());
    QVERIFY(!view.contains(text()->characterRect(offset)));

    text()->scrollToSubstring(offset, offset + 3);
    const QRect rect = text()->characterRect(offset);
    QVERIFY(view.contains(rect));
    QCOMPARE(text()->offsetAtPoint(rect.center()), offset);
}

void EditorAccessibleTest::changesAreToldInTextPositions_data()
{
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("keys");

    QTest::newRow("typing right after a cut") << 0 << 0 << u"ab"_s;
    QTest::newRow("typing in a later piece") << 3 << 0 << u"ы"_s;
    QTest::newRow("backspace at a cut") << 0 << 0 << u"backspace"_s;
    QTest::newRow("delete at the end of a piece") << -1 << 0 << u"delete"_s;
    QTest::newRow("a selection across a cut typed over") << -2 << 5 << u"x"_s;
    QTest::newRow("a selection across a cut deleted") << -3 << 6 << u"delete"_s;
    QTest::newRow("moving over a cut") << -1 << 0 << u"right"_s;
    QTest::newRow("selecting over a cut") << -1 << 0 << u"shift right"_s;
    QTest::newRow("enter inside a later piece") << 2 << 0 << u"enter"_s;
}

// The events Qt sends as the text changes, the caret moves and the selection
// grows: the same for a line in pieces as for the line in a plain editor.
void EditorAccessibleTest::changesAreToldInTextPositions()
{
    QFETCH(int, delta);
    QFETCH(int, length);
    QFETCH(QString, keys);
    QVERIFY(cutAtRows(firstLine, true));
    showInPieces(firstLine, cuts);
    const int offset = offsetOf(u"cut"_s, delta);
    QPlainTextEdit oracle;
    oracle.setFont(editor->font());
    oracle.setPlainText(textAfter(firstLine));
    oracle.resize(editor->size());
    oracle.show();
    QVERIFY(QTest::qWaitForWindowExposed(&oracle));

    setAccessibilityActive(true);
    const auto inactive = qScopeGuard([] {
        setAccessibilityActive(false);
        watched = nullptr;
    });
    const auto tell = [&](QWidget *widget) {
        QAccessibleTextInterface *text = textOf(widget);
        QVERIFY(text);
        text->setSelection(0, offset, offset + length);
        if (length == 0)
            text->setCursorPosition(offset);
        widget->setFocus();
        told.clear();
        watched = widget;
        if (keys == u"backspace")
            QTest::keyClick(widget, Qt::Key_Backspace);
        else if (keys == u"delete")
            QTest::keyClick(widget, Qt::Key_Delete);
        else if (keys == u"right")
            QTest::keyClick(widget, Qt::Key_Right);
        else if (keys == u"shift right")
            QTest::keyClick(widget, Qt::Key_Right, Qt::ShiftModifier);
        else if (keys == u"enter")
            QTest::keyClick(widget, Qt::Key_Return);
        for (const QChar letter : keys.size() == 1 || keys == u"ab" ? keys : QString()) {
            QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, letter);
            QCoreApplication::sendEvent(widget, &typed);
        }
        QCoreApplication::processEvents();
        watched = nullptr;
    };
    tell(&oracle);
    const QStringList expected = told;
    QString mirror = textAfter(firstLine).replace(u'\n', QChar::ParagraphSeparator);
    tell(editor.get());
    QVERIFY(!expected.isEmpty());
    // A screen reader that keeps a copy of the text by the changes told ends
    // with the text, and hears of the caret and the selection as from Qt's editor.
    QStringList moves;
    for (const QString &event : std::as_const(told)) {
        static const QRegularExpression change(uR"re(^(insert|remove|update) (\d+)(?: (\d+))?(?: "(.*)")?$)re"_s,
                                               QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch match = change.match(event);
        if (!match.hasMatch()) {
            moves << event;
            continue;
        }
        const int position = match.captured(2).toInt();
        QVERIFY2(position >= 0 && position <= mirror.size(), qPrintable(event));
        mirror.replace(position, match.captured(1) == u"insert" ? 0 : match.captured(3).toInt(), match.captured(4));
    }
    QCOMPARE(mirror, oracle.toPlainText().replace(u'\n', QChar::ParagraphSeparator));
    // Qt tells of a caret that did not move where a seam under it did: only where it ends counts.
    const QStringList oracleMoves = expected.filter(QRegularExpression(u"^(caret|selection)"_s));
    const QString unmoved = u"caret %1"_s.arg(textOf(&oracle)->cursorPosition());
    QCOMPARE(moves.isEmpty() ? unmoved : moves.last(), oracleMoves.isEmpty() ? unmoved : oracleMoves.last());
    QCOMPARE(text()->text(0, text()->characterCount()), oracle.toPlainText());
}

QTEST_MAIN(EditorAccessibleTest)
#include "tst_editoraccessible.moc"
