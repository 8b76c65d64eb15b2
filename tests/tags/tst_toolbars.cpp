/*
 * Clicks the toolbar and panel buttons by object name and checks what the user would then get: the
 * tags written, the faces of the button pairs, the places of the strips, the names for assistive
 * technology and the route of context menus. Most tests use a StripsDriver of their own, whose
 * run() performs the clicks in order and whose counters and lists tell the outcome. Strips are
 * built on first showing, so a test must open a strip, or call buildEveryStrip(), before it looks
 * for controls inside.
 */
#include "stripsdriver.h"
#include "testsupport.h"

#include <QContextMenuEvent>
#include <QToolButton>

using namespace Qt::StringLiterals;

class ToolbarsTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { failOnQtWarnings(); }
    void structuralPairs_data();
    void structuralPairs();
    void newStripsStartFresh();
    void stacking_data();
    void stacking();
    void stripsSpanTheWidth();
    void pictureButtonsAreNamedAndTakeNoFocus();
    void pictureButtonsShowTheirPictures();
    void noVisibleButtonIsCovered_data();
    void noVisibleButtonIsCovered();
    void stripsAreNamed();
    void contextMenuIsLeftToTheWindow_data();
    void contextMenuIsLeftToTheWindow();
    void stripsAreBuiltWhenFirstShown();
};

// The face each structural pair offers: the name of the button under the pointer.
static QStringList faces(const StripsDriver &driver)
{
    QStringList names;
    // Each name only marks a place: once SpeedButton2 has been clicked, the button found there is
    // its partner, with the name "</html>". The order here fixes the order of the expected lists:
    // html, head, body, title.
    for (const char *upper : {"SpeedButton2", "SpeedButton4", "SpeedButton8", "SpeedButton6"})
        names << driver.underPointer(QLatin1String(upper))->accessibleName();
    return names;
}

void ToolbarsTest::structuralPairs_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("appended");
    QTest::addColumn<QStringList>("faces");

    QTest::newRow("new") << QStringList{} << QStringList{}
                         << QStringList{"<html>", "<head>", "<body>", "<title>"};
    QTest::newRow("html then head")
        << QStringList{"SpeedButton2", "SpeedButton4"} << QStringList{"<html>", "<head>"}
        << QStringList{"</html>", "</head>", "<body>", "<title>"};
    QTest::newRow("closing tag brings the opening back")
        << QStringList{"SpeedButton2", "SpeedButton1"} << QStringList{"<html>", "</html>"}
        << QStringList{"<html>", "<head>", "<body>", "<title>"};
    // The body pair is clicked twice and ends on its opening tag; the title pair is clicked three
    // times, 6, 5, 6, and ends on "</title>".
    QTest::newRow("pairs alternate independently")
        << QStringList{"SpeedButton8", "SpeedButton6", "SpeedButton7", "SpeedButton5", "SpeedButton6"}
        << QStringList{"<body>", "<title>", "</body>", "</title>", "<title>"}
        << QStringList{"<html>", "<head>", "<body>", "</title>"};
}

void ToolbarsTest::structuralPairs()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, appended);
    QFETCH(QStringList, faces);

    StripsDriver driver;
    QVERIFY(driver.run(steps));
    QCOMPARE(driver.appendedLines(), appended);
    // The fetched variable hides the function of the same name, hence the leading colons.
    QCOMPARE(::faces(driver), faces);
    // These tags must arrive as appended lines, never as insertions.
    QCOMPARE(driver.inserted.count(), 0);
}

void ToolbarsTest::newStripsStartFresh()
{
    // The first driver stays alive with its pairs switched and its second toolbar open while the
    // second is checked, so state shared between instances would show.
    StripsDriver first;
    QVERIFY(first.run({"SpeedButton2", "SpeedButton4", "SpeedButton8", "SpeedButton6", "SpeedButton10"}));

    StripsDriver second;
    QCOMPARE(faces(second), (QStringList{"<html>", "<head>", "<body>", "<title>"}));
    QCOMPARE(second.underPointer("SpeedButton10")->objectName(), "SpeedButton10");
    QCOMPARE(second.shown(), QStringList{});
}

void ToolbarsTest::stacking_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("shown"); // "name y height", top to bottom
    QTest::addColumn<int>("height");

    // The main toolbar alone takes 25 pixels; it is not in the list of shown strips, though the
    // height counts it.
    QTest::newRow("new") << QStringList{} << QStringList{} << 25;
    QTest::newRow("second toolbar") << QStringList{"SpeedButton10"} << QStringList{"Panel2 25 25"} << 50;
    QTest::newRow("font then anchor")
        << QStringList{"SpeedButton10", "SpeedButton19", "SpeedButton11"}
        << QStringList{"Panel2 25 25", "Options9 50 47", "Options1 97 47"} << 144;
    // A second click on an opening button must neither close the panel nor move it. The height is
    // 25 + 25 + 23 + 47 = 120.
    QTest::newRow("anchor then style block, each opened twice")
        << QStringList{"SpeedButton10", "SpeedButton11", "SpeedButton12", "SpeedButton11", "SpeedButton12"}
        << QStringList{"Panel2 25 25", "Options2 50 23", "Options1 73 47"} << 120;
    // Closing Options9 with ccancel moves Options1 up by 47, from 97 to 50, and the height drops
    // from 144 to 97.
    QTest::newRow("closed panel leaves no gap")
        << QStringList{"SpeedButton10", "SpeedButton19", "SpeedButton11", "ccancel"}
        << QStringList{"Panel2 25 25", "Options1 50 47"} << 97;
    QTest::newRow("second toolbar hidden, panels stay open")
        << QStringList{"SpeedButton10", "SpeedButton19", "SpeedButton11", "SpeedButton9"}
        << QStringList{"Options9 25 47", "Options1 72 47"} << 119;
    QTest::newRow("second toolbar back above the panels")
        << QStringList{"SpeedButton10", "SpeedButton19", "SpeedButton11", "SpeedButton9", "SpeedButton10"}
        << QStringList{"Panel2 25 25", "Options9 50 47", "Options1 97 47"} << 144;
}

void ToolbarsTest::stacking()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, shown);
    QFETCH(int, height);

    StripsDriver driver;
    QVERIFY(driver.run(steps));
    QStringList actual;
    for (const QWidget *strip : driver.shownStrips())
        actual << QStringLiteral("%1 %2 %3").arg(strip->objectName()).arg(strip->y()).arg(strip->height());
    QCOMPARE(actual, shown);
    QCOMPARE(driver.strips.height(), height);
    // Counts cannot be negative, so a zero sum means both are zero: opening and closing strips
    // writes nothing.
    QCOMPARE(driver.inserted.count() + driver.appended.count(), 0);
}

void ToolbarsTest::stripsSpanTheWidth()
{
    StripsDriver driver;
    // SpeedButton24 writes a fragment and opens no strip, so two strips are shown here, Panel2 and
    // Options1.
    QVERIFY(driver.run({"SpeedButton10", "SpeedButton11", "SpeedButton24"}));
    driver.strips.resize(800, driver.strips.height());
    driver.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&driver.window));
    // The second resize comes while the window is on screen, so the strips must follow a live
    // change of width and not just take the width they had at first showing.
    driver.strips.resize(900, driver.strips.height());

    const QList<QWidget *> shown = driver.shownStrips() << driver.widget("Panel1");
    QCOMPARE(shown.size(), 3);
    for (const QWidget *strip : shown)
        QCOMPARE(strip->width(), 900);
    // Widening must leave the stack as it was: 25 + 25 + 47 = 97.
    QCOMPARE(driver.strips.height(), 97);
}

void ToolbarsTest::pictureButtonsAreNamedAndTakeNoFocus()
{
    StripsDriver driver;
    driver.buildEveryStrip();
    const QList<QToolButton *> buttons = driver.strips.findChildren<QToolButton *>();
    // The exact count also keeps the loop below from passing on an empty or partial list.
    QCOMPARE(buttons.size(), 24);
    for (const QToolButton *button : buttons) {
        QVERIFY2(!button->accessibleName().isEmpty(), qPrintable(button->objectName()));
        QVERIFY2(button->toolTip().isEmpty(), qPrintable(button->objectName()));
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        QVERIFY(!button->autoRaise());
    }
}

// The pictures are embedded in the tags library itself: a test that links nothing else sees them.
void ToolbarsTest::pictureButtonsShowTheirPictures()
{
    StripsDriver driver;
    driver.buildEveryStrip();
    // The search goes through all levels and finds hidden buttons too, so pictures in closed
    // strips are checked as well. Each is asked for at the size its button draws it.
    const QList<QToolButton *> buttons = driver.strips.findChildren<QToolButton *>();
    QCOMPARE(buttons.size(), 24);
    for (const QToolButton *button : buttons)
        QVERIFY2(!button->icon().pixmap(button->iconSize()).isNull(), qPrintable(button->objectName()));
}

void ToolbarsTest::noVisibleButtonIsCovered_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("new") << QStringList{};
    QTest::newRow("second toolbar") << QStringList{"SpeedButton10"};
    QTest::newRow("every pair on its lower face")
        << QStringList{"SpeedButton2", "SpeedButton4", "SpeedButton8", "SpeedButton6", "SpeedButton10",
                       "SpeedButton14", "bnever", "SpeedButton16", "BitBtn2", "SpeedButton18", "BitBtn6"};
    QTest::newRow("pairs back on their upper face")
        << QStringList{"SpeedButton2", "SpeedButton1", "SpeedButton10", "SpeedButton9"};
}

// What assistive technology offers is what the screen shows: of a stacked pair only the face on top.
void ToolbarsTest::noVisibleButtonIsCovered()
{
    QFETCH(QStringList, steps);

    StripsDriver driver;
    // isVisible() is true only when every ancestor is shown as well, so without this line no
    // button would be collected.
    driver.window.show();
    QVERIFY(driver.run(steps));
    QList<const QToolButton *> visible;
    for (const QToolButton *button : driver.strips.findChildren<QToolButton *>()) {
        if (button->isVisible())
            visible << button;
    }
    // Guards against a run in which nothing is visible and the loops below check nothing.
    QVERIFY(visible.size() >= 5);
    for (const QToolButton *button : std::as_const(visible)) {
        QCOMPARE(driver.underPointer(button->objectName()), button);
        for (const QToolButton *other : std::as_const(visible)) {
            // Window coordinates make buttons from different strips comparable. For example,
            // buttons 23 wide at x 0 and x 22 overlap in one column and pass; at x 0 and x 21 they
            // overlap in two and fail.
            const QRect a(button->mapTo(&driver.window, QPoint()), button->size());
            const QRect b(other->mapTo(&driver.window, QPoint()), other->size());
            // The layout lets neighbours share their one-pixel edge.
            QVERIFY2(button == other || !a.intersected(b).isValid() || a.intersected(b).width() <= 1,
                     qPrintable(button->objectName() + u' ' + other->objectName()));
        }
    }
}

void ToolbarsTest::stripsAreNamed()
{
    StripsDriver driver;
    driver.buildEveryStrip();
    QStringList names;
    // The digits in the pattern leave out helper children such as Fragments. Panel1, Panel2 and
    // Options1 to Options14 make the 16 expected.
    for (const QWidget *strip : driver.strips.findChildren<QWidget *>(QRegularExpression(u"^(Panel|Options)\\d+$"_s)))
        names << strip->accessibleName();
    QCOMPARE(names.size(), 16);
    QVERIFY2(!names.contains(QString()), qPrintable(names.join(u" | "_s)));
    // If two strips had the same name, the list would shrink here and the second count would fail.
    names.removeDuplicates();
    QCOMPARE(names.size(), 16);
}

void ToolbarsTest::contextMenuIsLeftToTheWindow_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("main toolbar") << "Panel1";
    QTest::newRow("picture button") << "SpeedButton2";
    QTest::newRow("panel label") << "ahrefLabel";
    QTest::newRow("panel button") << "aok";
}

// The document window owns the context menu of the strips.
void ToolbarsTest::contextMenuIsLeftToTheWindow()
{
    QFETCH(QString, control);

    // Stands in for the document window and counts the menu requests that reach it.
    struct Window : QWidget
    {
        int menus = 0;
        void contextMenuEvent(QContextMenuEvent *) override { ++menus; }
    } window;
    auto *strips = new TagStrips(&window);
    // Opens the second toolbar and a panel first, as controls inside a strip cannot be found until
    // it is built.
    for (const char *button : {"SpeedButton10", "SpeedButton11"})
        strips->findChild<QAbstractButton *>(QLatin1String(button))->click();
    QWidget *target = strips->findChild<QWidget *>(control);
    QVERIFY(target);

    // A widget that ignores a context menu event lets Qt pass it on to its parent. A count of 1
    // therefore means that no control or strip on the way kept the event for itself.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(1, 1), target->mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(target, &event);
    QCOMPARE(window.menus, 1);
}

// A new window builds only what it shows; each strip comes when first shown, the fragments
// when first written.
void ToolbarsTest::stripsAreBuiltWhenFirstShown()
{
    StripsDriver driver;
    driver.window.show();
    // Lists the strips and the fragment holder that exist so far, open or closed. Sorting makes
    // the result independent of the order they were built in; Panel1 is left out of the pattern.
    const auto built = [&driver] {
        QStringList names;
        for (const QWidget *strip : driver.strips.findChildren<QWidget *>(
                 QRegularExpression(u"^(Panel2|Options\\d+|Fragments)$"_s), Qt::FindDirectChildrenOnly))
            names << strip->objectName();
        names.sort();
        return names;
    };
    QCOMPARE(built(), QStringList());
    QVERIFY(driver.run({"SpeedButton10", "SpeedButton14"}));
    QCOMPARE(built(), (QStringList{"Options3", "Panel2"}));
    // The cancelled panels stay in the list: closing a strip hides it and does not destroy it.
    QVERIFY(driver.run({"bcancel", "SpeedButton11", "acancel"}));
    QCOMPARE(built(), (QStringList{"Options1", "Options3", "Panel2"}));
    QVERIFY(driver.run({"SpeedButton24"}));
    QCOMPARE(built(), (QStringList{"Fragments", "Options1", "Options3", "Panel2"}));
    // A single insertion in the whole run: opening and cancelling the panels added none.
    QCOMPARE(driver.insertions(), QStringList{"<br>"});
}

QTEST_MAIN(ToolbarsTest)
#include "tst_toolbars.moc"
