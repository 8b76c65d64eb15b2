/*
 * Checks the tutorial, help and author windows in two ways. make() builds a window without showing
 * it, for tests of its frame and controls; show() runs the program's own command, and the
 * callbacks of a ModalScript then act on the window while it is open. InfoWindow selects the
 * window in the data rows of both. Around each test, init() sets up the handling of Qt warnings
 * and cleanup() demands that no top-level widget is left, so a test also fails when a window
 * outlives its command.
 */
#include "helpframe.h"
#include "infowindows.h"
#include "mdiauthor.h"
#include "modalscript.h"
#include "programinfo.h"
#include "testsupport.h"
#include "unit1.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QSignalSpy>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

enum class InfoWindow { Tutorial, Help, Author };
// The data columns and QFETCH pass the enum through Qt's metatype system.
Q_DECLARE_METATYPE(InfoWindow)

namespace {

// The window belongs to the command that opens it, so the tests get at it only from a ModalScript
// callback while RUN_ANSWERED runs this call.
void show(InfoWindow window)
{
    switch (window) {
    case InfoWindow::Tutorial: showTutorialWindow(); break;
    case InfoWindow::Help: showHelpWindow(); break;
    case InfoWindow::Author: showAuthorWindow(); break;
    }
}

// The caller owns the window. A local unique_ptr deletes it when the test function returns, which
// is before cleanup() looks for widgets left behind. There is no default label, so a compiler can
// warn when a new enumerator is missing here.
std::unique_ptr<QWidget> make(InfoWindow window)
{
    switch (window) {
    case InfoWindow::Tutorial: return std::make_unique<TForm2>();
    case InfoWindow::Help: return std::make_unique<THelp>();
    case InfoWindow::Author: return std::make_unique<TAuthor>();
    }
    return nullptr;
}

// Qt lists hidden top-level widgets too, so the count filters them out. cleanup() looks at the
// unfiltered list and catches a window that was merely hidden.
int visibleWindows()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return int(std::count_if(windows.cbegin(), windows.cend(), [](QWidget *w) { return w->isVisible(); }));
}

// Qt raises every tool window it shows, and the offscreen platform cannot raise.
QtMessageHandler nextHandler = nullptr;
// Compares the whole message, so any other wording still reaches the handler that was in place
// before, and can fail the test there. nextHandler has to be set before this function gets a
// message to pass on.
void dropOffscreenRaiseWarning(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message != "This plugin does not support raise()"_L1)
        nextHandler(type, context, message);
}

// Finds a button by what assistive technology calls it, which also works for one that shows a
// picture and no text. Returns null when none matches, so callers must check.
QAbstractButton *buttonNamed(QWidget *window, const QString &accessibleName)
{
    const auto buttons = window->findChildren<QAbstractButton *>();
    for (QAbstractButton *button : buttons) {
        if (button->accessibleName() == accessibleName)
            return button;
    }
    return nullptr;
}

}

// Qt Test runs the private slots in the order of their declaration and takes the rows of a test
// from the slot of the same name ending in _data.
class InfoWindowsTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first init(), so the filter is in place for the whole run.
    void initTestCase() { nextHandler = qInstallMessageHandler(dropOffscreenRaiseWarning); }
    void init() { failOnQtWarnings(); }
    // Hidden windows count as well: a command has to delete its window, not just close it.
    void cleanup() { QVERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void frames_data();
    void frames();
    void controls_data();
    void controls();
    // Shares the rows of the other test; the className column is simply not fetched.
    void exposedAsDialogs_data() { freshWindowPerCommand_data(); }
    void exposedAsDialogs();
    void freshWindowPerCommand_data();
    void freshWindowPerCommand();
    void helpPictureButtonLeadsToAuthorOverHelp();
    void keys_data();
    void keys();
};

void InfoWindowsTest::frames_data()
{
    QTest::addColumn<InfoWindow>("window");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("pos");
    // Compared with windowType(), which leaves out the hint flags. The minimise hint therefore has
    // a column of its own, while resizable is judged by the size limits.
    QTest::addColumn<Qt::WindowType>("type");
    QTest::addColumn<bool>("resizable");
    QTest::addColumn<bool>("minimise");

    QTest::newRow("tutorial: fixed tool window") << InfoWindow::Tutorial << u"Падручнік HTML"_s
        << QSize(476, 208) << QPoint(471, 303) << Qt::Tool << false << false;
    QTest::newRow("help: sizeable tool window") << InfoWindow::Help << u"Дапамога"_s
        << QSize(344, 260) << QPoint(591, 307) << Qt::Tool << true << false;
    QTest::newRow("author: sizeable, minimise") << InfoWindow::Author << u"Аўтар праграмы - Ліфарэ"_s
        << QSize(282, 229) << QPoint(631, 311) << Qt::Window << true << true;
}

void InfoWindowsTest::frames()
{
    QFETCH(InfoWindow, window);
    QFETCH(QString, title);
    QFETCH(QSize, size);
    QFETCH(QPoint, pos);
    QFETCH(Qt::WindowType, type);
    QFETCH(bool, resizable);
    QFETCH(bool, minimise);

    // The window is not shown, so its size and position are those its constructor set, and no
    // window manager has had a chance to move it.
    const std::unique_ptr<QWidget> w = make(window);
    QCOMPARE(w->windowTitle(), title);
    QCOMPARE(w->size(), size);
    QCOMPARE(w->pos(), pos);
    QCOMPARE(w->windowType(), type);
    // Modality must already be set by the constructor, since no show command has run here.
    QCOMPARE(w->windowModality(), Qt::ApplicationModal);
    // A window that cannot be resized has equal minimum and maximum sizes. The tutorial row
    // expects that, which together with its size() pins both limits to 476 by 208.
    QCOMPARE(w->minimumSize() != w->maximumSize(), resizable);
    const Qt::WindowFlags flags = w->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    // No window may offer to maximise, not even the resizable ones, so this needs no column.
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(flags.testFlag(Qt::WindowMinimizeButtonHint), minimise);
}

void InfoWindowsTest::controls_data()
{
    QTest::addColumn<InfoWindow>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<QSize>("size"); // buttons only: a label's size follows its text
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");

    // The control column is an object name, looked up with findChild(). A default QSize() is -1 by
    // -1 and therefore invalid, which tells controls() to leave the size of this label unchecked.
    QTest::newRow("Form2 Label1") << InfoWindow::Tutorial << u"Label1"_s << QPoint(0, 8) << QSize()
        << u"Гэта бета-версія, таму тут яшчэ няма падручніка па HTML"_s << u"Comic Sans MS"_s << 16 << true << false;
    QTest::newRow("Form2 Label2") << InfoWindow::Tutorial << u"Label2"_s << QPoint(3, 32) << QSize()
        << u"Адзінае, што трэба сказаць - гэта тое, што слова \"HTML\""_s << u"Comic Sans MS"_s << 16 << true << false;
    QTest::newRow("Form2 Label3") << InfoWindow::Tutorial << u"Label3"_s << QPoint(99, 56) << QSize()
        << u"чытаецца так: [АШЦ'ІМЭЛ']"_s << u"Comic Sans MS"_s << 16 << true << false;
    QTest::newRow("Form2 Label4") << InfoWindow::Tutorial << u"Label4"_s << QPoint(11, 80) << QSize()
        << u"Калі Вы штосьці зразумелі, то можаце лічыць, што ўжо"_s << u"Comic Sans MS"_s << 16 << true << false;
    QTest::newRow("Form2 Label5") << InfoWindow::Tutorial << u"Label5"_s << QPoint(83, 104) << QSize()
        << u"атрымалі базавыя веды HTML'я."_s << u"Comic Sans MS"_s << 16 << true << false;
    QTest::newRow("Form2 Label6") << InfoWindow::Tutorial << u"Label6"_s << QPoint(259, 136) << QSize()
        << u"Дзякую за ўвагу: Ліфарэ."_s << u"Comic Sans MS"_s << 16 << false << true;
    QTest::newRow("Form2 Exit") << InfoWindow::Tutorial << u"Exit"_s << QPoint(192, 168) << QSize(75, 25)
        << u"Зачыніць"_s << u"MS Serif"_s << 16 << false << false;
    QTest::newRow("Help Label7") << InfoWindow::Help << u"Label7"_s << QPoint(8, 40) << QSize()
        << u"Праграма зроблена :"_s << u"MS Sans Serif"_s << 11 << true << false;
    QTest::newRow("Help Label2") << InfoWindow::Help << u"Label2"_s << QPoint(8, 56) << QSize()
        << u"¤ Для лёгкага рэдагавання HTML кода."_s << u"MS Sans Serif"_s << 11 << false << false;
    QTest::newRow("Help Label3") << InfoWindow::Help << u"Label3"_s << QPoint(8, 72) << QSize()
        << u"¤ Для хуткага захавання  ў трох асноўных фарматах."_s << u"MS Sans Serif"_s << 11 << false << false;
    QTest::newRow("Help Label4") << InfoWindow::Help << u"Label4"_s << QPoint(8, 88) << QSize()
        << u"¤ Для вучобы, т.я. большасць тэгаў устаўляецца пры дапамозе"_s << u"MS Sans Serif"_s << 11 << false << false;
    QTest::newRow("Help Label5") << InfoWindow::Help << u"Label5"_s << QPoint(8, 104) << QSize()
        << u"спецыяльных хуткіх кнопак, дзя даецца форма запаўнення па-"_s << u"MS Sans Serif"_s << 11 << false << false;
    QTest::newRow("Help Label6") << InfoWindow::Help << u"Label6"_s << QPoint(280, 120) << QSize()
        << u"раметраў."_s << u"MS Sans Serif"_s << 11 << false << false;
    QTest::newRow("Help Exit") << InfoWindow::Help << u"Exit"_s << QPoint(8, 192) << QSize(257, 25)
        << u"Зразумела!"_s << u"MS Sans Serif"_s << 11 << false << false;
    // This button must have no text at all; a row with an empty string checks that rather than
    // skipping it.
    QTest::newRow("Help SpeedButton1") << InfoWindow::Help << u"SpeedButton1"_s << QPoint(272, 192) << QSize(57, 25)
        << QString() << u"MS Sans Serif"_s << 11 << false << false;
    QTest::newRow("Author Label1") << InfoWindow::Author << u"Label1"_s << QPoint(40, 8) << QSize()
        << u"Аўтар праграмы - Ліфарэ"_s << u"MS Sans Serif"_s << 13 << true << false;
    QTest::newRow("Author Label2") << InfoWindow::Author << u"Label2"_s << QPoint(32, 24) << QSize()
        << u"Вы карыстаецеся яго праграмамі?"_s << u"MS Sans Serif"_s << 13 << false << false;
    QTest::newRow("Author Label3") << InfoWindow::Author << u"Label3"_s << QPoint(50, 40) << QSize()
        << u"Лепей не рэба! Даю параду:"_s << u"MS Sans Serif"_s << 13 << false << false;
    QTest::newRow("Author Label4") << InfoWindow::Author << u"Label4"_s << QPoint(10, 56) << QSize()
        << u"\"Не трэба вадзіцца з гэтым любіцелям!\""_s << u"MS Sans Serif"_s << 13 << false << false;
    QTest::newRow("Author Label5") << InfoWindow::Author << u"Label5"_s << QPoint(8, 72) << QSize()
        << u"Карыстайцеся сапраўднымі праграмамі"_s << u"MS Sans Serif"_s << 13 << false << false;
    QTest::newRow("Author Label6") << InfoWindow::Author << u"Label6"_s << QPoint(80, 88) << QSize()
        << u"прафесіяналаў!"_s << u"MS Sans Serif"_s << 13 << false << false;
    QTest::newRow("Author Label7") << InfoWindow::Author << u"Label7"_s << QPoint(8, 104) << QSize()
        << u"Калі ж Вы не шкадуеце сябе, то пашліце"_s << u"MS Sans Serif"_s << 13 << false << false;
    QTest::newRow("Author Label8") << InfoWindow::Author << u"Label8"_s << QPoint(40, 120) << QSize()
        << u"калі ласка яму ліст на E-mail: "_s << u"MS Sans Serif"_s << 13 << false << false;
    // The expected text comes from ProgramInfo, so the label is held to the address the program
    // itself reports, and a change there needs no change here.
    QTest::newRow("Author Label9") << InfoWindow::Author << u"Label9"_s << QPoint(88, 136) << QSize()
        << ProgramInfo::authorEmail() << u"MS Sans Serif"_s << 13 << true << false;
    QTest::newRow("Author Button1") << InfoWindow::Author << u"Button1"_s << QPoint(96, 160) << QSize(75, 25)
        << u"Усё ясна..."_s << u"MS Sans Serif"_s << 11 << false << false;
}

void InfoWindowsTest::controls()
{
    QFETCH(InfoWindow, window);
    QFETCH(QString, control);
    QFETCH(QPoint, pos);
    QFETCH(QSize, size);
    QFETCH(QString, text);
    QFETCH(QString, family);
    QFETCH(int, pixelSize);
    QFETCH(bool, bold);
    QFETCH(bool, italic);

    const std::unique_ptr<QWidget> w = make(window);
    w->ensurePolished(); // style sheets carry the pixel font sizes
    const QWidget *c = w->findChild<QWidget *>(control);
    // Ends the test when the name is unknown, before the pointer is used below.
    QVERIFY(c);
    QCOMPARE(c->pos(), pos);
    if (size.isValid())
        QCOMPARE(c->size(), size);
    // Read as a property because labels and buttons have no common base class with a text()
    // method.
    QCOMPARE(c->property("text").toString(), text);
    QCOMPARE(c->font().family(), family);
    // A font whose size was set in points reports -1 here, so the comparison also requires the
    // size to be given in pixels.
    QCOMPARE(c->font().pixelSize(), pixelSize);
    QCOMPARE(c->font().bold(), bold);
    QCOMPARE(c->font().italic(), italic);
}

void InfoWindowsTest::freshWindowPerCommand_data()
{
    QTest::addColumn<InfoWindow>("window");
    QTest::addColumn<QString>("className");

    // The names are what metaObject()->className() returns at run time. A class without Q_OBJECT
    // would report the name of its base class and fail the comparison.
    QTest::newRow("tutorial") << InfoWindow::Tutorial << u"TForm2"_s;
    QTest::newRow("help") << InfoWindow::Help << u"THelp"_s;
    QTest::newRow("author") << InfoWindow::Author << u"TAuthor"_s;
}

void InfoWindowsTest::freshWindowPerCommand()
{
    QFETCH(InfoWindow, window);
    QFETCH(QString, className);

    // A QPointer turns null when its widget is deleted, so it can be asked after the command has
    // returned, when a plain pointer might dangle.
    QPointer<QWidget> first;
    QString firstClass;
    ModalScript firstShow;
    firstShow.onWindow([&](QWidget *modal) {
        first = modal;
        // The name is copied while the window is open, because the test expects the window to be
        // gone once the command returns.
        firstClass = QString::fromLatin1(modal->metaObject()->className());
        modal->close();
    });
    RUN_ANSWERED(show(window), firstShow);
    QCOMPARE(firstClass, className);
    // Closing is not enough: the first window must have been deleted, so the second command cannot
    // bring the same object back.
    QVERIFY(first.isNull());

    QString secondClass;
    int windowsDuringSecond = 0;
    ModalScript secondShow;
    secondShow.onWindow([&](QWidget *modal) {
        secondClass = QString::fromLatin1(modal->metaObject()->className());
        windowsDuringSecond = visibleWindows();
        modal->close();
    });
    RUN_ANSWERED(show(window), secondShow);
    QCOMPARE(secondClass, className);
    // Counted while the second window is open, so the one visible window is that window itself.
    // The value starts at 0 and also fails if the callback did not run.
    QCOMPARE(windowsDuringSecond, 1);
}

void InfoWindowsTest::exposedAsDialogs()
{
    QFETCH(InfoWindow, window);
    // Starts at a role that no row accepts, so a callback that did not run fails the comparison
    // below.
    QAccessible::Role role = QAccessible::NoRole;
    ModalScript script;
    script.onWindow([&role](QWidget *modal) {
        // Asked while the window is open, since the accessible interface belongs to the widget and
        // goes with it.
        role = QAccessible::queryAccessibleInterface(modal)->role();
        modal->close();
    });
    RUN_ANSWERED(show(window), script);
    QCOMPARE(role, QAccessible::Dialog);
}

void InfoWindowsTest::helpPictureButtonLeadsToAuthorOverHelp()
{
    QPointer<QWidget> help;
    QPointer<QWidget> author;
    QString helpClass;
    QString authorClass;
    bool helpVisibleBehindAuthor = false;
    bool pictureShown = false;
    ModalScript script;
    // The callbacks answer the windows in the order they open: the first gets the help window, and
    // its click on the picture opens the author window for the second.
    script
        .onWindow([&](QWidget *modal) {
            help = modal;
            helpClass = QString::fromLatin1(modal->metaObject()->className());
            QAbstractButton *picture = buttonNamed(modal, u"Аўтар"_s);
            if (!picture) {
                // Without the button there would be no second window. Closing the help window lets
                // the command return, and the empty authorClass then fails the test.
                modal->close();
                return;
            }
            // An icon whose picture could not be loaded gives a null pixmap. This is read before
            // the click, while the help window and its button are sure to exist.
            pictureShown = !picture->icon().pixmap(picture->iconSize()).isNull();
            QTest::mouseClick(picture, Qt::LeftButton);
        })
        .onWindow([&](QWidget *next) {
            author = next;
            authorClass = QString::fromLatin1(next->metaObject()->className());
            // Recorded inside the callback, because both windows are expected to be gone by the
            // time the comparisons run. The null test comes first, as help may already have been
            // deleted.
            helpVisibleBehindAuthor = help && help->isVisible() && next != help;
            QTest::mouseClick(next->findChild<QAbstractButton *>(u"Button1"_s), Qt::LeftButton);
        });
    RUN_ANSWERED(showHelpWindow(), script);
    QCOMPARE(helpClass, u"THelp"_s);
    QCOMPARE(authorClass, u"TAuthor"_s);
    QVERIFY(helpVisibleBehindAuthor);
    QVERIFY(pictureShown);
    QVERIFY(author.isNull());
    // Neither callback closes the help window once the picture is found, so it has to go along
    // with the author window, and be deleted rather than hidden.
    QVERIFY(help.isNull());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

void InfoWindowsTest::keys_data()
{
    QTest::addColumn<InfoWindow>("window");
    QTest::addColumn<QString>("button");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<bool>("closes");

    const struct {
        const char *name;
        InfoWindow window;
        QString button;
    } windows[] = {
        {"tutorial", InfoWindow::Tutorial, u"Exit"_s},
        {"help", InfoWindow::Help, u"Exit"_s},
        {"author", InfoWindow::Author, u"Button1"_s},
    };
    const struct {
        const char *name;
        Qt::Key key;
        bool closes;
    } keys[] = {
        {"Return presses the button", Qt::Key_Return, true},
        {"keypad Enter presses the button", Qt::Key_Enter, true},
        {"space presses the button", Qt::Key_Space, true},
        {"Esc closes nothing", Qt::Key_Escape, false},
        {"F1 does nothing", Qt::Key_F1, false},
    };
    // Three windows by five keys make 15 rows, named for example "help: F1 does nothing".
    for (const auto &w : windows) {
        for (const auto &k : keys)
            QTest::addRow("%s: %s", w.name, k.name) << w.window << w.button << k.key << k.closes;
    }
}

void InfoWindowsTest::keys()
{
    QFETCH(InfoWindow, window);
    QFETCH(QString, button);
    QFETCH(Qt::Key, key);
    QFETCH(bool, closes);

    // Stands in for the frame, whose F1 is the Exit command.
    QWidget frame;
    QAction exitCommand(&frame);
    // The shortcut has the default window context, so it belongs to the frame. The modal window in
    // front has to keep F1 from reaching it.
    exitCommand.setShortcut(Qt::Key_F1);
    frame.addAction(&exitCommand);
    QSignalSpy exits(&exitCommand, &QAction::triggered);
    frame.show();
    frame.activateWindow(); // no window manager gives it the focus under a bare X server
    // The frame must really be active before the modal window opens; otherwise a count of no exits
    // at the end would say little about the modal window.
    QVERIFY(QTest::qWaitForWindowActive(&frame));

    QString focused;
    bool openAfterKey = false;
    ModalScript script;
    script.onWindow([&](QWidget *modal) {
        // Read before the key is sent, since the key may close the window and take its focus
        // widget along.
        if (modal->focusWidget())
            focused = modal->focusWidget()->objectName();
        const QPointer<QWidget> alive(modal); // a closed window deletes itself
        // The key goes to the native window and not straight to a widget, so Qt does the looking
        // up of shortcuts and the delivery to the focus widget, as it does for a typed key.
        QTest::keyClick(modal->windowHandle(), key);
        openAfterKey = alive && alive->isVisible();
        // Keys such as Esc are expected to leave the window open, and the command would then keep
        // waiting. Closing it here lets the command return, after the state has been recorded.
        if (openAfterKey)
            alive->close();
    });
    RUN_ANSWERED(show(window), script);
    QCOMPARE(focused, button);
    QCOMPARE(openAfterKey, !closes);
    // Holds for every row, but it is the F1 rows that could trigger the action.
    QCOMPARE(exits.count(), 0);
}

// Widgets need a QApplication, which this macro creates. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(InfoWindowsTest)
#include "tst_infowindows.moc"
