/*
 * Writes files byte by byte, loads them into a document window, edits and saves them, and compares
 * the resulting bytes, which fixes both the encoding chosen on loading and the one used on
 * writing. The main probe is the letter "ў", one byte in Windows-1251 and two in UTF-8, so a
 * single typed letter shows which encoding a save used. Expected questions are queued on a
 * ModalScript before the call that raises them, and an empty script stands for a save that asks
 * nothing. Message wording is compared in Belarusian, so changing it in the program means changing
 * it here.
 */
#include "documentfixture.h"
#include "mdiedit.h"
#include "modalscript.h"
#include "sourceeditor.h"
#include "testhelpers.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

// A document window on files in UTF-8 and in Windows-1251: what it shows,
// what it writes back, and what it asks when the text's declaration and the
// file's encoding part.
class FileEncodingTest : public DocumentFixture
{
    Q_OBJECT

private slots:
    void openTypeSave_data();
    void openTypeSave();
    void malformedUtf8IsToldAndKept();
    void newDocumentFollowsItsDeclaration();
    void declarationChanged_data();
    void declarationChanged();
    void utf8RefusesOnlyHalfPairs();
    void refusedFarIn_data();
    void refusedFarIn();
    void charactersTheDocumentBreaksAt_data();
    void charactersTheDocumentBreaksAt();
    void utf8CutAtNulIsSavedAsUtf8();

private:
    // The script is taken by reference so that the caller can read from seen() afterwards what was
    // shown during the save.
    void save(ModalScript &driver) { RUN_ANSWERED(form->findChild<QAction *>(u"Save1"_s)->trigger(), driver); }
    // Moving the cursor first lets a test expect the old bytes followed by the typed ones.
    void typeAtEnd(const QString &typed)
    {
        form->editor()->moveCursor(QTextCursor::End);
        typeText(form->editor(), typed);
    }
    // Puts a declaration ahead of the one the text may already have.
    void typeAtStart(const QString &typed)
    {
        form->editor()->moveCursor(QTextCursor::Start);
        typeText(form->editor(), typed);
    }
};

namespace {

const QString belarusian = u"Беларусь"_s;
// Built from the constant above it, so the order matters: globals in one source file are
// initialised from top to bottom.
const QByteArray inUtf8 = belarusian.toUtf8();
// Eight bytes for eight letters, against sixteen in UTF-8. The first, 0xC1, cannot occur in
// well-formed UTF-8, so this word cannot pass for it.
const QByteArray inWindows1251("\xc1\xe5\xeb\xe0\xf0\xf3\xf1\xfc");
const QByteArray bom("\xEF\xBB\xBF");
const QByteArray shortU("\xa2");              // "ў" in Windows-1251
const QByteArray shortUInUtf8("\xd1\x9e");    // and in UTF-8

// Answers a message box: a button's text, or "Enter" / "Esc".
std::function<void(QMessageBox *)> answering(const QString &with)
{
    // The text is captured by value because the handler runs after this function has returned,
    // when the argument may be gone.
    return [with](QMessageBox *box) { answerBox(box, with); };
}

}

// Each row pairs the bytes of a file with the text the editor must show, where CR LF appears as a
// plain newline, and with the bytes expected for one more letter.
void FileEncodingTest::openTypeSave_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QByteArray>("typed"); // "ў" as the save must write it

    const QByteArray meta = "<meta charset=\"utf-8\">\r\n";
    // The BOM is not part of the shown text, yet the save must write it back.
    QTest::newRow("UTF-8 with BOM") << bom + inUtf8 << belarusian << shortUInUtf8;
    QTest::newRow("UTF-8 declared") << meta + inUtf8 << u"<meta charset=\"utf-8\">\n"_s + belarusian << shortUInUtf8;
    // All bytes are ASCII, so only the declaration can decide: the letter takes two bytes here and
    // one in the undeclared ASCII row below.
    QTest::newRow("UTF-8 declared, ASCII only") << meta + "<p>" << u"<meta charset=\"utf-8\">\n<p>"_s << shortUInUtf8;
    // Nothing is declared here, so the encoding has to be recognised from the bytes themselves.
    QTest::newRow("UTF-8 undeclared") << inUtf8 + "\r\n" << belarusian + u'\n' << shortUInUtf8;
    QTest::newRow("Windows-1251") << inWindows1251 + "\r\n" << belarusian + u'\n' << shortU;
    QTest::newRow("Windows-1251 declared")
        << "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">" + inWindows1251
        << u"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">"_s + belarusian << shortU;
    QTest::newRow("ASCII") << QByteArray("<p>a</p>") << u"<p>a</p>"_s << shortU;
}

void FileEncodingTest::openTypeSave()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, shown);
    QFETCH(QByteArray, typed);

    QVERIFY(writeBytes(path(u"page.html"_s), file));
    form->LoadFile(path(u"page.html"_s));
    QCOMPARE(text(), shown);

    ModalScript unchanged;
    // Saving without an edit must give back the same bytes, including the BOM and the CR LF line
    // ends that the editor does not show as such.
    save(unchanged);
    QCOMPARE(readBytes(path(u"page.html"_s)), file);

    typeAtEnd(u"ў"_s);
    ModalScript afterTyping;
    save(afterTyping);
    QCOMPARE(readBytes(path(u"page.html"_s)), file + typed);
    QVERIFY(!form->isModified());
}

// Follows a file whose bytes contradict its UTF-8 declaration: loading tells of it and falls back
// to Windows-1251, the first save asks which encoding to use, and the save after that is silent
// because the answer is remembered.
void FileEncodingTest::malformedUtf8IsToldAndKept()
{
    // The second line is "<p>" and then 0xC1, so counting from 1 the bad byte is in column 4, as
    // the notice must say.
    const QByteArray file = "<meta charset=\"utf-8\">\r\n<p>" + inWindows1251;
    QVERIFY(writeBytes(path(u"old.html"_s), file));

    ModalScript opening;
    opening.onMessageBox(answering(u"Enter"_s));
    // The notice appears during LoadFile itself, so the load has to run under the script too.
    RUN_ANSWERED(form->LoadFile(path(u"old.html"_s)), opening);
    // value(0) yields an empty entry when no box was shown, so the comparison below fails instead
    // of reading past the list.
    const ModalSeen notice = opening.seen().value(0);
    QCOMPARE(notice.text, u"Файл «%1» абвяшчае кадыроўку UTF-8, але не ўвесь запісаны ў ёй: першы няправільны байт, "
                          "0xC1, стаіць у радку 2, слупку 4. Каб ніводзін байт не згубіўся, файл адчынены ў кадыроўцы "
                          "Windows-1251."_s.arg(QDir::toNativeSeparators(path(u"old.html"_s))));
    QCOMPARE(text(), u"<meta charset=\"utf-8\">\n<p>"_s + belarusian);
    QVERIFY(!text().contains(QChar::ReplacementCharacter));

    // The file already disagreed with its declaration: keeping its bytes is what Enter does.
    typeAtEnd(u"ў"_s);
    ModalScript saving;
    saving.onMessageBox(answering(u"Enter"_s));
    save(saving);
    const ModalSeen question = saving.seen().value(0);
    QCOMPARE(question.text, u"Тэкст абвяшчае кадыроўку UTF-8, а файл «%1» запісаны ў кадыроўцы Windows-1251. "
                            "У якой кадыроўцы яго захаваць?"_s.arg(QDir::toNativeSeparators(path(u"old.html"_s))));
    QCOMPARE(question.buttons, (QStringList{u"Захаваць у UTF-8"_s, u"Захаваць у Windows-1251"_s, u"Скасаваць"_s}));
    // The reverse of declarationChanged, where the declaration was edited after loading and Enter
    // follows it.
    QCOMPARE(question.defaultButton, u"Захаваць у Windows-1251"_s);
    QCOMPARE(readBytes(path(u"old.html"_s)), file + shortU);

    // Asked once: the same declaration does not ask again.
    typeAtEnd(u"ў"_s);
    ModalScript again;
    save(again);
    QCOMPARE(readBytes(path(u"old.html"_s)), file + shortU + shortU);
}

// A new document has no file encoding to disagree with, so its declaration decides without a
// question; after the first save the file's encoding takes over.
void FileEncodingTest::newDocumentFollowsItsDeclaration()
{
    typeText(form->editor(), u"<meta charset=\"utf-8\">\nў"_s);
    ModalScript driver;
    driver.onFileDialog([&](QFileDialog *dialog) { enterPath(dialog, path(u"new.html"_s)); });
    save(driver);
    // The newline typed in the editor reaches the file as CR LF.
    QCOMPARE(readBytes(path(u"new.html"_s)), "<meta charset=\"utf-8\">\r\n" + shortUInUtf8);

    // Without its declaration the text stays in the encoding the file now has.
    form->findChild<QAction *>(u"Clear1"_s)->trigger();
    typeText(form->editor(), u"ў"_s);
    ModalScript undeclared;
    save(undeclared);
    // A fallback to Windows-1251 would leave the single byte A2 here instead of D1 9E.
    QCOMPARE(readBytes(path(u"new.html"_s)), shortUInUtf8);
}

void FileEncodingTest::declarationChanged_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("declaration"); // typed at the start
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("defaultButton");
    QTest::addColumn<QByteArray>("written"); // empty: nothing
    // Whether the following save has to put the question once more.
    QTest::addColumn<bool>("askedAgain");

    const QString toUtf8 = u"<meta charset=utf-8>"_s;
    // An alias on purpose: the question must still call the encoding Windows-1251.
    const QString toWindows1251 = u"<meta charset=cp1251>"_s;
    const QByteArray utf8Page = "<meta charset=utf-8>" + inUtf8;
    // The whole text is converted, not just the typed part: after the 20 ASCII bytes of the
    // declaration, the word grows from 8 bytes to 16.
    QTest::newRow("Windows-1251 file, now UTF-8: Enter follows the declaration")
        << inWindows1251 << toUtf8 << u"Enter"_s << u"Захаваць у UTF-8"_s << toUtf8.toLatin1() + inUtf8 << false;
    QTest::newRow("Windows-1251 file, now UTF-8: kept as it was")
        << inWindows1251 << toUtf8 << u"Захаваць у Windows-1251"_s << u"Захаваць у UTF-8"_s
        << toUtf8.toLatin1() + inWindows1251 << false;
    // An empty written column means that the file keeps its old bytes and the document stays
    // modified.
    QTest::newRow("Windows-1251 file, now UTF-8: cancelled")
        << inWindows1251 << toUtf8 << u"Esc"_s << u"Захаваць у UTF-8"_s << QByteArray() << true;
    // The text now holds two declarations, and the first one decides. The old utf-8 one is written
    // out unchanged as ordinary text.
    QTest::newRow("UTF-8 file, now Windows-1251: Enter follows the declaration")
        << utf8Page << toWindows1251 << u"Enter"_s << u"Захаваць у Windows-1251"_s
        << toWindows1251.toLatin1() + "<meta charset=utf-8>" + inWindows1251 << false;
}

void FileEncodingTest::declarationChanged()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, declaration);
    QFETCH(QString, answer);
    QFETCH(QString, defaultButton);
    QFETCH(QByteArray, written);
    QFETCH(bool, askedAgain);

    QVERIFY(writeBytes(path(u"page.html"_s), file));
    form->LoadFile(path(u"page.html"_s));
    typeAtStart(declaration);

    ModalScript driver;
    driver.onMessageBox(answering(answer));
    save(driver);
    const ModalSeen question = driver.seen().value(0);
    // Both directions must name both encodings; their order in the sentence is not fixed here.
    QVERIFY2(question.text.contains(u"Windows-1251"_s) && question.text.contains(u"UTF-8"_s), qPrintable(question.text));
    QCOMPARE(question.defaultButton, defaultButton);
    QCOMPARE(readBytes(path(u"page.html"_s)), written.isEmpty() ? file : written);
    QCOMPARE(form->isModified(), written.isEmpty());

    // The next save asks only if this one was not answered.
    ModalScript next;
    if (askedAgain)
        next.onMessageBox(answering(u"Esc"_s));
    // Choosing to keep the file's encoding against the declaration also counts as an answer, so
    // that row must be silent here too.
    save(next);
}

// UTF-8 can hold any character, so the first paste is saved without a question. An unpaired
// surrogate has no encoded form and must stop the save.
void FileEncodingTest::utf8RefusesOnlyHalfPairs()
{
    const QByteArray file = "<meta charset=utf-8>\r\n";
    QVERIFY(writeBytes(path(u"page.html"_s), file));
    form->LoadFile(path(u"page.html"_s));

    form->editor()->moveCursor(QTextCursor::End);
    // The emoji is a proper surrogate pair in UTF-16, so it must not be taken for two halves.
    form->insertAsPaste(u"łž€😀"_s);
    ModalScript anyCharacter;
    save(anyCharacter);
    QCOMPARE(readBytes(path(u"page.html"_s)), file + u"łž€😀"_s.toUtf8());

    form->editor()->moveCursor(QTextCursor::End);
    form->insertAsPaste(u"\nab"_s + QChar(0xD83D) + u"c"_s);
    ModalScript halfPair;
    halfPair.onMessageBox(answering(u"Enter"_s));
    save(halfPair);
    const ModalSeen refusal = halfPair.seen().value(0);
    QCOMPARE(refusal.text, u"Файл «%1» не захаваны: у радку 3, слупку 3 стаіць палова пары сурагатаў (U+D83D), якую "
                           "нельга запісаць ні ў якой кадыроўцы. Такіх знакаў у тэксце: 1. Выдаліце іх і захавайце зноў."_s
                               .arg(QDir::toNativeSeparators(path(u"page.html"_s))));
    // The refusal leaves the offending character selected in the editor, ready to be deleted.
    QCOMPARE(form->editor()->selectedRawText(), QString(QChar(0xD83D)));
    // The disk still holds the result of the first save, without any of the second paste.
    QCOMPARE(readBytes(path(u"page.html"_s)), file + u"łž€😀"_s.toUtf8());
    QVERIFY(form->isModified());
}

void FileEncodingTest::refusedFarIn_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("typed"); // at the end, with what cannot be written
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("place");
    QTest::addColumn<int>("count");

    // "<p>" and 200000 letters fill columns 1 to 200003, so the typed letter is in column 200004.
    QTest::newRow("Windows-1251, far into a long line") << "<p>" + QByteArray(200000, 'x') << u"ł"_s << u"ł"_s
                                                        << u"у радку 1, слупку 200004"_s << 1;
    QTest::newRow("Windows-1251, an emoji far down, counted once") << QByteArray("<p>ok</p>\r\n").repeated(30000)
                                                                   << u"😀ł"_s << u"😀"_s << u"у радку 30001, слупку 1"_s << 2;
    QTest::newRow("UTF-8, a half pair after a long line") << "<meta charset=utf-8>\r\n" + shortUInUtf8.repeated(100000)
                                                          << u"\nab"_s + QChar(0xD83D) + u"c"_s << QString(QChar(0xD83D))
                                                          << u"у радку 3, слупку 3"_s << 1;
}

// A character that cannot be written far beyond the text's first part refuses the save all the same, before
// a byte is written, and is shown where it is.
void FileEncodingTest::refusedFarIn()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, typed);
    QFETCH(QString, selected);
    QFETCH(QString, place);
    QFETCH(int, count);
    QVERIFY(writeBytes(path(u"page.html"_s), file));
    form->LoadFile(path(u"page.html"_s));
    form->editor()->moveCursor(QTextCursor::End);
    form->insertAsPaste(typed);

    ModalScript refused;
    refused.onMessageBox(answering(u"Enter"_s));
    save(refused);
    const ModalSeen refusal = refused.seen().value(0);
    // The full stop after the number keeps an expected 1 from matching a count such as 10.
    QVERIFY2(refusal.text.contains(place) && refusal.text.contains(u"Такіх знакаў у тэксце: %1."_s.arg(count)),
             qPrintable(refusal.text));
    QCOMPARE(form->editor()->selectedRawText(), selected);
    QCOMPARE(readBytes(path(u"page.html"_s)), file);
    QVERIFY(form->isModified());
}

// QTextDocument gives these characters a meaning of its own: U+2028 and U+2029 separate lines and
// paragraphs, and U+FDD0 and U+FDD1 mark frames. Inserted as they are, they could change the
// structure of the text.
void FileEncodingTest::charactersTheDocumentBreaksAt_data()
{
    QTest::addColumn<char32_t>("character");

    QTest::newRow("U+2028") << char32_t(0x2028);
    QTest::newRow("U+2029") << char32_t(0x2029);
    QTest::newRow("U+FDD0") << char32_t(0xFDD0);
    QTest::newRow("U+FDD1") << char32_t(0xFDD1);
}

// Kept by a save as they were in the file, on the line they were on; a page that now says Windows-1251
// is refused where the first of them is.
void FileEncodingTest::charactersTheDocumentBreaksAt()
{
    QFETCH(char32_t, character);
    const QByteArray one = QString::fromUcs4(&character, 1).toUtf8();
    const QByteArray file = "<meta charset=utf-8>\r\n<script>s = 'a" + one + "b';</script>\r\n" + inUtf8;
    QVERIFY(writeBytes(path(u"page.html"_s), file));
    form->LoadFile(path(u"page.html"_s));
    // Two line ends make three blocks; a break at the special character would give a fourth.
    QCOMPARE(form->editor()->document()->blockCount(), 3);

    ModalScript unchanged;
    save(unchanged);
    QCOMPARE(readBytes(path(u"page.html"_s)), file);

    typeAtEnd(u"ў"_s);
    ModalScript afterTyping;
    save(afterTyping);
    QCOMPARE(readBytes(path(u"page.html"_s)), file + shortUInUtf8);

    typeAtStart(u"<meta charset=cp1251>"_s);
    ModalScript refused;
    // Enter takes the default, Windows-1251, and only then does the save find a character it
    // cannot write, so the two boxes come in this order.
    refused.onMessageBox(answering(u"Enter"_s)); // the question of the declaration
    refused.onMessageBox(answering(u"Enter"_s)); // the refusal
    save(refused);
    const ModalSeen refusal = refused.seen().last();
    // Four upper-case hex digits, as in U+2028.
    const QString code = QStringLiteral("%1").arg(uint(character), 4, 16, QLatin1Char('0')).toUpper();
    QVERIFY2(refusal.text.contains(u"(U+%1) у радку 2, слупку 15 нельга запісаць у кадыроўцы Windows-1251"_s.arg(code)),
             qPrintable(refusal.text));
    // The refused save leaves the bytes of the previous one, without the new declaration.
    QCOMPARE(readBytes(path(u"page.html"_s)), file + shortUInUtf8);
}

// Text after a NUL is dropped on loading, and the user is told. What remains must still count as
// UTF-8, although neither a BOM nor a declaration says so.
void FileEncodingTest::utf8CutAtNulIsSavedAsUtf8()
{
    // The length is given because a plain literal would end at its leading NUL: one NUL and four
    // letters make 5.
    QVERIFY(writeBytes(path(u"cut.html"_s), inUtf8 + QByteArray("\0rest", 5)));
    ModalScript opening;
    opening.onMessageBox(answering(u"Enter"_s));
    RUN_ANSWERED(form->LoadFile(path(u"cut.html"_s)), opening);
    const ModalSeen told = opening.seen().value(0);
    QVERIFY2(told.text.contains(u"NUL"_s), qPrintable(told.text));
    QCOMPARE(text(), belarusian);

    ModalScript saving;
    saving.onFileDialog([&](QFileDialog *dialog) { enterPath(dialog, path(u"whole.html"_s)); });
    RUN_ANSWERED(form->findChild<QAction *>(u"SaveAs1"_s)->trigger(), saving);
    // Only the 16 bytes of the word are written. In Windows-1251 there would be 8.
    QCOMPARE(readBytes(path(u"whole.html"_s)), inUtf8);
}

QTEST_MAIN(FileEncodingTest)
#include "tst_fileencoding.moc"
