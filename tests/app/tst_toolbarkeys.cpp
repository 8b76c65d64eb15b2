#include "framefixture.h"
#include "mdiedit.h"
#include "sourceeditor.h"
#include "startup.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QLineEdit>

#include <memory>

using namespace Qt::StringLiterals;

// The toolbar buttons from the keyboard, in a document window of the frame as
// the user has it: each key presses the button face that can be seen, and the
// keyboard focus stays where it was.
class ToolbarKeysTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpApplication(*qApp); }
    void init();
    void cleanup();

    void keysPressTheVisibleFace_data();
    void keysPressTheVisibleFace();
    void everyButtonHasItsKey();
    void anchorWithTheKeyboardOnly();

private:
    TEditForm *document() const { return documentsOf(*frame).constFirst(); }
    QWidget *control(const QString &name) const { return document()->findChild<QWidget *>(name); }
    void typeKeys(const QList<QKeyCombination> &keys);

    std::unique_ptr<TFrameForm> frame;
};

void ToolbarKeysTest::init()
{
    failOnQtWarnings();
    frame = std::make_unique<TFrameForm>();
    QVERIFY(startUp(*frame));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(document()->editor()));
}

void ToolbarKeysTest::cleanup()
{
    for (TEditForm *form : documentsOf(*frame))
        form->agreeToClose();
    frame.reset();
    QCOMPARE(leftoverTopLevels(), QWidgetList());
}

void ToolbarKeysTest::typeKeys(const QList<QKeyCombination> &keys)
{
    for (QKeyCombination key : keys)
        press(frame.get(), key);
}

void ToolbarKeysTest::keysPressTheVisibleFace_data()
{
    QTest::addColumn<QString>("focus"); // the control that has the focus throughout
    QTest::addColumn<QList<QKeyCombination>>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("shown"); // strips shown afterwards

    const auto alt = [](Qt::Key key) { return Qt::ALT | key; };
    QTest::newRow("html, then its closing face") << u"Editor"_s << QList{alt(Qt::Key_1), alt(Qt::Key_1)}
                                                 << u"<html>\n</html>\n"_s << QStringList{};
    QTest::newRow("the four structural pairs") << u"Editor"_s
        << QList{alt(Qt::Key_1), alt(Qt::Key_2), alt(Qt::Key_3), alt(Qt::Key_4)}
        << u"<html>\n<head>\n<body>\n<title>\n"_s << QStringList{};
    QTest::newRow("second toolbar on and off") << u"Editor"_s << QList{alt(Qt::Key_5), alt(Qt::Key_5)} << QString()
                                               << QStringList{};
    QTest::newRow("line break") << u"Editor"_s << QList{alt(Qt::Key_5), alt(Qt::Key_R)} << u"<br>"_s
                                << QStringList{u"Panel2"_s};
    QTest::newRow("every panel of the second toolbar") << u"Editor"_s
        << QList{alt(Qt::Key_5), alt(Qt::Key_S), alt(Qt::Key_K), alt(Qt::Key_A), alt(Qt::Key_F), alt(Qt::Key_P),
                 alt(Qt::Key_O), alt(Qt::Key_L)}
        << QString()
        << QStringList{u"Panel2"_s, u"Options2"_s, u"Options10"_s, u"Options1"_s, u"Options9"_s, u"Options11"_s,
                       u"Options12"_s, u"Options14"_s};
    QTest::newRow("emphasis asks") << u"Editor"_s << QList{alt(Qt::Key_5), alt(Qt::Key_B), alt(Qt::Key_I), alt(Qt::Key_U)}
                                   << QString() << QStringList{u"Panel2"_s, u"Options3"_s, u"Options5"_s, u"Options7"_s};
    QTest::newRow("from a field, which keeps the focus") << u"ahref"_s
        << QList{alt(Qt::Key_R), alt(Qt::Key_1)} << u"<br>\n<html>"_s << QStringList{u"Panel2"_s, u"Options1"_s};
}

void ToolbarKeysTest::keysPressTheVisibleFace()
{
    QFETCH(QString, focus);
    QFETCH(QList<QKeyCombination>, keys);
    QFETCH(QString, text);
    QFETCH(QStringList, shown);

    if (focus != "Editor"_L1) {
        typeKeys({Qt::ALT | Qt::Key_5, Qt::ALT | Qt::Key_A});
        control(focus)->setFocus();
        QTRY_VERIFY(control(focus)->hasFocus());
    }
    typeKeys(keys);
    QCOMPARE(document()->editor()->toPlainText(), text);
    QCOMPARE(QApplication::focusWidget(), control(focus));
    QStringList strips;
    for (const QWidget *strip : document()->findChildren<QWidget *>(QRegularExpression(u"^(Panel2|Options\\d+)$"_s))) {
        if (strip->isVisible())
            strips << strip->objectName();
    }
    strips.sort();
    shown.sort();
    QCOMPARE(strips, shown);
}

// Each toolbar button carries its key, which is what assistive technology reads out;
// the two faces of a stacked pair share one, and no two different commands do.
void ToolbarKeysTest::everyButtonHasItsKey()
{
    typeKeys({Qt::ALT | Qt::Key_5}); // builds the second toolbar
    const QList<QAbstractButton *> buttons = document()->findChildren<QAbstractButton *>(QRegularExpression(u"^SpeedButton\\d+$"_s));
    QCOMPARE(buttons.size(), 24);
    QHash<QString, QStringList> byKey;
    for (const QAbstractButton *button : buttons) {
        QVERIFY2(!button->shortcut().isEmpty(), qPrintable(button->objectName()));
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        QCOMPARE(button->toolTip(), QString());
        byKey[button->shortcut().toString()] << button->objectName();
    }
    QCOMPARE(byKey.size(), 16);
    for (const QList<QAction *> &menu : {document()->menus().constFirst()->actions(), document()->menus().constLast()->actions()}) {
        for (const QAction *action : menu)
            QVERIFY2(!byKey.contains(action->shortcut().toString()) || action->shortcut().isEmpty(), qPrintable(action->text()));
    }
}

// "<html>", "<br>" and an anchor without the mouse: keys for the buttons, Tab and Enter in the panel.
void ToolbarKeysTest::anchorWithTheKeyboardOnly()
{
    typeKeys({Qt::ALT | Qt::Key_1, Qt::ALT | Qt::Key_5, Qt::ALT | Qt::Key_R, Qt::ALT | Qt::Key_A});
    // From the editor Tab reaches the separators of the second toolbar, then the anchor's fields.
    typeKeys({Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab});
    QCOMPARE(QApplication::focusWidget(), control(u"ahref"_s));
    QTest::keyClicks(QApplication::focusWidget(), u"x.html"_s); // Tab selected the initial "http://"

    for (int i = 0; i < 6; ++i)
        press(frame.get(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), control(u"aok"_s));
    press(frame.get(), Qt::Key_Return);
    QCOMPARE(document()->editor()->toPlainText(),
             u"<html>\n<br><a href=\"x.html\" title=\"\" target=\"blank\" class=\"\"></a>"_s);
    QVERIFY(!control(u"Options1"_s)->isVisible());
}

QTEST_MAIN(ToolbarKeysTest)
#include "tst_toolbarkeys.moc"
