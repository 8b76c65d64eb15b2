/*
 * Tests the strips from the keyboard: where Tab goes, which controls take the focus, which label
 * belongs to which field, and how Enter and Esc stand in for a strip's buttons. Focus belongs to
 * the application as a whole, so the tests that need it first show their driver's window and wait
 * until it is active, then follow the focus by object name. The test of Enter and Esc takes two
 * drivers through the same preparation, clicks a button in one, presses the key in the other, and
 * expects both to end in the same state.
 */
#include "stripsdriver.h"
#include "testsupport.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

class KeyboardTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { failOnQtWarnings(); }
    // Runs after each row, when the driver on the test's stack is gone and its window with it. A
    // top-level window still alive here was left behind, and could take the focus in the next row.
    void cleanup() { QVERIFY(QApplication::topLevelWidgets().isEmpty()); }
    void tabOrder_data();
    void tabOrder();
    void buttonsLeaveTheFocusAlone();
    void focusedPushButtonsTakeEnterAndSpace_data();
    void focusedPushButtonsTakeEnterAndSpace();
    void everyFieldHasItsLabelAsBuddy();
    void keysPressTheStripsButtons_data();
    void keysPressTheStripsButtons();
};

// Focus works only in an active window.
static bool showActive(QWidget &window)
{
    window.show();
    window.activateWindow();
    // Activation comes from the window system as an event, so it has to be waited for; a time-out
    // returns false and fails the caller's QVERIFY.
    return QTest::qWaitForWindowActive(&window);
}

// Empty when nothing has the focus, so a lost focus appears in a comparison as a missing name and
// not as a crash.
static QString focused()
{
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}

void KeyboardTest::tabOrder_data()
{
    // The last step also matters by itself: tabOrder() reads from it whether the strip should have
    // taken the focus on opening.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("order");

    QTest::newRow("second toolbar") << QStringList{"SpeedButton10"} << QStringList{"Separator1", "Separator2"};
    QTest::newRow("anchor") << QStringList{"SpeedButton10", "SpeedButton11"}
                            << QStringList{"ahref", "atitle", "atext", "aclass", "atarget", "acancel", "aok"};
    QTest::newRow("style block") << QStringList{"SpeedButton10", "SpeedButton12"}
                                 << QStringList{"cssname", "csscancel", "cssok"};
    // The two buttons come between the fields here, so this order cannot be derived from "fields
    // first, then buttons".
    QTest::newRow("font") << QStringList{"SpeedButton10", "SpeedButton19"}
                          << QStringList{"ctext", "ccolor", "ccancel", "cok", "csize", "cface"};
    QTest::newRow("link") << QStringList{"SpeedButton10", "SpeedButton20"}
                          << QStringList{"lrel", "lhref", "ltitle", "ltype", "lcancel", "lok"};
    QTest::newRow("paragraph") << QStringList{"SpeedButton10", "SpeedButton21"}
                               << QStringList{"ptext", "palign", "pcancel", "pok"};
    QTest::newRow("bold prompt") << QStringList{"SpeedButton10", "SpeedButton14"}
                                 << QStringList{"bcancel", "bnever", "bnotnow", "bok"};
    QTest::newRow("bold text") << QStringList{"SpeedButton10", "SpeedButton14", "bok"}
                               << QStringList{"btext", "bdcancel", "bdok"};
    QTest::newRow("italic prompt") << QStringList{"SpeedButton10", "SpeedButton16"}
                                   << QStringList{"BitBtn1", "BitBtn2", "BitBtn3", "BitBtn4"};
    QTest::newRow("italic text") << QStringList{"SpeedButton10", "SpeedButton16", "BitBtn4"}
                                 << QStringList{"itext", "icancel", "iok"};
    QTest::newRow("underline prompt") << QStringList{"SpeedButton10", "SpeedButton18"}
                                      << QStringList{"BitBtn5", "BitBtn6", "BitBtn7", "BitBtn8"};
    QTest::newRow("underline text") << QStringList{"SpeedButton10", "SpeedButton18", "BitBtn8"}
                                    << QStringList{"utext", "ucancel", "uok"};
    QTest::newRow("ordered list") << QStringList{"SpeedButton10", "SpeedButton22"}
                                  << QStringList{"olno", "oltype", "olcancel", "olindex", "olok"};
    QTest::newRow("list items") << QStringList{"SpeedButton10", "SpeedButton22", "olindex"}
                                << QStringList{"litext", "lino", "licancel", "liok", "liplus"};
    // Not the same order as the list's own items: the plus button comes before cancel and done
    // here, but after them there.
    QTest::newRow("stand-alone items") << QStringList{"SpeedButton10", "SpeedButton23"}
                                       << QStringList{"litext2", "lino2", "liplus2", "licancel2", "liok2"};
    // Tab goes through the strips in the layout's order, whatever the order they were first opened in.
    const QStringList twoPanels{"Separator1", "Separator2", "cssname", "csscancel", "cssok", "ahref", "atitle",
                                "atext",      "aclass",     "atarget", "acancel",   "aok",   "Separator1"};
    // Separator1 stands at both ends to test the wrap: of the twelve Tabs, the eleventh reaches
    // aok and the twelfth goes round to the start.
    QTest::newRow("two panels opened in the layout's order")
        << QStringList{"SpeedButton10", "SpeedButton12", "SpeedButton11"} << twoPanels;
    QTest::newRow("two panels opened the other way round")
        << QStringList{"SpeedButton10", "SpeedButton11", "SpeedButton12"} << twoPanels;
}

void KeyboardTest::tabOrder()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, order);

    StripsDriver driver;
    QVERIFY(showActive(driver.window));
    QVERIFY(driver.run(steps));
    // Showing a panel does not focus it, unless the user asked for the text field through "Дадаткова...".
    const bool askedForText = QStringList{"bok", "BitBtn4", "BitBtn8"}.contains(steps.last());
    // Checks both directions at once. After bok the text field must already have the focus; after
    // SpeedButton14 the prompt's first button must not, nor may litext after olindex.
    QCOMPARE(focused() == order.first(), askedForText);

    driver.widget(order.first())->setFocus(Qt::TabFocusReason);
    // Starts from the real focus and not from the expected name, so a control that refused the
    // focus fails the comparison.
    QStringList reached{focused()};
    for (qsizetype i = 1; i < order.size(); ++i) {
        // The key goes to whichever control has the focus now; sent to the first one each time, it
        // would not follow the chain.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached << focused();
    }
    QCOMPARE(reached, order);
}

void KeyboardTest::buttonsLeaveTheFocusAlone()
{
    StripsDriver driver;
    QVERIFY(showActive(driver.window));
    QVERIFY(driver.run({"SpeedButton10", "SpeedButton11"}));
    // Opening the panel has not focused a field, so the test does it.
    driver.widget("atitle")->setFocus();

    // Among these are a button that writes, SpeedButton24, and two that open a strip,
    // SpeedButton19 and SpeedButton14. None may take the focus away from the field in which the
    // user is typing.
    QVERIFY(driver.run({"SpeedButton2", "SpeedButton19", "SpeedButton24", "SpeedButton14", "SpeedButton9",
                        "SpeedButton10"}));
    QCOMPARE(focused(), "atitle");

    // The separators do take the focus when clicked, which also proves that the focus could have
    // moved above.
    QVERIFY(driver.run({"Separator2"}));
    QCOMPARE(focused(), "Separator2");
}

void KeyboardTest::focusedPushButtonsTakeEnterAndSpace_data()
{
    // Return and the keypad's Enter are different keys in Qt, so each needs its own row.
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter of the keypad") << int(Qt::Key_Enter);
    QTest::newRow("Space") << int(Qt::Key_Space);
}

void KeyboardTest::focusedPushButtonsTakeEnterAndSpace()
{
    QFETCH(int, key);

    StripsDriver driver;
    QVERIFY(showActive(driver.window));
    driver.buildEveryStrip();
    const QList<QPushButton *> buttons = driver.strips.findChildren<QPushButton *>();
    // Five attribute strips with 2 buttons, three prompts with 4, three text panels with 2 and
    // three list strips with 3: 10 + 12 + 6 + 9 = 37. The number makes sure the loop leaves none
    // out.
    QCOMPARE(buttons.size(), 37);
    for (QPushButton *button : buttons) {
        // Every strip shown, so that each button can take the focus.
        button->parentWidget()->show();
        button->setFocus();
        QTRY_VERIFY(button->hasFocus());
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        QTest::keyClick(button, Qt::Key(key));
        // None would mean that the key was lost, two that both the button and its strip acted on
        // it.
        QVERIFY2(clicked.size() == 1, qPrintable(button->objectName()));
    }
}

void KeyboardTest::everyFieldHasItsLabelAsBuddy()
{
    StripsDriver driver;
    driver.buildEveryStrip();
    const QList<QLabel *> labels = driver.strips.findChildren<QLabel *>();
    int checked = 0;
    for (const QLineEdit *field : driver.strips.findChildren<QLineEdit *>()) {
        // Fields directly inside Fragments are not held to this rule and are not counted.
        if (field->parentWidget()->objectName() == "Fragments")
            continue;
        ++checked;
        // A label knows its buddy but a field does not know its label, so the search has to go
        // through the labels.
        const auto label = std::find_if(labels.cbegin(), labels.cend(),
                                        [&](const QLabel *l) { return l->buddy() == field; });
        QVERIFY2(label != labels.cend(), qPrintable(field->objectName()));
        // The positions compared next are relative to the parent, so they mean something only if
        // both have the same one.
        QCOMPARE((*label)->parentWidget(), field->parentWidget());
        // right() is the last pixel inside the label, so a field at x = 60 allows a label that
        // ends at 59 at most.
        QVERIFY2((*label)->geometry().right() < field->x(), qPrintable(field->objectName()));
        // The same row, with 3 pixels allowed for different heights: tops at 5 and 8 pass, 5 and 9
        // do not.
        QVERIFY2(qAbs((*label)->y() - field->y()) <= 3, qPrintable(field->objectName()));
    }
    // 16 fields in the attribute strips, 3 in the text panels and 6 in the list strips. Without
    // the count, a search that found no fields would pass.
    QCOMPARE(checked, 25);
}

namespace {

// A strip as the user reaches it, its tab stops, and the buttons Enter and Esc stand for.
struct KeyedStrip
{
    // A plain C string, because addRow() puts it into the row's name through %s.
    const char *name;
    QStringList steps; // that show it
    QStringList fields;
    QStringList buttons;
    // writing is the button that Enter in a field stands for, and cancel the one for Esc anywhere
    // in the strip.
    QString writing;
    QString cancel;
};

// The steps must begin with SpeedButton10: the key test drops the first one and clicks that button
// itself, so that it can open another strip before this one.
const QList<KeyedStrip> keyedStrips{
    {"anchor", {"SpeedButton10", "SpeedButton11"}, {"ahref", "atitle", "atext", "aclass", "atarget"},
     {"acancel", "aok"}, "aok", "acancel"},
    {"style block", {"SpeedButton10", "SpeedButton12"}, {"cssname"}, {"csscancel", "cssok"}, "cssok", "csscancel"},
    {"font", {"SpeedButton10", "SpeedButton19"}, {"ctext", "ccolor", "csize", "cface"}, {"ccancel", "cok"}, "cok",
     "ccancel"},
    {"link", {"SpeedButton10", "SpeedButton20"}, {"lrel", "lhref", "ltitle", "ltype"}, {"lcancel", "lok"}, "lok",
     "lcancel"},
    {"paragraph", {"SpeedButton10", "SpeedButton21"}, {"ptext", "palign"}, {"pcancel", "pok"}, "pok", "pcancel"},
    {"bold prompt", {"SpeedButton10", "SpeedButton14"}, {}, {"bcancel", "bnever", "bnotnow", "bok"}, "bnotnow",
     "bcancel"},
    {"bold text", {"SpeedButton10", "SpeedButton14", "bok"}, {"btext"}, {"bdcancel", "bdok"}, "bdok", "bdcancel"},
    {"italic prompt", {"SpeedButton10", "SpeedButton16"}, {}, {"BitBtn1", "BitBtn2", "BitBtn3", "BitBtn4"}, "BitBtn3",
     "BitBtn1"},
    {"italic text", {"SpeedButton10", "SpeedButton16", "BitBtn4"}, {"itext"}, {"icancel", "iok"}, "iok", "icancel"},
    {"underline prompt", {"SpeedButton10", "SpeedButton18"}, {}, {"BitBtn5", "BitBtn6", "BitBtn7", "BitBtn8"},
     "BitBtn7", "BitBtn5"},
    {"underline text", {"SpeedButton10", "SpeedButton18", "BitBtn8"}, {"utext"}, {"ucancel", "uok"}, "uok", "ucancel"},
    {"ordered list", {"SpeedButton10", "SpeedButton22"}, {"olno", "oltype"}, {"olcancel", "olindex", "olok"}, "olok",
     "olcancel"},
    {"list items", {"SpeedButton10", "SpeedButton22", "olindex"}, {"litext", "lino"}, {"licancel", "liok", "liplus"},
     "liok", "licancel"},
    {"stand-alone items", {"SpeedButton10", "SpeedButton23"}, {"litext2", "lino2"}, {"liplus2", "licancel2", "liok2"},
     "liok2", "licancel2"},
};

// What the user can tell of the strips: what was written, what is shown, where the focus is, what the fields hold.
QStringList seen(const StripsDriver &driver)
{
    QStringList state = driver.insertions() + driver.appendedLines();
    state << driver.shown().join(u',') << focused();
    // Hidden fields are included on purpose, since a strip that has just closed must have been
    // emptied in the same way by key and by click.
    for (const QLineEdit *field : driver.strips.findChildren<QLineEdit *>()) {
        if (field->parentWidget()->objectName() != "Fragments")
            state << field->objectName() + u'=' + field->text();
    }
    return state;
}

}

void KeyboardTest::keysPressTheStripsButtons_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("button"); // the one whose click the key must equal

    // Three rows for a field and one for a button, so the anchor strip gives 5 * 3 + 2 = 17. The
    // prompts have no fields and get rows for Esc alone.
    for (const KeyedStrip &strip : keyedStrips) {
        for (const QString &field : strip.fields) {
            QTest::addRow("%s, Return in %s", strip.name, qPrintable(field))
                << strip.steps << field << int(Qt::Key_Return) << strip.writing;
            QTest::addRow("%s, keypad Enter in %s", strip.name, qPrintable(field))
                << strip.steps << field << int(Qt::Key_Enter) << strip.writing;
            QTest::addRow("%s, Esc in %s", strip.name, qPrintable(field))
                << strip.steps << field << int(Qt::Key_Escape) << strip.cancel;
        }
        // A focused button takes Enter itself, but Esc is the strip's.
        for (const QString &button : strip.buttons)
            QTest::addRow("%s, Esc on %s", strip.name, qPrintable(button))
                << strip.steps << button << int(Qt::Key_Escape) << strip.cancel;
    }
}

// A key in a strip does what a click on its button does, the same texts written,
// fields emptied and focus left, and only in its own strip: another strip stays open.
void KeyboardTest::keysPressTheStripsButtons()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(QString, button);

    const auto prepare = [&](StripsDriver &driver) {
        // Another strip open, and something typed into the fields that can be seen.
        if (!driver.run(QStringList{"SpeedButton10", "SpeedButton12"} + steps.mid(1)))
            return false;
        // Each field gets a text of its own, as "x ahref" for ahref, so that a value written to
        // the wrong place would show. isVisible() needs the window to be on screen, so prepare()
        // must come after showActive().
        for (QLineEdit *field : driver.strips.findChildren<QLineEdit *>()) {
            if (field->isVisible() && !driver.run({field->objectName() + QStringLiteral("=x ") + field->objectName()}))
                return false;
        }
        // Set last, when no click or typing follows that could move it.
        driver.widget(focus)->setFocus();
        return QTest::qWaitFor([&] { return focused() == focus; });
    };
    // In the style block's own rows the added SpeedButton12 opens the very strip under test, so
    // there is no other strip that has to stay open.
    const bool ownStripIsStyleBlock = steps.contains("SpeedButton12");

    StripsDriver clicked;
    QVERIFY(showActive(clicked.window));
    QVERIFY(prepare(clicked));
    QVERIFY(clicked.run({button}));
    // Taken before the window is hidden, as hiding it would change the focus that seen() records.
    const QStringList expected = seen(clicked);
    // Gives up the active window, which the second driver needs for its own focus.
    clicked.window.hide();

    StripsDriver keyed;
    QVERIFY(showActive(keyed.window));
    QVERIFY(prepare(keyed));
    const QStringList before = seen(keyed);
    // Qt marks the keypad's Enter with a modifier, so the test sends it as a real keypad would.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QCOMPARE(seen(keyed), expected);
    // Without this, a key and a click that both did nothing would count as equal.
    QVERIFY(seen(keyed) != before);
    if (!ownStripIsStyleBlock)
        QVERIFY(keyed.shown().contains("Options2"));
}

QTEST_MAIN(KeyboardTest)
#include "tst_keyboard.moc"
