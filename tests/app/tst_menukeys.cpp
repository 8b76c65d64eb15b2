/*
 * Works the frame's menu bar by key presses alone and checks which menu is open, which entry is
 * active and where the keyboard focus ends up. type() picks the receiver of each key as the window
 * system would, so a test reads as a plain series of keys. Menus and focus may change with a
 * delay, so the tests wait for a state before sending the key that depends on it.
 */
#include "framefixture.h"
#include "mdiedit.h"
#include "sourceeditor.h"
#include "startup.h"
#include "testsupport.h"

#include <QLineEdit>

#include <memory>

using namespace Qt::StringLiterals;

// The frame's menus from the keyboard alone: F10 opens the first, the arrows go
// through the others, Esc leaves them and the keys go back where they were.
class MenuKeysTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpApplication(*qApp); }
    void init();
    void cleanup();

    void f10OpensTheFirstMenu_data();
    void f10OpensTheFirstMenu();
    void arrowsReachEveryMenu();
    void aCommandFromTheKeyboard();

private:
    TEditForm *document() const { return documentsOf(*frame).constFirst(); }
    // As the window system delivers it: to the open menu, else to the focus.
    void type(QKeyCombination key);
    // Null when no popup is open, and also when the popup is not a menu.
    QMenu *openMenu() const { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); }

    std::unique_ptr<TFrameForm> frame;
};

void MenuKeysTest::init()
{
    failOnQtWarnings();
    frame = std::make_unique<TFrameForm>();
    QVERIFY(startUp(*frame));
    // type() sends keys to the focus widget, so no test may begin before the editor has the focus.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(document()->editor()));
}

void MenuKeysTest::cleanup()
{
    // A failed test can leave a menu open. Popups are closed one after another until none is
    // active, before the frame goes.
    while (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    for (TEditForm *form : documentsOf(*frame))
        form->agreeToClose();
    frame.reset();
    QCOMPARE(leftoverTopLevels(), QWidgetList());
}

void MenuKeysTest::type(QKeyCombination key)
{
    // An open popup takes the keyboard whatever has the focus. The frame is the last resort when
    // nothing is focused.
    QWidget *target = QApplication::activePopupWidget();
    if (!target)
        target = QApplication::focusWidget() ? QApplication::focusWidget() : frame.get();
    QTest::keyClick(target, key.key(), key.keyboardModifiers());
}

void MenuKeysTest::f10OpensTheFirstMenu_data()
{
    // The object name of the widget that has the focus before F10 and must have it again
    // afterwards.
    QTest::addColumn<QString>("focus");
    QTest::newRow("from the editor") << u"Editor"_s;
    QTest::newRow("from a strip's field") << u"ahref"_s;
}

void MenuKeysTest::f10OpensTheFirstMenu()
{
    QFETCH(QString, focus);
    if (focus != "Editor"_L1) {
        type(Qt::ALT | Qt::Key_5);
        type(Qt::ALT | Qt::Key_A);
        document()->findChild<QWidget *>(focus)->setFocus();
    }
    QWidget *focused = document()->findChild<QWidget *>(focus);
    QTRY_COMPARE(QApplication::focusWidget(), focused);

    type(Qt::Key_F10);
    QTRY_VERIFY(openMenu());
    QCOMPARE(openMenu(), frame->menuBar()->actions().constFirst()->menu());
    QVERIFY(openMenu()->isVisible());
    // The first entry must already be active, or Enter right after F10 would run nothing.
    QCOMPARE(openMenu()->activeAction(), openMenu()->actions().constFirst());

    // Esc closes the menu, and a second one leaves the menu bar.
    type(Qt::Key_Escape);
    QTRY_VERIFY(!openMenu());
    type(Qt::Key_Escape);
    QTRY_COMPARE(frame->menuBar()->activeAction(), nullptr);
    QTRY_COMPARE(QApplication::focusWidget(), focused);
    const QString before = focused == document()->editor() ? document()->editor()->toPlainText()
                                                           : qobject_cast<QLineEdit *>(focused)->text();
    // Focus reported is not enough: a real key has to arrive, making the text exactly one
    // character longer.
    type(Qt::Key_Z);
    const QString after = focused == document()->editor() ? document()->editor()->toPlainText()
                                                          : qobject_cast<QLineEdit *>(focused)->text();
    QCOMPARE(after.size(), before.size() + 1);
}

void MenuKeysTest::arrowsReachEveryMenu()
{
    QStringList reached;
    type(Qt::Key_F10);
    for (qsizetype i = 0; i < frame->menuBar()->actions().size(); ++i) {
        QTRY_VERIFY(openMenu());
        reached << frame->menuBar()->activeAction()->text();
        QCOMPARE(openMenu(), frame->menuBar()->activeAction()->menu());
        // Moves on to the next menu, which the next round waits for and checks. The press after
        // the last menu is not checked.
        type(Qt::Key_Right);
    }
    QCOMPARE(reached, menuBarTitles(*frame));
    // Two empty lists would also be equal, so a minimum is required.
    QVERIFY(reached.size() >= 3);
}

// "Новы" is the first command of the first menu: F10 and Enter.
void MenuKeysTest::aCommandFromTheKeyboard()
{
    type(Qt::Key_F10);
    QTRY_VERIFY(openMenu());
    QCOMPARE(openMenu()->activeAction()->text(), u"Новы"_s);
    type(Qt::Key_Return);
    // The start-up document and the new one.
    QTRY_COMPARE(documentsOf(*frame).size(), 2);
    QTRY_VERIFY(!openMenu());
}

QTEST_MAIN(MenuKeysTest)
#include "tst_menukeys.moc"
