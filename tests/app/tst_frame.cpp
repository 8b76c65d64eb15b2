/*
 * Tests the frame window from outside, through key presses, mouse clicks and the widgets it shows.
 * init() gives each test a new frame that is not yet on screen; all but the font test then call
 * startUp(), which waits for the frame to be active and for its first document. From there the
 * tests open, activate and close documents and compare the menus, the window list, the editors'
 * texts and the keyboard focus. cleanup() destroys the frame and checks that no top-level window
 * outlives it.
 */
#include "framefixture.h"
#include "mdiedit.h"
#include "modalscript.h"
#include "programinfo.h"
#include "sourceeditor.h"
#include "startup.h"
#include "testsupport.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

class FrameTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first init(), so every frame is built in an application already set
    // up.
    void initTestCase() { setUpApplication(*qApp); }
    void init();
    void cleanup();

    void startUpShowsOneUntitledDocument();
    void windowsFontsStandForTheirLookAlikes_data();
    void windowsFontsStandForTheirLookAlikes();
    void newAddsActiveUntitledWindows();
    void menuBarFollowsActiveDocument();
    void shortcutsReachOnlyActiveDocument();
    void windowListShowsAndActivatesDocuments();
    void activeDocumentsEditorHasTheFocus_data();
    void activeDocumentsEditorHasTheFocus();
    void exitShowsPartingMessageThenCloses();

private:
    // A member and not a local of each test, so that cleanup() can destroy it and look for
    // leftovers even when a failed check has returned early from the test.
    std::unique_ptr<TFrameForm> frame;
};

// The warnings check comes first so that it is already in force while the frame's constructor
// runs.
void FrameTest::init()
{
    failOnQtWarnings();
    frame = std::make_unique<TFrameForm>();
}

// The frame has to go before the comparison, or it would itself count as a leftover.
// leftoverTopLevels() runs the deferred deletions first, so a widget that was only waiting for its
// deleteLater() is not reported.
void FrameTest::cleanup()
{
    frame.reset();
    QCOMPARE(leftoverTopLevels(), QWidgetList());
}

void FrameTest::startUpShowsOneUntitledDocument()
{
    // The timer already runs in a frame not yet shown, but it can fire only once events are
    // processed, so there is still no document here.
    auto *timer = frame->findChild<QTimer *>(QStringLiteral("Timer1"));
    QVERIFY(timer);
    QVERIFY(timer->isActive());
    QVERIFY2(documentsOf(*frame).isEmpty(), "the first document comes after the frame is on screen");

    QVERIFY(startUp(*frame));
    TEditForm *document = documentsOf(*frame).constFirst();
    QCOMPARE(document->windowTitle(), QStringLiteral("Без назовы"));
    QCOMPARE(document->FilePath, QStringLiteral("Без назовы"));
    QVERIFY(document->editor()->document()->isEmpty());
    QVERIFY(!document->isModified());
    QCOMPARE(activeDocument(*frame), document);
    QVERIFY(!timer->isActive());
    // Gives a timer that fired again the time to make a second document; the count must still be 1
    // afterwards.
    QTest::qWait(50);
    QCOMPARE(documentsOf(*frame).size(), 1);

    QCOMPARE(frame->windowTitle(), QStringLiteral("Veskor"));
    // The size is that of the whole window with its decorations, and the centre is compared with
    // the screen area left free by panels and docks.
    QCOMPARE(frame->frameGeometry().size(), QSize(807, 469));
    QCOMPARE(frame->frameGeometry().center(), frame->screen()->availableGeometry().center());
    // The cast gives both list elements the type QWidget *, without which the list's type could
    // not be deduced.
    for (const QWidget *window : {static_cast<QWidget *>(frame.get()), document->parentWidget()}) {
        QVERIFY(!window->windowIcon().isNull());
        QVERIFY(window->windowIcon().availableSizes().contains(QSize(32, 32)));
    }
}

// Makes eight rows: four families, each before and after a change of the fonts. The suffix keeps
// the row names apart, as in "Arial" and "Arial after the fonts changed".
void FrameTest::windowsFontsStandForTheirLookAlikes_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("afterFontsChange");
    for (bool afterFontsChange : {false, true}) {
        const char *when = afterFontsChange ? " after the fonts changed" : "";
        QTest::addRow("MS Sans Serif%s", when) << u"MS Sans Serif"_s << u"Liberation Sans"_s << afterFontsChange;
        QTest::addRow("Arial%s", when) << u"Arial"_s << u"Liberation Sans"_s << afterFontsChange;
        QTest::addRow("Comic Sans MS%s", when) << u"Comic Sans MS"_s << u"Liberation Sans"_s << afterFontsChange;
        QTest::addRow("MS Serif%s", when) << u"MS Serif"_s << u"Liberation Serif"_s << afterFontsChange;
    }
}

// Where the fonts the layouts name are missing, the labels are drawn in fonts of their metrics,
// also once the font database has been built anew.
void FrameTest::windowsFontsStandForTheirLookAlikes()
{
    QFETCH(QString, family);
    QFETCH(QString, shown);
    QFETCH(bool, afterFontsChange);
    // An installed family would resolve to itself and show nothing about the substitution.
    if (QFontDatabase::families().contains(family, Qt::CaseInsensitive))
        QSKIP("the font is installed");
    if (!QFontDatabase::families().contains(shown, Qt::CaseInsensitive))
        QSKIP("the stand-in is not installed (fonts-liberation2)");
    // addApplicationFontFromData() also returns -1 when it fails, so a value of 0 or more means
    // that there is a font to remove.
    int added = -1;
    if (afterFontsChange) {
        QFile font(u"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"_s);
        QVERIFY(font.open(QIODevice::ReadOnly));
        added = QFontDatabase::addApplicationFontFromData(font.readAll());
        QVERIFY(added >= 0);
    }
    // The family is resolved while the added font is still registered, and compared only after its
    // removal: a failing QCOMPARE returns at once and would leave the font in place for the rows
    // that follow.
    const QString resolved = QFontInfo(QFont(family, 8)).family();
    if (added >= 0)
        QFontDatabase::removeApplicationFont(added);
    QCOMPARE(resolved, shown);
}

void FrameTest::newAddsActiveUntitledWindows()
{
    QVERIFY(startUp(*frame));
    QList<QPoint> places{documentsOf(*frame).constFirst()->parentWidget()->pos()};
    // The counter is also the expected number of documents: start-up made the first, so three
    // presses lead to 2, 3 and 4. Each new position is checked against all earlier ones, not just
    // the last.
    for (int count = 2; count <= 4; ++count) {
        press(frame.get(), Qt::CTRL | Qt::Key_N);
        QCOMPARE(documentsOf(*frame).size(), count);
        TEditForm *latest = newestDocument(*frame);
        QCOMPARE(activeDocument(*frame), latest);
        QCOMPARE(latest->windowTitle(), QStringLiteral("Без назовы"));
        QVERIFY(latest->isVisible());
        QVERIFY2(!places.contains(latest->parentWidget()->pos()), "new windows cascade");
        places << latest->parentWidget()->pos();
    }
}

void FrameTest::menuBarFollowsActiveDocument()
{
    QVERIFY(startUp(*frame));
    TEditForm *first = documentsOf(*frame).constFirst();
    QCOMPARE(menuBarTitles(*frame), QStringList({"Файл", "Праўка", "Даведка"}));
    // Compares the menu objects and not their titles, since two documents have menus with the same
    // titles and only the pointer tells whose menu is in the bar.
    QCOMPARE(menuBarMenu(*frame, "Файл"), first->menus().constFirst());
    QVERIFY(titlesOf(menuBarMenu(*frame, "Файл")->actions()).contains("Зачыніць"));

    press(frame.get(), Qt::CTRL | Qt::Key_N);
    TEditForm *second = newestDocument(*frame);
    QCOMPARE(menuBarMenu(*frame, "Файл"), second->menus().constFirst());
    QCOMPARE(menuBarMenu(*frame, "Праўка"), second->menus().constLast());
    activate(*frame, first);
    QCOMPARE(menuBarTitles(*frame), QStringList({"Файл", "Праўка", "Даведка"}));
    QCOMPARE(menuBarMenu(*frame, "Файл"), first->menus().constFirst());

    // One press for each of the two open documents. The windows may disappear only after further
    // events, hence the waiting check.
    press(frame.get(), Qt::Key_F2);
    press(frame.get(), Qt::Key_F2);
    QTRY_VERIFY(documentsOf(*frame).isEmpty());
    QCOMPARE(menuBarTitles(*frame), QStringList({"Файл", "Даведка"}));
    QCOMPARE(titlesOf(menuBarMenu(*frame, "Файл")->actions()), QStringList({"Новы", "Адчыніць", "Выхад"}));
    QMenu *help = openMenuBarMenu(*frame, "Даведка");
    QVERIFY(help);
    // With no document open the menu has just its three fixed entries, the same three that the
    // window list test skips.
    QCOMPARE(help->actions().size(), 3);
    help->close();

    press(frame.get(), Qt::CTRL | Qt::Key_N);
    QCOMPARE(documentsOf(*frame).size(), 1);
    QCOMPARE(menuBarTitles(*frame), QStringList({"Файл", "Праўка", "Даведка"}));
}

void FrameTest::shortcutsReachOnlyActiveDocument()
{
    QVERIFY(startUp(*frame));
    TEditForm *first = documentsOf(*frame).constFirst();
    // Typed straight into the given editor, whatever has the focus, while press() goes to the
    // focused widget.
    QTest::keyClicks(first->editor(), "first");
    press(frame.get(), Qt::CTRL | Qt::Key_N);
    TEditForm *second = newestDocument(*frame);
    QTest::keyClicks(second->editor(), "second");

    press(frame.get(), Qt::CTRL | Qt::Key_Q);
    QCOMPARE(second->editor()->toPlainText(), QString());
    QCOMPARE(first->editor()->toPlainText(), QStringLiteral("first"));

    activate(*frame, first);
    // Puts text into the inactive document, so that a Ctrl+Q reaching the wrong window would be
    // noticed by its loss.
    QTest::keyClicks(second->editor(), "again");
    press(frame.get(), Qt::CTRL | Qt::Key_Q);
    QCOMPARE(first->editor()->toPlainText(), QString());
    QCOMPARE(second->editor()->toPlainText(), QStringLiteral("again"));

    // Both open documents are candidates for the shortcut, yet it must add exactly one window: 3
    // and not 4, nor still 2.
    press(frame.get(), Qt::CTRL | Qt::Key_N);
    QCOMPARE(documentsOf(*frame).size(), 3);
    TEditForm *third = newestDocument(*frame);
    QCOMPARE(activeDocument(*frame), third);

    press(frame.get(), Qt::Key_F2);
    QTRY_COMPARE(documentsOf(*frame), QList<TEditForm *>({first, second}));
}

void FrameTest::windowListShowsAndActivatesDocuments()
{
    QTemporaryDir folder;
    // A single & in a menu text marks a mnemonic, so the name must be escaped there. iconText(),
    // unless set on its own, is the text without such marks: "R&&D.html" reads back as "R&D.html",
    // but an unescaped name would come back as "RD.html".
    const QString path = folder.filePath("R&D.html");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    QVERIFY(startUp(*frame));
    press(frame.get(), Qt::CTRL | Qt::Key_N);
    newestDocument(*frame)->LoadFile(path);
    press(frame.get(), Qt::CTRL | Qt::Key_N);
    const QList<TEditForm *> documents = documentsOf(*frame);
    QCOMPARE(documents.size(), 3);
    // The middle document is neither the first nor the newest, so a check mark that merely stuck
    // to either end would be caught.
    activate(*frame, documents[1]);

    auto *menu = frame->findChild<QMenu *>(QStringLiteral("Window1"));
    const auto openList = [this, menu] { return openMenuBarMenu(*frame, "Даведка") == menu; };
    // Drops the three fixed entries and leaves the separator and the documents, 1 + 3 = 4 here. It
    // reads the menu at each call, so entries made anew at the second opening are picked up.
    const auto entries = [menu] { return menu->actions().mid(3); };
    const auto checkedEntries = [&] {
        QStringList checked;
        for (const QAction *entry : entries()) {
            if (entry->isChecked())
                checked << entry->iconText();
        }
        return checked;
    };

    QVERIFY(openList());
    QCOMPARE(entries().size(), 4);
    QVERIFY(entries()[0]->isSeparator());
    QStringList captions;
    for (const QAction *entry : entries().mid(1)) {
        QVERIFY(entry->isCheckable());
        captions << entry->iconText();
    }
    QCOMPARE(captions, QStringList({"1 Без назовы", "2 R&D.html", "3 Без назовы"}));
    QCOMPARE(checkedEntries(), QStringList({"2 R&D.html"}));

    // Index 0 is the separator, so entry 3 is the third document, documents[2].
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entries()[3]).center());
    QTRY_VERIFY(!menu->isVisible());
    QCOMPARE(activeDocument(*frame), documents[2]);

    QVERIFY(openList());
    // Still four, so opening the menu again has not added the documents a second time.
    QCOMPARE(entries().size(), 4);
    QCOMPARE(checkedEntries(), QStringList({"3 Без назовы"}));
    menu->close();
}

enum class Activation { StartUp, New, NextWindow, WindowList, TitleBarClick, MessageClosed };
// Makes the enum known to Qt's meta-type system, through which the data table stores its cells.
Q_DECLARE_METATYPE(Activation)

void FrameTest::activeDocumentsEditorHasTheFocus_data()
{
    QTest::addColumn<Activation>("activation");
    QTest::newRow("start-up") << Activation::StartUp;
    QTest::newRow("New") << Activation::New;
    QTest::newRow("Ctrl+Tab") << Activation::NextWindow;
    QTest::newRow("window list") << Activation::WindowList;
    QTest::newRow("click on the title bar") << Activation::TitleBarClick;
    QTest::newRow("a message box closed") << Activation::MessageClosed;
}

// What the user types first goes into the text, whatever made the window active.
void FrameTest::activeDocumentsEditorHasTheFocus()
{
    QFETCH(Activation, activation);

    QVERIFY(startUp(*frame));
    if (activation != Activation::StartUp)
        press(frame.get(), Qt::CTRL | Qt::Key_N);
    const QList<TEditForm *> documents = documentsOf(*frame);
    // Holds for the cases that leave the newest document active; those that move to the other
    // window set it to the first one.
    TEditForm *expected = documents.constLast();
    switch (activation) {
    case Activation::StartUp:
    case Activation::New:
        break;
    case Activation::NextWindow:
        // With two documents open and the last one active, the next window wraps round to the
        // first.
        press(frame.get(), Qt::CTRL | Qt::Key_Tab);
        expected = documents.constFirst();
        break;
    case Activation::WindowList: {
        QMenu *menu = openMenuBarMenu(*frame, "Даведка");
        QVERIFY(menu);
        // Entries 0 to 2 are the fixed ones and 3 is the separator, so 4 is the first document.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().at(4)).center());
        QTRY_VERIFY(!menu->isVisible());
        expected = documents.constFirst();
        break;
    }
    case Activation::TitleBarClick: {
        QWidget *subWindow = documents.constFirst()->parentWidget();
        // Clicks 8 pixels below the window's top edge, in its title bar, and halfway across to
        // keep away from the buttons at the ends.
        QTest::mouseClick(subWindow, Qt::LeftButton, {}, QPoint(subWindow->width() / 2, 8));
        expected = documents.constFirst();
        break;
    }
    case Activation::MessageClosed: {
        ModalScript script;
        script.onMessageBox(clickOnlyButton);
        // QMessageBox::information() returns only when the box is closed, so a zero timer starts
        // it from the event loop instead of holding up the test here.
        RUN_ANSWERED(QTimer::singleShot(0, expected, [expected] { QMessageBox::information(expected, QStringLiteral("Veskor"), QStringLiteral("Тэкст")); });
                     QTRY_COMPARE(script.seen().size(), 1), script);
        frame->activateWindow(); // as a window manager does when the box has gone
        break;
    }
    }
    QCOMPARE(activeDocument(*frame), expected);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(expected->editor()));
    // Goes to whatever has the focus. The text must be exactly "x", which also shows that the keys
    // used to activate the window, such as Ctrl+Tab, left nothing in the editor.
    press(frame.get(), Qt::Key_X);
    QCOMPARE(expected->editor()->toPlainText(), QStringLiteral("x"));
}

void FrameTest::exitShowsPartingMessageThenCloses()
{
    QVERIFY(startUp(*frame));
    ModalScript script;
    script.onMessageBox(clickOnlyButton);
    RUN_ANSWERED(press(frame.get(), Qt::Key_F1), script);

    QCOMPARE(script.seen().size(), 1);
    QCOMPARE(script.seen()[0].title, QStringLiteral("Veskor"));
    QCOMPARE(script.seen()[0].text,
             QStringLiteral("Вы карыстаецеся праграмамі Ліфарэ? Калі б ён гэта ведаў, то быў бы вельмі задаволены. "
                            "Калі хочаце яго абрадаваць, пашліце ліст з водгукам на Э-мэй *")
                 + ProgramInfo::authorEmail() + u'*');
    QCOMPARE(script.seen()[0].icon, QMessageBox::NoIcon);
    QCOMPARE(script.seen()[0].buttons, QStringList{QStringLiteral("Добра")});
    // The frame must be hidden as soon as the answered key press is over, while the documents are
    // given time to go.
    QVERIFY(!frame->isVisible());
    QTRY_VERIFY(documentsOf(*frame).isEmpty());
}

// Supplies main() with a QApplication. The moc output is included after it because the Q_OBJECT
// class is defined in this source file and moc's code needs to see its definition.
QTEST_MAIN(FrameTest)
#include "tst_frame.moc"
