/*
 * Runs the same editing operations on a line a little shorter and a little longer than
 * LongLineLayout::longBlock and asks for the same result from both. editing_data() makes two rows
 * of each operation; editing() loads the line, waits until it is wrapped, and looks the operation
 * up by name in a map of functions. The chosen function both carries the operation out on the
 * editor and returns the Outcome it must have, so it has to be called before the editor's text and
 * caret are read for the comparison.
 */
#include "longlinelayout.h"
#include "mdiedit.h"
#include "sourceeditor.h"
#include "testhelpers.h"
#include "testsupport.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

#include <functional>

using namespace Qt::Literals::StringLiterals;

// The editing operations on a line just below and just above the length from
// which the editor treats a line as long: each must give the same result.
class LongLinesTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first window is made, so that settings go to a temporary folder from
    // the start. That folder lasts for the whole run, while the one in dir is new for each row.
    void initTestCase();
    void init();
    void cleanup();

    void editing_data();
    void editing();

private:
    SourceEditor *editor() const { return form->editor(); }
    // The loaded text is a single line, so the first block is the line under test, also after a
    // second line is appended. The layout is asked for anew at each call and not kept across
    // edits.
    QTextLayout *layout() const { return editor()->document()->firstBlock().layout(); }
    void placeCaret(int position);
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(editor(), Qt::Key(key), modifiers); }

    QTemporaryDir settings;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TEditForm> form;
};

namespace {

// Words of a minified page, so that the line wraps at word boundaries; the
// shorter line is the start of the longer one.
QString lineOf(int length)
{
    const QString words = u"<p class=\"tekst\">Беларусь край лясоў і азёр</p><a href=\"/naviny/1.html\">Навіны</a> "_s;
    QString line;
    // Adds whole copies until the line is long enough; truncate then cuts it to the exact length,
    // which may fall inside a word or a tag.
    while (line.size() < length)
        line += words;
    line.truncate(length);
    return line;
}

// What an operation did: the text (LF for each break), the caret, and what it left on the clipboard or selected.
struct Outcome
{
    QString text;
    int caret;
    // The clipboard's text for the copy and the cut. For the others it is empty when the
    // operation's own check held, or tells what went wrong, so that a failed comparison shows it.
    QString extra;
};

}

void LongLinesTest::initTestCase()
{
    QVERIFY(settings.isValid());
    keepQtSettingsIn(settings.path());
}

void LongLinesTest::init()
{
    QVERIFY(freshWindow(dir, form));
    editor()->setFocus();
}

void LongLinesTest::cleanup()
{
    form.reset();
    dir.reset();
}

void LongLinesTest::placeCaret(int position)
{
    // A new cursor has no selection, so setting it also drops the one the editor had.
    QTextCursor cursor(editor()->document());
    cursor.setPosition(position);
    editor()->setTextCursor(cursor);
}

void LongLinesTest::editing_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("length");

    const QStringList operations = {u"type at the end"_s,        u"undo the typing"_s,     u"backspace in the middle"_s,
                                    u"delete at the start"_s,    u"insertion undone"_s,    u"select all and copy"_s,
                                    u"append a line"_s,          u"cut a middle part"_s,   u"End then Home"_s,
                                    u"Shift+End from the start"_s, u"Down from the start"_s, u"a word that needs a new row"_s};
    for (const QString &operation : operations) {
        // The operation with the new word adds 121 characters: it takes this line from longBlock -
        // 96 to longBlock + 25, so the line becomes long while it is edited. The other line starts
        // 904 above the limit and stays above it in every operation.
        QTest::addRow("%s, below", qPrintable(operation)) << operation << LongLineLayout::longBlock - 96;
        QTest::addRow("%s, above", qPrintable(operation)) << operation << LongLineLayout::longBlock + 904;
    }
}

void LongLinesTest::editing()
{
    QFETCH(QString, operation);
    QFETCH(int, length);
    const QString line = lineOf(length);
    editor()->loadText(line);
    QTRY_VERIFY(layout()->lineCount() > 2); // shown, and wrapped
    // The editor counts the rows of the line it was given, for its scroll bar.
    QCOMPARE(editor()->document()->documentLayout()->documentSize().height(), qreal(layout()->lineCount()));
    const int middle = length / 2;

    // Each operation, and what it must give on a line of any length.
    const std::map<QString, std::function<Outcome()>> cases = {
        {u"type at the end"_s, [&] {
             placeCaret(length);
             typeText(editor(), u"xy"_s);
             return Outcome{line + u"xy"_s, length + 2, {}};
         }},
        {u"undo the typing"_s, [&] {
             // One Ctrl+Z has to take back both letters and leave the document unmodified, as it
             // was after loading.
             placeCaret(length);
             typeText(editor(), u"xy"_s);
             key(Qt::Key_Z, Qt::ControlModifier);
             return Outcome{line, length, editor()->document()->isModified() ? u"modified"_s : QString()};
         }},
        {u"backspace in the middle"_s, [&] {
             placeCaret(middle);
             key(Qt::Key_Backspace);
             return Outcome{line.left(middle - 1) + line.mid(middle), middle - 1, {}};
         }},
        {u"delete at the start"_s, [&] {
             placeCaret(0);
             key(Qt::Key_Delete);
             return Outcome{line.mid(1), 0, {}};
         }},
        {u"insertion undone"_s, [&] {
             placeCaret(middle);
             form->insertAsPaste(u"<br>"_s);
             // The insertion is checked here, before the undo removes it: the caret has to stand
             // behind the 4 characters of <br>.
             const bool inserted = editor()->rawText() == line.left(middle) + u"<br>"_s + line.mid(middle)
                 && editor()->textCursor().position() == middle + 4;
             key(Qt::Key_Z, Qt::ControlModifier);
             return Outcome{line, middle, inserted ? QString() : u"not inserted"_s};
         }},
        {u"select all and copy"_s, [&] {
             // Selecting all leaves the caret at the end of the line, hence the expected position.
             key(Qt::Key_A, Qt::ControlModifier);
             editor()->copySelection();
             return Outcome{line, length, QGuiApplication::clipboard()->text()};
         }},
        {u"append a line"_s, [&] {
             // The caret is put in the middle to show that the line is added at the end all the
             // same. The caret then moves there too: one break and 3 characters make length + 4.
             placeCaret(middle);
             form->AppendLine(u"<p>"_s);
             return Outcome{line + u"\n<p>"_s, length + 4, {}};
         }},
        {u"cut a middle part"_s, [&] {
             editor()->selectCharacter(middle, 10);
             editor()->cutSelection();
             return Outcome{line.left(middle) + line.mid(middle + 10), middle, QGuiApplication::clipboard()->text()};
         }},
        {u"End then Home"_s, [&] {
             placeCaret(0);
             key(Qt::Key_End);
             // End stops at the end of the first row, not of the line.
             const int end = editor()->textCursor().position();
             key(Qt::Key_Home);
             // The row's length may count the space it wraps at, and End may stop before that
             // space, so one position less is accepted too.
             const int rowEnd = layout()->lineAt(0).textLength();
             return Outcome{line, 0, end == rowEnd || end == rowEnd - 1 ? QString() : u"End went to %1"_s.arg(end)};
         }},
        {u"Shift+End from the start"_s, [&] {
             placeCaret(0);
             key(Qt::Key_End, Qt::ShiftModifier);
             // Where the row ends depends on the font and the width, so the caret is taken from
             // the editor, and the check is that the selection is exactly the text before it.
             const int end = editor()->textCursor().position();
             return Outcome{line, end, editor()->selectedRawText() == line.left(end) ? QString() : u"selection differs"_s};
         }},
        {u"Down from the start"_s, [&] {
             placeCaret(0);
             key(Qt::Key_Down);
             const int caret = editor()->textCursor().position();
             // Rows are counted from 0, so 1 is the second row. Only the row is checked, not the
             // place in it.
             return Outcome{line, caret, layout()->lineForTextPosition(caret).lineNumber() == 1 ? QString() : u"not on row 2"_s};
         }},
        {u"a word that needs a new row"_s, [&] {
             placeCaret(length);
             const int rows = layout()->lineCount();
             // A space and 120 letters: 121 characters more, and at least one row more than
             // before.
             const QString word(120, u'w');
             typeText(editor(), u' ' + word);
             // The block's size as the editor knows it must be its layout's after the change.
             const QTextBlock block = editor()->document()->firstBlock();
             const QRectF rect = editor()->document()->documentLayout()->blockBoundingRect(block);
             const qreal laidOut = layout()->boundingRect().height() + editor()->document()->documentMargin();
             // The block's row count has to agree with its layout's and have grown, and the height
             // the document layout gives has to be the laid out rows and one document margin. A
             // size kept from before the typing would fail here.
             const bool sized = block.lineCount() == layout()->lineCount() && layout()->lineCount() > rows
                 && qFuzzyCompare(rect.height(), laidOut);
             return Outcome{line + u' ' + word, length + 121,
                            sized ? QString() : u"%1 rows of %2, %3 high of %4"_s.arg(block.lineCount()).arg(layout()->lineCount())
                                                    .arg(rect.height()).arg(laidOut)};
         }},
    };
    // This call performs the operation; everything below reads the editor after it. An operation
    // without an entry in the map makes at() throw.
    const Outcome expected = cases.at(operation)();

    QCOMPARE(editor()->rawText().replace(QChar::ParagraphSeparator, u'\n'), expected.text);
    QCOMPARE(editor()->textCursor().position(), expected.caret);
    // For these two, extra is what the clipboard held: the whole line, or the 10 characters cut
    // from its middle.
    if (operation == u"select all and copy"_s || operation == u"cut a middle part"_s)
        QCOMPARE(expected.extra, operation == u"cut a middle part"_s ? line.mid(middle, 10) : line);
    else
        QCOMPARE(expected.extra, QString());
}

QTEST_MAIN(LongLinesTest)
#include "tst_longlines.moc"
