/*
 * Drives the find and replace bar through key presses and button clicks, then reads the result
 * from the editor's selection, the text and the bar's status line. Most tests begin with setText,
 * which loads a text and places the caret, and lookFor, which fills in the bar but leaves starting
 * the search to the test. Long lines are held by the editor as several blocks, so positions are
 * compared in text coordinates, and some tests check that searching and replacing work across the
 * cuts. Others cover undo steps, where the focus goes and pages in two encodings.
 */
#include "filehelpers.h"
#include "findbar.h"
#include "linepieces.h"
#include "menufixture.h"
#include "textlines.h"

#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBlock>

using namespace Qt::StringLiterals;

// The find and replace bar of a document window, driven from the keyboard.
class FindBarTest : public MenuFixture
{
    Q_OBJECT

private slots:
    void find_data();
    void find();
    void findAcrossPieces_data();
    void findAcrossPieces();
    void replaceAllIsOneStep_data();
    void replaceAllIsOneStep();
    void replaceOneAtATime();
    void openingTakesTheSelection_data();
    void openingTakesTheSelection();
    void replaceOpensTheSameBar();
    void escapeGivesTheEditorBack();
    void fieldsKeepTheirOwnEditKeys();
    void findInEncodings_data();
    void findInEncodings();

private:
    // Looked up afresh on each call, so no pointer outlives the form it came from. The two fields
    // are searched for inside the bar, not in the whole window.
    FindBar *bar() const { return form->findChild<FindBar *>(u"Find"_s); }
    QLineEdit *findField() const { return bar()->findChild<QLineEdit *>(u"FindField"_s); }
    QLineEdit *replaceField() const { return bar()->findChild<QLineEdit *>(u"ReplaceField"_s); }
    void setText(const QString &text, qsizetype caret);
    // Opens the bar with Ctrl+F and types what to look for.
    void lookFor(const QString &needle, bool matchCase = false, bool wholeWords = false);
    qsizetype selectionStart() const;
};

void FindBarTest::setText(const QString &text, qsizetype caret)
{
    form->editor()->loadText(text);
    // A length of 0 places the caret without selecting. It must follow loadText, since the
    // position refers to the new text.
    form->editor()->selectCharacter(caret, 0);
    form->editor()->setFocus();
}

void FindBarTest::lookFor(const QString &needle, bool matchCase, bool wholeWords)
{
    press(Qt::CTRL | Qt::Key_F);
    QVERIFY(findField()->hasFocus());
    // The field may already hold an earlier needle or the editor's selection; selecting it all
    // makes the typing replace it.
    findField()->selectAll();
    typeText(findField(), needle);
    // Both boxes are set on each call, so a choice from an earlier search does not carry over.
    bar()->findChild<QCheckBox *>(u"MatchCase"_s)->setChecked(matchCase);
    bar()->findChild<QCheckBox *>(u"WholeWords"_s)->setChecked(wholeWords);
}

qsizetype FindBarTest::selectionStart() const
{
    // A cut inside a long line takes up a position in the document but not in the text. Without
    // this conversion, a match after a cut would appear too far along.
    return LinePieces::textPosition(*form->editor()->document(), form->editor()->textCursor().selectionStart());
}

void FindBarTest::find_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeWords");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QKeyCombination>("key");
    // found is an index into text. In status, "2 з 3" gives the number of the selected match and
    // then the total.
    QTest::addColumn<int>("found"); // -1: nothing selected
    QTest::addColumn<QString>("status");

    const QKeyCombination enter(Qt::Key_Return);
    const QKeyCombination f3(Qt::Key_F3);
    const QKeyCombination shiftF3(Qt::SHIFT | Qt::Key_F3);
    // The matches start at 0, 3 and 6. From caret 1 the next one starts at 3, which is the second
    // of three.
    QTest::newRow("the next after the caret") << u"ab ab ab"_s << u"ab"_s << false << false << 1 << enter << 3 << u"2 з 3"_s;
    QTest::newRow("one at the caret") << u"ab ab ab"_s << u"ab"_s << false << false << 3 << enter << 3 << u"2 з 3"_s;
    // No match starts at or after 7, so the search goes on from the beginning and the status says
    // so.
    QTest::newRow("past the last wraps quietly") << u"ab ab ab"_s << u"ab"_s << false << false << 7 << f3 << 0
                                                 << u"1 з 3 (пошук пайшоў з пачатку)"_s;
    // A backward search takes a match that ends at the caret: the one at 3 ends at 5.
    QTest::newRow("backwards") << u"ab ab ab"_s << u"ab"_s << false << false << 5 << shiftF3 << 3 << u"2 з 3"_s;
    QTest::newRow("backwards before the first wraps") << u"ab ab ab"_s << u"ab"_s << false << false << 0 << shiftF3 << 6
                                                      << u"3 з 3 (пошук пайшоў з канца)"_s;
    QTest::newRow("Ў folds to ў") << u"Ўзор і ўзор"_s << u"ЎЗОР"_s << false << false << 1 << enter << 7 << u"2 з 2"_s;
    QTest::newRow("ў folds to Ў") << u"ўзор Ўзор"_s << u"ўзор"_s << false << false << 1 << enter << 5 << u"2 з 2"_s;
    QTest::newRow("І folds to і") << u"Іван і іван"_s << u"ІВАН"_s << false << false << 1 << enter << 7 << u"2 з 2"_s;
    // Matching case leaves one match, at 5. The caret at 6 is already past its start, so the
    // search has to wrap to reach it.
    QTest::newRow("case kept: only Ў") << u"ўзор Ўзор ўзор"_s << u"Ўзор"_s << true << false << 6 << enter << 5
                                       << u"1 з 1 (пошук пайшоў з пачатку)"_s;
    QTest::newRow("case kept: і is not І") << u"іван"_s << u"Іван"_s << true << false << 0 << enter << -1 << u"не знойдзена"_s;
    // The total follows the option as well: the аба inside абакус is neither selected nor counted.
    QTest::newRow("whole words skip a part of a word") << u"абакус аба"_s << u"аба"_s << false << true << 0 << enter << 7
                                                       << u"1 з 1"_s;
    QTest::newRow("whole words: a digit is part of a word") << u"p1 p"_s << u"p"_s << false << true << 0 << enter << 3
                                                            << u"1 з 1"_s;
    // The needle begins and ends with characters that are not part of a word, so letters right
    // beside it do not rule it out. Both tags count.
    QTest::newRow("whole words: a tag between letters") << u"a<p>b <p>"_s << u"<p>"_s << false << true << 0 << enter << 1
                                                        << u"1 з 2"_s;
    QTest::newRow("a match spans a line break") << u"ab\ncd"_s << u"b"_s << false << false << 0 << enter << 1 << u"1 з 1"_s;
    QTest::newRow("nothing") << u"abc"_s << u"x"_s << false << false << 1 << enter << -1 << u"не знойдзена"_s;
}

void FindBarTest::find()
{
    QFETCH(QString, text);
    QFETCH(QString, needle);
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeWords);
    QFETCH(int, caret);
    QFETCH(QKeyCombination, key);
    QFETCH(int, found);
    QFETCH(QString, status);

    setText(text, caret);
    lookFor(needle, matchCase, wholeWords);
    // With Enter the focus stays in the find field, where lookFor left it.
    if (key != QKeyCombination(Qt::Key_Return))
        form->editor()->setFocus(); // F3 from the editor, as after Esc
    press(key);

    QCOMPARE(bar()->status(), status);
    if (found < 0) {
        QVERIFY(!form->editor()->hasSelection());
        // A failed search leaves the caret where it was.
        QCOMPARE(selectionStart(), caret);
    } else {
        QCOMPARE(selectionStart(), found);
        // Both sides are lowered because a match found without regard to case may differ from the
        // needle in case.
        QCOMPARE(form->editor()->selectedRawText().toLower(), needle.toLower());
    }
    // Searching must not change the text. rawText gives line breaks as paragraph separators, so
    // the expected text is converted first.
    QCOMPARE(form->editor()->rawText(), QString(text).replace(u'\n', QChar::ParagraphSeparator));
}

// A line of unique words, long enough to be held in pieces.
QString numberedWords(int count)
{
    QStringList words;
    for (int i = 0; i < count; ++i)
        words << u"w%1"_s.arg(i, 5, 10, QLatin1Char('0'));
    // Fixed-width numbers keep any word from being part of another. 2000 words of six characters
    // and 1999 spaces make 13999 characters.
    return words.join(u' ');
}

void FindBarTest::findAcrossPieces_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("seam"); // which cut between pieces

    QTest::newRow("words, the first seam") << numberedWords(2000) << 0;
    QTest::newRow("words, the last seam") << numberedWords(2000) << -1;
    // 9000 letters cycling through 32 give a line with no space to cut at. Any piece of it comes
    // round again every 32 characters.
    QString run;
    for (int i = 0; i < 9000; ++i)
        run += QChar(u'а' + i % 32);
    QTest::newRow("a run without spaces") << run << 3;
}

void FindBarTest::findAcrossPieces()
{
    QFETCH(QString, line);
    QFETCH(int, seam);

    const QList<int> cuts = LinePieces::seams(line);
    // One row asks for the cut at index 3, so there must be at least four.
    QVERIFY(cuts.size() > 3);
    const int cut = seam < 0 ? cuts.last() : cuts.at(seam);
    const QString text = u"<p>\n"_s + line + u"\n</p>"_s;
    setText(text, 0);
    // More blocks than lines proves that the line really is held in pieces; otherwise the test
    // would pass without crossing a cut.
    QVERIFY(form->editor()->document()->blockCount() > TextLines::count(*form->editor()->document()));
    // The 4 is the length of the first line with its break. Starting 3 before the cut, the
    // six-character needle has three characters on each side of it.
    const qsizetype at = 4 + cut - 3;
    const QString needle = text.mid(at, 6);
    // The caret goes just before the wanted place because the needle occurs earlier too in the run
    // without spaces, and a search from the start would stop there.
    form->editor()->selectCharacter(at - 1, 0);

    lookFor(needle, true);
    press(Qt::Key_Return);

    QCOMPARE(selectionStart(), at);
    QCOMPARE(form->editor()->selectedRawText(), needle);
    // The selection runs over the held break: it is in two blocks.
    const QTextCursor cursor = form->editor()->textCursor();
    // The cursor's own block is the one at its moving end, so it is compared with the block where
    // the selection starts.
    QVERIFY(cursor.block() != form->editor()->document()->findBlock(cursor.selectionStart()));
    // Just the form of the counter is checked, as the total differs from row to row.
    QVERIFY(bar()->status().contains(u" з "_s));
}

void FindBarTest::replaceAllIsOneStep_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("replaced");
    QTest::addColumn<QString>("status");

    QTest::newRow("longer") << u"a1 a2\na3"_s << u"a"_s << u"бб"_s << u"бб1 бб2\nбб3"_s << u"Заменена: 3"_s;
    QTest::newRow("with nothing") << u"<b>x</b><b>y</b>"_s << u"<b>"_s << QString() << u"x</b>y</b>"_s << u"Заменена: 2"_s;
    QTest::newRow("case folded") << u"Ўзор ўзор"_s << u"ўзор"_s << u"x"_s << u"x x"_s << u"Заменена: 2"_s;
    QTest::newRow("nothing to replace") << u"abc"_s << u"x"_s << u"y"_s << u"abc"_s << u"не знойдзена"_s;
    const QString line = numberedWords(2000);
    QString spaced = line;
    spaced.replace(u' ', u"  "_s);
    // Each of the 1999 spaces becomes two, so the line grows from 13999 to 15998 characters and
    // has to be cut again.
    QTest::newRow("every seam of a long line") << line << u" "_s << u"  "_s << spaced << u"Заменена: 1999"_s;
    QString joined = line;
    joined.remove(u' ');
    // Without its spaces the line shrinks to 12000 characters.
    QTest::newRow("a long line shrinks to pieces fewer") << line << u" "_s << QString() << joined << u"Заменена: 1999"_s;
}

// Replace all, then one Ctrl+Z gives the text back; the pieces keep their rules.
void FindBarTest::replaceAllIsOneStep()
{
    QFETCH(QString, text);
    QFETCH(QString, needle);
    QFETCH(QString, replacement);
    QFETCH(QString, replaced);
    QFETCH(QString, status);

    setText(text, 0);
    lookFor(needle);
    press(Qt::Key_Tab);
    QVERIFY(replaceField()->hasFocus());
    typeText(replaceField(), replacement);
    QTest::mouseClick(bar()->findChild<QPushButton *>(u"ReplaceAllButton"_s), Qt::LeftButton);

    QCOMPARE(bar()->status(), status);
    QCOMPARE(this->text(), replaced);
    // A replace that finds nothing must not mark the document as modified.
    QCOMPARE(form->isModified(), text != replaced);
    const QTextDocument &document = *form->editor()->document();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // A block's length includes its separator, hence the minus 1. No block may exceed the
        // limit, and an empty one is allowed only if it is not a piece, as a truly empty line is.
        QVERIFY(block.length() - 1 <= LinePieces::longBlock);
        QVERIFY(block.length() > 1 || !LinePieces::isPiece(block));
    }
    // Lines are counted by real breaks, so cuts inside a long line must not add to the number.
    QCOMPARE(TextLines::count(document), replaced.count(u'\n') + 1);

    // The focus must leave the bar first: in a field, Ctrl+Z takes back what was typed there.
    form->editor()->setFocus();
    press(Qt::CTRL | Qt::Key_Z);
    QCOMPARE(this->text(), text);
    QVERIFY(!form->isModified());
    // Redo is tried only where the replace changed something; it too must bring all the
    // replacements back in one step.
    if (text != replaced) {
        press(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
        QCOMPARE(this->text(), replaced);
    }
}

void FindBarTest::replaceOneAtATime()
{
    setText(u"ab ab ab"_s, 0);
    lookFor(u"ab"_s);
    press(Qt::Key_Tab);
    typeText(replaceField(), u"X"_s);
    // The first Enter finds, each next one replaces what is selected and finds the next.
    press(Qt::Key_Return);
    QCOMPARE(text(), u"ab ab ab"_s);
    QCOMPARE(selectionStart(), 0);
    press(Qt::Key_Return);
    QCOMPARE(text(), u"X ab ab"_s);
    // After the first replacement the text is "X ab ab", so the next match starts at 2. The status
    // counts what is left: the first of two.
    QCOMPARE(selectionStart(), 2);
    QCOMPARE(bar()->status(), u"1 з 2"_s);
    // The button does the same as Enter in the replace field: it replaces the selected match.
    QTest::mouseClick(bar()->findChild<QPushButton *>(u"ReplaceButton"_s), Qt::LeftButton);
    QCOMPARE(text(), u"X X ab"_s);
    // Each replacement its own step.
    form->editor()->setFocus();
    press(Qt::CTRL | Qt::Key_Z);
    QCOMPARE(text(), u"X ab ab"_s);
}

void FindBarTest::openingTakesTheSelection_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("field");

    QTest::newRow("a word") << u"one two"_s << 4 << 3 << u"two"_s;
    // Three characters from position 2 are "e", the break and "t". A selection with a break in it
    // is not taken over.
    QTest::newRow("over a line break: kept as it was") << u"one\ntwo"_s << 2 << 3 << u"before"_s;
    QTest::newRow("no selection: kept as it was") << u"one"_s << 1 << 0 << u"before"_s;
}

void FindBarTest::openingTakesTheSelection()
{
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(int, length);
    QFETCH(QString, field);

    setText(text, 0);
    // Leaves a known word in the field, so that "kept" can be told from "emptied".
    lookFor(u"before"_s);
    press(Qt::Key_Escape);
    form->editor()->selectCharacter(from, length);
    press(Qt::CTRL | Qt::Key_F);
    QVERIFY(findField()->hasFocus());
    QCOMPARE(findField()->text(), field);
    // The content is also selected, so typing straight away replaces it.
    QCOMPARE(findField()->selectedText(), field);
}

void FindBarTest::replaceOpensTheSameBar()
{
    setText(u"abc"_s, 0);
    // The bar exists from the start and is merely hidden, which is why it can be looked up before
    // it is opened.
    QVERIFY(!bar()->isVisible());
    press(Qt::CTRL | Qt::Key_H);
    QVERIFY(bar()->isVisible());
    // Ctrl+H starts in the find field, as Ctrl+F does; the replace field is one Tab further.
    QVERIFY(findField()->hasFocus());
    press(Qt::Key_Tab);
    QVERIFY(replaceField()->hasFocus());
}

void FindBarTest::escapeGivesTheEditorBack()
{
    setText(u"abc"_s, 0);
    lookFor(u"b"_s);
    press(Qt::Key_Return);
    press(Qt::Key_Escape);
    QVERIFY(!bar()->isVisible());
    QVERIFY(form->editor()->hasFocus());
    // Closing the bar keeps the match selected in the editor.
    QCOMPARE(form->editor()->selectedRawText(), u"b"_s);
    // F3 still knows what to look for, and shows its answer in the bar again.
    press(Qt::Key_F3);
    QVERIFY(bar()->isVisible());
    QVERIFY(form->editor()->hasFocus());
    // The only match is the one already selected, so the search passes it, wraps and comes back to
    // it.
    QCOMPARE(bar()->status(), u"1 з 1 (пошук пайшоў з пачатку)"_s);
}

void FindBarTest::fieldsKeepTheirOwnEditKeys()
{
    setText(u"editor text"_s, 0);
    // Selects the editor's text so that a copy going to the wrong place would show up as "editor
    // text" on the clipboard.
    form->editor()->selectAll();
    lookFor(u"field"_s);
    QGuiApplication::clipboard()->clear();
    findField()->selectAll();
    press(Qt::CTRL | Qt::Key_C);
    QCOMPARE(QGuiApplication::clipboard()->text(), u"field"_s);
    // End drops the selection, so the paste is added after the word and does not replace it.
    press(Qt::Key_End);
    press(Qt::CTRL | Qt::Key_V);
    QCOMPARE(findField()->text(), u"fieldfield"_s);
    // Undo takes back the paste in the field and leaves the editor's text alone.
    press(Qt::CTRL | Qt::Key_Z);
    QCOMPARE(findField()->text(), u"field"_s);
    QCOMPARE(text(), u"editor text"_s);
    // The menu's own keys still work from the field.
    press(Qt::Key_F3);
    // The needle "field" does not occur in "editor text", so this status shows that F3 did run a
    // search.
    QCOMPARE(bar()->status(), u"не знойдзена"_s);
}

void FindBarTest::findInEncodings_data()
{
    QTest::addColumn<QByteArray>("bytes");

    // Both rows hold the same words, Ўзор on one line and Іван ўзор on the next. The UTF-8 page
    // names its charset in a meta tag; the other declares none.
    QTest::newRow("Windows-1251") << QByteArray("<p>\xa1\xe7\xee\xf0\r\n\xb2\xe2\xe0\xed \xa2\xe7\xee\xf0</p>");
    QTest::newRow("UTF-8") << QByteArray("<meta charset=\"utf-8\"><p>\xd0\x8e\xd0\xb7\xd0\xbe\xd1\x80\r\n"
                                         "\xd0\x86\xd0\xb2\xd0\xb0\xd0\xbd \xd1\x9e\xd0\xb7\xd0\xbe\xd1\x80</p>");
}

void FindBarTest::findInEncodings()
{
    QFETCH(QByteArray, bytes);

    QVERIFY(writeBytes(path(u"page.html"_s), bytes));
    form->LoadFile(path(u"page.html"_s));
    form->editor()->setFocus();
    lookFor(u"ўзор"_s);
    press(Qt::Key_Return);
    QCOMPARE(bar()->status(), u"1 з 2"_s);
    QCOMPARE(form->editor()->selectedRawText(), u"Ўзор"_s);
    press(Qt::Key_Return);
    QCOMPARE(bar()->status(), u"2 з 2"_s);
    QCOMPARE(form->editor()->selectedRawText(), u"ўзор"_s);
    // Іван stands before the ўзор just selected, so the search has to wrap to reach it.
    lookFor(u"іван"_s);
    press(Qt::Key_Return);
    QCOMPARE(form->editor()->selectedRawText(), u"Іван"_s);
}

QTEST_MAIN(FindBarTest)
#include "tst_findbar.moc"
