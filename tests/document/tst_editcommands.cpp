/*
 * Drives the edit commands through real key presses and mouse clicks in a visible main window and
 * compares the text, the selection and the clipboard afterwards. init starts each test with "hello
 * world" in the editor, an extra input field in the tag strips and an empty clipboard. Shortcuts
 * and context menu items share one table of results, expectedOutcome, since both must do the same.
 * The other tests cover when items are enabled, closing from the context menu, and undo. The
 * helpers look everything up through form, so a test that swaps the window has to point form at
 * the new one.
 */
#include "mdiedit.h"
#include "menufixture.h"
#include "modalscript.h"
#include "sourceeditor.h"
#include "tagstrips.h"
#include "testhelpers.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

// The edit commands as the frame offers them: the document's menus in a
// visible menu bar, their shortcuts pressed wherever the focus is.
class EditCommandsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void shortcuts_data();
    void shortcuts();
    void enablingRule_data();
    void enablingRule();
    void shortcutsOutliveTheMenu();
    void contextMenuItems_data();
    void contextMenuItems();
    void contextMenuClose();
    void clear_data();
    void clear();
    void undoAndRedo();
    void clearThenAppendLineKeepsThePageInReach();

private:
    SourceEditor *editor() const { return form->editor(); }
    QAction *action(const QString &name) const { return form->findChild<QAction *>(name); }
    QMenu *editMenu() const { return form->findChild<QMenu *>(u"Edit1"_s); }
    void setClipboard(const QString &kind);
    void openEditMenu();
    // Right-clicks the strips, away from the field, and acts on the context menu while it is up.
    bool onContextMenu(const std::function<void(QMenu *)> &act);
    // What the context menu offers when it is opened now, as "name:enabled" pairs.
    QStringList contextMenuStates();

    QTemporaryDir settings;
    std::unique_ptr<QMainWindow> window;
    // A QPointer, so it turns null by itself when the window is deleted; contextMenuClose relies
    // on this.
    QPointer<TEditForm> form;
    QLineEdit *field = nullptr;
};

namespace {

const QString editorText = u"hello world"_s;
const QString fieldText = u"field text"_s;

// The clipboard in a few words: "text:…", "picture" or "nothing".
QString clipboardState()
{
    // Text is looked for first, so a clipboard that holds both text and a picture counts as text.
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (data && data->hasText())
        return u"text:"_s + data->text();
    if (data && data->hasImage())
        return u"picture"_s;
    return u"nothing"_s;
}

// Clicks the menu's item of that text; false if it has none.
bool clickItem(QMenu *menu, const QString &text)
{
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions) {
        if (action->text() == text) {
            // A real click at the item's place, so the menu reacts and closes as it does for a
            // user. The method returns at once, without using the menu again.
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            return true;
        }
    }
    return false;
}

// The editor's text, its selection and the clipboard after a command, in the form that rawText,
// selectedRawText and clipboardState return them.
struct Outcome
{
    QString text;
    QString selected;
    QString clipboard;
};

// What each shortcut leaves when "world" is selected or the caret stands before it.
Outcome expectedOutcome(char key, bool selection, const QString &clipboard)
{
    const QString unchangedSelection = selection ? u"world"_s : QString();
    // The row's word "text" becomes "text:clip", as setClipboard puts "clip" there; "picture" and
    // "nothing" already read as clipboardState gives them.
    const QString clipboardBefore = clipboard == u"text"_s ? u"text:clip"_s : clipboard;
    switch (key) {
    case 'X':
        // Without a selection, cutting leaves both the text and the clipboard as they were.
        return selection ? Outcome{u"hello "_s, QString(), u"text:world"_s} : Outcome{editorText, QString(), clipboardBefore};
    case 'C':
        return {editorText, unchangedSelection, selection ? u"text:world"_s : clipboardBefore};
    case 'V':
        // With a picture or nothing to paste, even a selection stays as it was and is not deleted.
        if (clipboard != u"text"_s)
            return {editorText, unchangedSelection, clipboardBefore};
        // Pasting over "world" gives "hello clip"; with the caret at position 6 it gives "hello
        // clipworld".
        return {selection ? u"hello clip"_s : u"hello clipworld"_s, QString(), clipboardBefore};
    case 'D':
        // Removes the selection like a cut, but the clipboard keeps what it had.
        return {selection ? u"hello "_s : editorText, QString(), clipboardBefore};
    case 'A':
        return {editorText, editorText, clipboardBefore};
    default: // 'Q'
        // Clears the whole text whatever is selected, and leaves the clipboard alone.
        return {QString(), QString(), clipboardBefore};
    }
}

}

void EditCommandsTest::initTestCase()
{
    QVERIFY(settings.isValid());
    keepQtSettingsIn(settings.path());
}

void EditCommandsTest::init()
{
    failOnQtWarnings();
    form = new TEditForm;
    window = windowWithMenusOf(form);
    // A field that comes after the window was built, as an option panel's field may.
    field = new QLineEdit(form->findChild<TagStrips *>());
    field->setText(fieldText);
    // Selects "field", so that a command that wrongly acted on the field would show in its text or
    // its selection.
    field->setSelection(0, 5);

    window->resize(640, 480);
    window->show();
    // Shortcuts and focus need an active window, so waiting until it is merely exposed would not
    // be enough.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    editor()->loadText(editorText);
    // Emptied for each test, as the clipboard outlives the window and would carry text over from
    // the test before.
    QGuiApplication::clipboard()->clear();
}

void EditCommandsTest::cleanup()
{
    window.reset();
}

void EditCommandsTest::setClipboard(const QString &kind)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (kind == u"text"_s) {
        clipboard->setText(u"clip"_s);
    } else if (kind == u"picture"_s) {
        // An image without any text, which the paste command must treat as nothing to paste.
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::red);
        clipboard->setImage(picture);
    } else {
        clipboard->clear();
    }
}

void EditCommandsTest::shortcuts_data()
{
    QTest::addColumn<char>("key");
    QTest::addColumn<bool>("inField");
    QTest::addColumn<bool>("selection");
    QTest::addColumn<QString>("clipboard");

    // Six keys, two places for the focus, with and without a selection, and three clipboard states
    // make 72 rows.
    for (char key : {'X', 'C', 'V', 'D', 'A', 'Q'}) {
        for (bool inField : {false, true}) {
            for (bool selection : {true, false}) {
                for (const QString &clipboard : {u"text"_s, u"nothing"_s, u"picture"_s}) {
                    const QString name = u"Ctrl+%1 in the %2, %3, %4 on the clipboard"_s.arg(QChar::fromLatin1(key),
                                                                                               inField ? u"field"_s : u"editor"_s,
                                                                                               selection ? u"selection"_s : u"no selection"_s,
                                                                                               clipboard);
                    QTest::newRow(qPrintable(name)) << key << inField << selection << clipboard;
                }
            }
        }
    }
}

void EditCommandsTest::shortcuts()
{
    QFETCH(char, key);
    QFETCH(bool, inField);
    QFETCH(bool, selection);
    QFETCH(QString, clipboard);

    // Position 6 is the "w" of "hello world": a length of 5 selects "world", and 0 just puts the
    // caret before it.
    if (selection)
        editor()->selectCharacter(6, 5);
    else
        editor()->selectCharacter(6, 0);
    setClipboard(clipboard);
    // The cast gives both branches one type, as a QLineEdit pointer and a SourceEditor pointer
    // have no common one by themselves.
    QWidget *focus = inField ? static_cast<QWidget *>(field) : editor();
    focus->setFocus();
    // Focus can arrive later than the call, and a key sent before then might not find its
    // shortcut.
    QTRY_VERIFY(focus->hasFocus());

    QTest::keyClick(focus, QTest::asciiToKey(key), Qt::ControlModifier);

    // inField is not passed on: a shortcut pressed in the field must act on the editor just as one
    // pressed there does.
    const Outcome expected = expectedOutcome(key, selection, clipboard);
    QCOMPARE(editor()->rawText(), expected.text);
    QCOMPARE(editor()->selectedRawText(), expected.selected);
    QCOMPARE(clipboardState(), expected.clipboard);
    // The key never reaches the field.
    QCOMPARE(field->text(), fieldText);
    QCOMPARE(field->selectedText(), u"field"_s);
}

void EditCommandsTest::openEditMenu()
{
    QMenuBar *bar = window->menuBar();
    // Opened with a click on the menu bar, so that whatever runs when the menu opens, the enabling
    // rule included, runs here too.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(editMenu()->menuAction()).center());
    QTRY_VERIFY(editMenu()->isVisible());
}

bool EditCommandsTest::onContextMenu(const std::function<void(QMenu *)> &act)
{
    bool acted = false;
    ModalScript script;
    // Runs while the menu is up. Choosing an item closes the menu by itself; when act has just
    // looked at it, it is closed here so that it does not stay open over the next step.
    script.onMenu([&act, &acted](QMenu *menu) {
        act(menu);
        acted = true;
        if (menu->isVisible())
            menu->close();
    });
    // Started before the click, so the script is already waiting when the menu appears.
    script.start();
    // Through the window, where a right click becomes a context-menu event as it does on screen.
    QWidget *strips = form->findChild<TagStrips *>();
    // Five pixels from the right edge and halfway down, given in the window's coordinates because
    // the click goes to the window and not to the strips.
    const QPoint where = strips->mapTo(window.get(), QPoint(strips->width() - 5, strips->height() / 2));
    QTest::mouseClick(window->windowHandle(), Qt::RightButton, {}, where);
    // The click may return before the menu has been handled, so the result is waited for; a menu
    // that does not come gives false after the timeout.
    const bool shown = QTest::qWaitFor([&acted] { return acted; });
    script.stop();
    return shown && script.done();
}

QStringList EditCommandsTest::contextMenuStates()
{
    QStringList states;
    const bool shown = onContextMenu([&states](QMenu *menu) {
        const QList<QAction *> actions = menu->actions();
        for (const QAction *item : actions) {
            // Gives entries such as "Уставіць:off"; separators have no text and are left out.
            if (!item->isSeparator())
                states << item->text() + (item->isEnabled() ? u":on"_s : u":off"_s);
        }
    });
    // Empty when no menu came up, which the caller's comparison reports.
    return shown ? states : QStringList();
}

void EditCommandsTest::enablingRule_data()
{
    QTest::addColumn<bool>("selection");
    QTest::addColumn<QString>("clipboard");

    for (bool selection : {true, false}) {
        for (const QString &clipboard : {u"text"_s, u"nothing"_s, u"picture"_s})
            QTest::newRow(qPrintable(u"%1, %2 on the clipboard"_s.arg(selection ? u"selection"_s : u"no selection"_s, clipboard)))
                << selection << clipboard;
    }
}

void EditCommandsTest::enablingRule()
{
    QFETCH(bool, selection);
    QFETCH(QString, clipboard);

    // Until the rule first runs, everything in the context menu is enabled, whatever the state.
    editor()->selectCharacter(0, selection ? 5 : 0);
    setClipboard(clipboard);
    // Stays as expected for all six rows, even those with no selection or an empty clipboard, so
    // this comparison has to come before the Edit menu is first opened.
    const QStringList allOn{u"Выразаць:on"_s, u"Капіяваць:on"_s, u"Уставіць:on"_s, u"Выдаліць:on"_s,
                            u"Выдзеліць усё:on"_s, u"Ачысьціць:on"_s, u"Зачыніць:on"_s};
    QCOMPARE(contextMenuStates(), allOn);

    // Opening the Edit menu runs the rule, and the actions are checked while it is still up,
    // because closing it makes their shortcuts usable again.
    openEditMenu();
    // A picture counts as nothing to paste, the same as an empty clipboard.
    const bool hasText = clipboard == u"text"_s;
    QCOMPARE(action(u"Cut1"_s)->isEnabled(), selection);
    QCOMPARE(action(u"Copy1"_s)->isEnabled(), selection);
    QCOMPARE(action(u"Paste1"_s)->isEnabled(), hasText);
    QCOMPARE(action(u"Delete1"_s)->isEnabled(), selection);
    QVERIFY(action(u"SelectAll1"_s)->isEnabled());
    QVERIFY(action(u"Clear1"_s)->isEnabled());
    QTest::keyClick(editMenu(), Qt::Key_Escape);
    QTRY_VERIFY(!editMenu()->isVisible());

    // The context menu keeps what the rule gave it, though the state has changed since.
    editor()->selectCharacter(0, selection ? 0 : 5);
    // Both conditions are turned round. With a selection and text at first, there is now a bare
    // caret and an empty clipboard, and yet cut, copy and paste must still read ":on".
    setClipboard(hasText ? u"nothing"_s : u"text"_s);
    const auto on = [](bool enabled) { return enabled ? u":on"_s : u":off"_s; };
    // Выдаліць is expected on in every row, although the Edit menu's Delete1 was disabled without
    // a selection: the rule does not reach this item of the context menu.
    QCOMPARE(contextMenuStates(), (QStringList{u"Выразаць"_s + on(selection), u"Капіяваць"_s + on(selection),
                                               u"Уставіць"_s + on(hasText), u"Выдаліць:on"_s, u"Выдзеліць усё:on"_s,
                                               u"Ачысьціць:on"_s, u"Зачыніць:on"_s}));
}

void EditCommandsTest::shortcutsOutliveTheMenu()
{
    // Opened with nothing to cut or paste, the menu disables those items; their keys work again once it closed.
    editor()->selectCharacter(6, 0);
    openEditMenu();
    // Shows that the menu really disabled the item; otherwise the key presses below would prove
    // nothing.
    QVERIFY(!action(u"Cut1"_s)->isEnabled());
    QTest::keyClick(editMenu(), Qt::Key_Escape);
    QTRY_VERIFY(!editMenu()->isVisible());

    editor()->setFocus();
    // The cut leaves "hello " and puts "world" on the clipboard, so the paste at the caret brings
    // the whole text back. One round trip tests both keys.
    editor()->selectCharacter(6, 5);
    QTest::keyClick(editor(), Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(editor()->rawText(), u"hello "_s);
    QTest::keyClick(editor(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(editor()->rawText(), editorText);
}

void EditCommandsTest::contextMenuItems_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<char>("key"); // the menu bar's command that the item shares
    QTest::addColumn<bool>("selection");
    QTest::addColumn<QString>("clipboard");

    // Each item is paired with the letter of the shortcut that does the same, so expectedOutcome
    // serves both tests. With and without a selection this gives twelve rows, and the one after
    // the loop makes thirteen.
    const QList<std::pair<QString, char>> items{{u"Выразаць"_s, 'X'}, {u"Капіяваць"_s, 'C'}, {u"Уставіць"_s, 'V'},
                                                {u"Выдаліць"_s, 'D'}, {u"Выдзеліць усё"_s, 'A'}, {u"Ачысьціць"_s, 'Q'}};
    for (const auto &[item, key] : items) {
        for (bool selection : {true, false}) {
            QTest::newRow(qPrintable(u"%1, %2"_s.arg(item, selection ? u"selection"_s : u"no selection"_s)))
                << item << key << selection << u"text"_s;
        }
    }
    // Enabled until the rule first runs, so chosen with nothing to paste.
    QTest::newRow("Уставіць, nothing on the clipboard") << u"Уставіць"_s << 'V' << false << u"nothing"_s;
}

void EditCommandsTest::contextMenuItems()
{
    QFETCH(QString, item);
    QFETCH(char, key);
    QFETCH(bool, selection);
    QFETCH(QString, clipboard);

    editor()->selectCharacter(6, selection ? 5 : 0);
    setClipboard(clipboard);
    bool chosen = false;
    // Two things can go wrong and are told apart: no menu came up, or it came up without an item
    // of that text.
    QVERIFY(onContextMenu([&](QMenu *menu) { chosen = clickItem(menu, item); }));
    QVERIFY(chosen);

    const Outcome expected = expectedOutcome(key, selection, clipboard);
    QCOMPARE(editor()->rawText(), expected.text);
    QCOMPARE(editor()->selectedRawText(), expected.selected);
    QCOMPARE(clipboardState(), expected.clipboard);
}

void EditCommandsTest::contextMenuClose()
{
    // In a frame the window sits in a sub-window, which is what closes.
    auto *area = new QMdiArea;
    window->setCentralWidget(area);
    QMdiSubWindow *subWindow = area->addSubWindow(new TEditForm);
    // Closing a sub-window normally just hides it; with this attribute it is deleted, and the
    // document inside goes with it.
    subWindow->setAttribute(Qt::WA_DeleteOnClose);
    // From here on form means the window in the sub-window, so onContextMenu right-clicks its
    // strips and not those made in init.
    form = qobject_cast<TEditForm *>(subWindow->widget());
    subWindow->show();
    QTRY_VERIFY(form->isVisible());
    const QPointer<QMdiSubWindow> watched(subWindow);

    bool chosen = false;
    QVERIFY(onContextMenu([&chosen](QMenu *menu) { chosen = clickItem(menu, u"Зачыніць"_s); }));
    QVERIFY(chosen);
    // Deletion after a close is put off to the event loop, so it is waited for here. The document
    // is a child of the sub-window and is gone by the same moment.
    QTRY_VERIFY(!watched);
    QVERIFY(!form);
}

void EditCommandsTest::clear_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << QString();
    QTest::newRow("several lines") << u"<p>\ntext\n"_s;
}

void EditCommandsTest::clear()
{
    QFETCH(QString, text);

    editor()->loadText(text);
    action(u"Clear2"_s)->trigger();

    QCOMPARE(editor()->rawText(), QString());
    // Clearing an empty text changes nothing, so it must not mark the window as modified.
    QCOMPARE(form->isModified(), !text.isEmpty());
}

// Undo and Redo in the menu: enabled as the editor can undo and redo, each of Redo's keys redoing.
void EditCommandsTest::undoAndRedo()
{
    const QString before = editor()->rawText();
    editor()->setFocus();
    // Opens the menu each time, as the states are wanted as a user would see them, and closes it
    // again before returning. The result is Undo's state, then Redo's: "1 0" means that there is
    // something to undo and nothing to redo.
    const auto menuStates = [this] {
        openEditMenu();
        const QString states = u"%1 %2"_s.arg(action(u"Undo1"_s)->isEnabled()).arg(action(u"Redo1"_s)->isEnabled());
        QTest::keyClick(editMenu(), Qt::Key_Escape);
        // On failure QTRY_VERIFY returns without a value, which a lambda that gives a string
        // cannot do, so it sits in an inner one that gives nothing.
        [&] { QTRY_VERIFY(!editMenu()->isVisible()); }();
        return states;
    };
    QCOMPARE(action(u"Undo1"_s)->text(), u"Адмяніць"_s);
    QCOMPARE(action(u"Undo1"_s)->shortcut(), QKeySequence(u"Ctrl+Z"_s));
    QCOMPARE(action(u"Redo1"_s)->text(), u"Паўтарыць"_s);
    QCOMPARE(action(u"Redo1"_s)->shortcuts(), (QList<QKeySequence>{QKeySequence(u"Ctrl+Y"_s), QKeySequence(u"Ctrl+Shift+Z"_s)}));
    // Loading the text in init must not count as a step that can be undone.
    QCOMPARE(menuStates(), u"0 0"_s);

    QTest::keyClicks(editor(), u"abc"_s);
    const QString typed = editor()->rawText();
    QVERIFY(typed != before);
    QCOMPARE(menuStates(), u"1 0"_s);

    // One undo takes back all three letters, so typing without a pause is expected to form a
    // single step.
    action(u"Undo1"_s)->trigger();
    QCOMPARE(editor()->rawText(), before);
    QCOMPARE(menuStates(), u"0 1"_s);
    // Each round redoes and then undoes again, so the second key combination starts from the same
    // state as the first.
    for (QKeyCombination redo : {QKeyCombination(Qt::CTRL | Qt::Key_Y), QKeyCombination(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}) {
        QTest::keyClick(editor(), redo.key(), redo.keyboardModifiers());
        QCOMPARE(editor()->rawText(), typed);
        QTest::keyClick(editor(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(editor()->rawText(), before);
    }
}

void EditCommandsTest::clearThenAppendLineKeepsThePageInReach()
{
    editor()->loadText(u"<p>\nтэкст\n"_s);
    const QString page = editor()->rawText();
    action(u"Clear2"_s)->trigger();
    form->AppendLine(u"<html>"_s);
    // rawText gives the line's end as a paragraph separator and not as LF.
    QCOMPARE(editor()->rawText(), u"<html>\u2029"_s);

    // Clearing and appending have to be two steps of their own: the first undo removes the line
    // and leaves the text empty, the second brings back the whole page. Had the clearing dropped
    // the undo history, the page would be lost here.
    editor()->undo();
    QCOMPARE(editor()->rawText(), QString());
    editor()->undo();
    QCOMPARE(editor()->rawText(), page);
}

QTEST_MAIN(EditCommandsTest)
#include "tst_editcommands.moc"
