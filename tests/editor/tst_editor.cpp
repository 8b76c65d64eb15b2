/*
 * Drives an editor window with typed keys, emitted signals and triggered actions, then checks the
 * text, caret, selection, modified flag, undo history and clipboard. Qt Test runs a slot once for
 * each row of the _data slot with the same name. init() makes a new window before each run and
 * cleanup() destroys it, so runs share only the settings directory and the clipboard, which the
 * tests clear before relying on it. Texts are compared in the document's own characters, with
 * U+2029 or LF between lines. The final test calls LinePieces on the document directly.
 */
#include "linepieces.h"
#include "mdiedit.h"
#include "sourceeditor.h"
#include "tagstrips.h"
#include "testhelpers.h"
#include "testsupport.h"

#include <QAction>
#include <QClipboard>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

// The editor operations as the rest of the program reaches them: the strips'
// signals, the window's commands and the keyboard.
class EditorTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first init(), so the settings are redirected before a window exists.
    void initTestCase();
    void init();
    void cleanup();

    void appendLine_data();
    void appendLine();
    void pasteStyleInsertion_data();
    void pasteStyleInsertion();
    void loadFileEmptiesTheUndoHistory();
    void clipboardKeepsNoBreakSpaces_data();
    void clipboardKeepsNoBreakSpaces();
    void shiftEnterBreaksTheLine_data();
    void shiftEnterBreaksTheLine();
    void shiftPageSelectsForTheMiddleButton_data();
    void shiftPageSelectsForTheMiddleButton();
    void textInParts_data();
    void textInParts();

private:
    SourceEditor *editor() const { return form->editor(); }
    // Looked up at each call because the window, and the strips in it, are replaced for every run.
    TagStrips *strips() const { return form->findChild<TagStrips *>(); }
    // The text with LF for each line break.
    QString text() const { return editor()->rawText().replace(QChar::ParagraphSeparator, u'\n'); }
    // Writes the bytes unchanged into this run's directory and returns the path, or an empty
    // string if the write fails. The file name is fixed, so a second call in one test would
    // overwrite the first file.
    QString fileWith(const QByteArray &bytes);

    QTemporaryDir settings;
    // Declared before the form, so that even default destruction removes the window before the
    // directory its file may be in.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TEditForm> form;
};

void EditorTest::initTestCase()
{
    QVERIFY(settings.isValid());
    keepQtSettingsIn(settings.path());
}

void EditorTest::init()
{
    QVERIFY(freshWindow(dir, form));
    editor()->setFocus();
}

void EditorTest::cleanup()
{
    // The window goes first, while its directory still exists.
    form.reset();
    dir.reset();
}

QString EditorTest::fileWith(const QByteArray &bytes)
{
    const QString path = dir->filePath(u"page.html"_s);
    return writeBytes(path, bytes) ? path : QString();
}

void EditorTest::appendLine_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("selected"); // characters selected from the start before the call
    QTest::addColumn<QString>("expected");

    // Typing two letters and erasing them leaves an empty text that still has an undo history,
    // which the test requires. A line appended to an empty text gets a final break; otherwise the
    // text keeps the ending it had, with or without a break.
    QTest::newRow("empty text") << u"ab\b\b"_s << 0 << u"<html>\n"_s;
    QTest::newRow("text ending with a break") << u"abc\n"_s << 0 << u"abc\n<html>\n"_s;
    QTest::newRow("text without a final break") << u"abc"_s << 0 << u"abc\n<html>"_s;
    QTest::newRow("selection at the start") << u"abc\ndef"_s << 2 << u"abc\ndef\n<html>"_s;
}

void EditorTest::appendLine()
{
    QFETCH(QString, typed);
    QFETCH(int, selected);
    QFETCH(QString, expected);

    typeText(editor(), typed);
    QVERIFY(editor()->document()->isUndoAvailable());
    // Puts the caret or selection at the start, away from where the line must go: appending must
    // neither replace the selection nor insert at the caret.
    editor()->selectCharacter(0, selected);
    // Typing has set the flag; clearing it lets the later check show that the append sets it
    // again.
    editor()->document()->setModified(false);
    const QString before = text();

    emit strips()->appendLineRequested(u"<html>"_s);

    QCOMPARE(text(), expected);
    // Qt counts a closing paragraph separator even in an empty document, so the last caret
    // position is one less than the count. "abc\n<html>" has 10 characters, a count of 11 and its
    // end at 10.
    QCOMPARE(editor()->textCursor().position(), editor()->document()->characterCount() - 1);
    QVERIFY(!editor()->textCursor().hasSelection());
    QVERIFY(form->isModified());

    // One step of its own: the typing before it stays.
    editor()->undo();
    QCOMPARE(text(), before);
}

void EditorTest::pasteStyleInsertion_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("typed"); // at the end of the loaded text
    QTest::addColumn<int>("selectionStart"); // -1: none
    QTest::addColumn<int>("selectionEnd");
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<QString>("expected");
    // Where the caret must be afterwards: just past the insertion. Replacing 4 to 7 by one
    // character gives 4 + 1 = 5. In the last row CR LF counts as one position: 7 for the loaded
    // line, 2 for the typed one and 15 inserted make 24.
    QTest::addColumn<int>("caret");

    QTest::newRow("at the caret after typing") << QByteArray() << u"abc"_s << -1 << -1 << u"<i>"_s << u"abc<i>"_s << 6;
    QTest::newRow("over a selection of the loaded text")
        << QByteArray("one two three") << QString() << 4 << 7 << u"2"_s << u"one 2 three"_s << 5;
    QTest::newRow("over a selection of typed text")
        << QByteArray() << u"one two"_s << 4 << 7 << u"<b>"_s << u"one <b>"_s << 7;
    QTest::newRow("several lines after typed ones")
        << QByteArray("<body>\r\n") << u"x\n"_s << -1 << -1 << u"<ol>\n<li>\n</ol>"_s << u"<body>\nx\n<ol>\n<li>\n</ol>"_s << 24;
}

void EditorTest::pasteStyleInsertion()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, typed);
    QFETCH(int, selectionStart);
    QFETCH(int, selectionEnd);
    QFETCH(QString, inserted);
    QFETCH(QString, expected);
    QFETCH(int, caret);

    form->LoadFile(fileWith(file));
    // Loading leaves the caret at 0, so without this the typing would go before the loaded text.
    editor()->moveCursor(QTextCursor::End);
    typeText(editor(), typed);
    const QString before = text();
    if (selectionStart >= 0)
        editor()->selectCharacter(selectionStart, selectionEnd - selectionStart);

    emit strips()->insertRequested(inserted);

    QCOMPARE(text(), expected);
    QCOMPARE(editor()->textCursor().position(), caret);
    QVERIFY(!editor()->textCursor().hasSelection());
    QVERIFY(form->isModified());

    // One step of its own: the typing before it stays.
    editor()->undo();
    QCOMPARE(text(), before);
}

void EditorTest::shiftEnterBreaksTheLine_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");

    QTest::newRow("Shift+Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier);
    // The keypad's key has its own code and brings an extra modifier, so it could miss a check
    // written for Shift+Return alone.
    QTest::newRow("Shift+Enter of the keypad") << int(Qt::Key_Enter) << (Qt::ShiftModifier | Qt::KeypadModifier);
}

// A line break, as Enter's, never the U+2028 a page would keep as a character.
void EditorTest::shiftEnterBreaksTheLine()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    typeText(editor(), u"ab"_s);
    QTest::keyClick(editor(), Qt::Key(key), modifiers);
    typeText(editor(), u"c"_s);

    QCOMPARE(editor()->rawText(), u"ab\u2029c"_s);
    // Two blocks show that the break divides the document and is not just a character within one
    // line.
    QCOMPARE(editor()->document()->blockCount(), 2);
    // The letter typed after the break is an undo step of its own: one undo takes away "c" and
    // leaves the break.
    editor()->undo();
    QCOMPARE(editor()->rawText(), u"ab\u2029"_s);
}

void EditorTest::loadFileEmptiesTheUndoHistory()
{
    // Gives the load a history to empty, a modified flag to clear and a caret to move back to 0.
    typeText(editor(), u"typed\n"_s);
    // The Cyrillic is in a single-byte encoding: the ten bytes after the line break must come out
    // as ten letters, and CR LF as one break.
    form->LoadFile(fileWith("<p>\r\n\xcf\xf0\xfb\xe2\xb3\xf2\xe0\xed\xed\xe5"));

    QCOMPARE(text(), u"<p>\nПрывітанне"_s);
    QVERIFY(!editor()->document()->isUndoAvailable());
    QVERIFY(!form->isModified());
    QCOMPARE(editor()->textCursor().position(), 0);
    QVERIFY(!editor()->textCursor().hasSelection());
}

void EditorTest::clipboardKeepsNoBreakSpaces_data()
{
    QTest::addColumn<QString>("command"); // the window's action, or the editor's own slot
    QTest::addColumn<bool>("removes");

    QTest::newRow("Copy command") << u"Copy1"_s << false;
    QTest::newRow("Cut command") << u"Cut1"_s << true;
    QTest::newRow("editor's own copy") << u"copy"_s << false;
    QTest::newRow("editor's own cut") << u"cut"_s << true;
}

void EditorTest::clipboardKeepsNoBreakSpaces()
{
    QFETCH(QString, command);
    QFETCH(bool, removes);

    // The literal is split because "b" is a hex digit and would otherwise be read as part of the
    // escape before it.
    form->LoadFile(fileWith("a\xa0" "b\r\nc\xad-\xa0"));
    const QString original = u"a\u00A0b\nc\u00AD-\u00A0"_s;
    QCOMPARE(text(), original);
    // Every row expects the same text, so what an earlier row left on the clipboard could hide a
    // copy that did nothing.
    QGuiApplication::clipboard()->clear();
    editor()->selectAll();

    // The window's actions are found by object name. The editor's slots have no action of that
    // name, so they are invoked by name on the editor itself.
    if (QAction *action = form->findChild<QAction *>(command))
        action->trigger();
    else
        QVERIFY(QMetaObject::invokeMethod(editor(), command.toLatin1().constData()));

    // QTextDocument::toPlainText() turns no-break spaces into ordinary ones, so a copy made
    // through it would fail here.
    QCOMPARE(QGuiApplication::clipboard()->text(), original);
    QCOMPARE(text(), removes ? QString() : original);

    // After a copy everything is still selected and the paste replaces it; after a cut it fills
    // the empty text. Both must give the original again.
    form->findChild<QAction *>(u"Paste1"_s)->trigger();
    QCOMPARE(text(), original);
}

// Shift+Page Up and Down leave the selection where the middle button pastes from, as in a plain editor.
void EditorTest::shiftPageSelectsForTheMiddleButton_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("caret");

    // 18 characters a line, 3600 in all, so position 3000 has many lines above it to page over.
    const QString shortLines = u"<p>ab&nbsp;\u00A0c</p>\n"_s.repeated(200);
    // One line of 34000 characters without a break, so paging has to move through rows of the same
    // line.
    const QString longLine = u"<p>слова і\u00A0словы "_s.repeated(2000);
    QTest::newRow("Shift+Page Down, short lines") << shortLines << int(Qt::Key_PageDown) << 3;
    QTest::newRow("Shift+Page Up, short lines") << shortLines << int(Qt::Key_PageUp) << 3000;
    QTest::newRow("Shift+Page Down, a long line") << longLine << int(Qt::Key_PageDown) << 30;
    QTest::newRow("Shift+Page Up, a long line") << longLine << int(Qt::Key_PageUp) << 30000;
}

void EditorTest::shiftPageSelectsForTheMiddleButton()
{
    QFETCH(QString, text);
    QFETCH(int, key);
    QFETCH(int, caret);
    QClipboard &clipboard = *QGuiApplication::clipboard();
    if (!clipboard.supportsSelection())
        QSKIP("The platform has no selection for the middle button to paste");
    editor()->loadText(text);
    editor()->selectCharacter(caret, 0);
    clipboard.clear(QClipboard::Selection);
    QTest::keyClick(editor(), Qt::Key(key), Qt::ShiftModifier);
    // Without a selection both sides of the next comparison could be empty and agree.
    QVERIFY(editor()->hasSelection());
    QCOMPARE(clipboard.text(QClipboard::Selection), editor()->selectedRawText().replace(QChar::ParagraphSeparator, u'\n'));
}

void EditorTest::textInParts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("insertedInTheMiddle"); // after the load, so that the document's storage is out of order
    QTest::addColumn<int>("partLength");
    QTest::addColumn<int>("wanted"); // parts taken before take says enough; 0 for all

    const QString longLine = u"<p>абв</p> "_s.repeated(900); // in pieces, seams after spaces
    const QString pairs = u"𝔸"_s.repeated(5000); // in pieces, seams between pairs
    QTest::newRow("short lines, a character a part") << u"<p>a</p>\n\nb\n"_s << QString() << 1 << 0;
    QTest::newRow("a long line, parts ending inside pieces") << longLine + u"\n<br>"_s << QString() << 1000 << 0;
    QTest::newRow("a long line, parts as long as pieces") << longLine << QString() << LinePieces::pieceLength << 0;
    // A part of 1023 would end after the first half of a pair, so it takes 1024 and the next one
    // starts on a whole pair. The 10000 units of pairs give nine such parts, and the remaining 784
    // units with the break and "x" form a last part of 786.
    QTest::newRow("pairs, odd parts ending inside them") << pairs + u"\nx"_s << QString() << 1023 << 0;
    // Gives four parts, of 1, 2, 1 and 2 units.
    QTest::newRow("pairs, a character a part") << u"a𝔸b𝔸"_s << QString() << 1 << 0;
    QTest::newRow("edited in a long line") << longLine + u"\n"_s + longLine << u"<b>\n</b>"_s << 700 << 0;
    QTest::newRow("edited in short lines") << u"<p>a</p>\n"_s.repeated(300) << u"ў\n"_s << 64 << 0;
    QTest::newRow("only the first two") << longLine << QString() << 7 << 2;
    QTest::newRow("empty") << QString() << QString() << 16 << 0;
}

// The parts join up to the text as rawText() has it, seams left out, and each is as long as asked but where it
// would end inside a surrogate pair: then one longer.
void EditorTest::textInParts()
{
    QFETCH(QString, text);
    QFETCH(QString, insertedInTheMiddle);
    QFETCH(int, partLength);
    QFETCH(int, wanted);
    editor()->loadText(text);
    if (!insertedInTheMiddle.isEmpty()) {
        QTextCursor cursor = editor()->textCursor();
        // The count includes the seams between pieces, so this is only roughly the middle of the
        // text.
        cursor.setPosition(editor()->document()->characterCount() / 2);
        editor()->setTextCursor(cursor);
        form->insertAsPaste(insertedInTheMiddle);
    }
    const QString whole = editor()->rawText();

    QStringList parts;
    // Returning false stops the walk. The size is at least 1 after the append, so a wanted count
    // of 0 is never met and all parts are taken; with 2, the walk ends after the second. Each view
    // is copied, so nothing depends on it after the call.
    LinePieces::textInParts(*editor()->document(), [&](QStringView part) {
        parts.append(part.toString());
        return parts.size() != wanted;
    }, partLength);
    const QString joined = parts.join(QString());
    if (wanted == 0)
        QCOMPARE(joined, whole);
    else
        QCOMPARE(parts.size(), wanted);
    // Matters when the walk was stopped early: the parts taken must still be the beginning of the
    // text.
    QVERIFY(whole.startsWith(joined));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        // Only the final part of a full walk may be short; after an early stop every part must
        // have its full length.
        const bool last = wanted == 0 && i == parts.size() - 1;
        const bool endsInPair = part.size() == partLength + 1 && part.at(partLength - 1).isHighSurrogate();
        // The last part may not be empty, so an empty text must give no parts at all rather than
        // one empty part.
        QVERIFY2(last ? !part.isEmpty() && part.size() <= partLength + 1 : part.size() == partLength || endsInPair,
                 qPrintable(u"part %1 of %2 characters"_s.arg(i).arg(part.size())));
        QVERIFY(last || !part.back().isHighSurrogate());
    }
}

// Creates the QApplication that the widgets and the clipboard need.
QTEST_MAIN(EditorTest)
#include "tst_editor.moc"
