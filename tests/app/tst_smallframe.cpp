#include "framefixture.h"
#include "mdiedit.h"
#include "sourceeditor.h"
#include "startup.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSet>

#include <memory>

using namespace Qt::StringLiterals;

// A frame of 400 × 300, smaller than the strips: every control of a shown strip
// stays whole and uncovered in its document window, the frame's area scrolls to
// each, and what assistive technology is told is showing is exactly that.
class SmallFrameTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpApplication(*qApp); }
    void init();
    void cleanup();

    void everyControlCanBeReached_data();
    void everyControlCanBeReached();
    void tabBringsEachControlIntoTheArea();
    void aWindowCannotBeMadeSmallerThanItsStrips();

private:
    TEditForm *document() const { return documentsOf(*frame).constFirst(); }
    QMdiSubWindow *subWindow() const { return qobject_cast<QMdiSubWindow *>(document()->parentWidget()); }
    QWidget *control(const QString &name) const { return document()->findChild<QWidget *>(name); }
    void openEveryStrip();
    // The controls of the strips that a user works with or reads.
    QList<QWidget *> stripControls() const;
    // Scrolls the frame's area as a user would until the control is inside it, or as much of it as
    // the area can hold; false if it cannot be.
    bool scrollTo(const QWidget *widget) const;
    QRect placedInArea(const QWidget *widget) const;
    bool isInArea(const QWidget *widget) const;

    std::unique_ptr<TFrameForm> frame;
};

void SmallFrameTest::init()
{
    failOnQtWarnings();
    frame = std::make_unique<TFrameForm>();
    QVERIFY(startUp(*frame));
    frame->resize(400, 300);
    QTRY_COMPARE(frame->size(), QSize(400, 300));
}

void SmallFrameTest::cleanup()
{
    for (TEditForm *form : documentsOf(*frame))
        form->agreeToClose();
    frame.reset();
    QCOMPARE(leftoverTopLevels(), QWidgetList());
}

// All fourteen panels at once, the text panels of the emphasis through their prompts' "Дадаткова...".
void SmallFrameTest::openEveryStrip()
{
    const auto key = [this](Qt::Key letter) { press(frame.get(), Qt::ALT | letter); };
    const auto click = [this](const QString &name) { qobject_cast<QAbstractButton *>(control(name))->click(); };
    key(Qt::Key_5);
    for (const auto &[letter, more] : {std::pair{Qt::Key_B, u"bok"_s}, {Qt::Key_I, u"BitBtn4"_s}, {Qt::Key_U, u"BitBtn8"_s}}) {
        key(letter);
        click(more);
        key(letter);
    }
    key(Qt::Key_O);
    click(u"olindex"_s);
    for (Qt::Key letter : {Qt::Key_O, Qt::Key_S, Qt::Key_K, Qt::Key_A, Qt::Key_F, Qt::Key_P, Qt::Key_L})
        key(letter);
    for (int i = 1; i <= 14; ++i)
        QVERIFY2(control(u"Options%1"_s.arg(i))->isVisible(), qPrintable(QString::number(i)));
}

QList<QWidget *> SmallFrameTest::stripControls() const
{
    QList<QWidget *> controls;
    for (QWidget *widget : document()->findChildren<QWidget *>()) {
        if (qobject_cast<QAbstractButton *>(widget) || qobject_cast<QLineEdit *>(widget) || qobject_cast<QLabel *>(widget)) {
            if (!document()->editor()->isAncestorOf(widget))
                controls << widget;
        }
    }
    return controls;
}

bool SmallFrameTest::scrollTo(const QWidget *widget) const
{
    QMdiArea *area = mdiAreaOf(*frame);
    const QRect rect = placedInArea(widget);
    const auto step = [](QScrollBar *bar, int before, int after, int length) {
        if (before < 0)
            bar->setValue(bar->value() + before);
        else if (after > length)
            bar->setValue(bar->value() + after - length);
    };
    step(area->horizontalScrollBar(), rect.left(), rect.right() + 1, area->viewport()->width());
    step(area->verticalScrollBar(), rect.top(), rect.bottom() + 1, area->viewport()->height());
    return isInArea(widget);
}

QRect SmallFrameTest::placedInArea(const QWidget *widget) const
{
    return {widget->mapTo(mdiAreaOf(*frame)->viewport(), QPoint()), widget->size()};
}

// A field wider than the area is in it when it fills the area's width.
bool SmallFrameTest::isInArea(const QWidget *widget) const
{
    const QWidget *viewport = mdiAreaOf(*frame)->viewport();
    const QRect seen = viewport->rect() & placedInArea(widget);
    return seen.size() == widget->size().boundedTo(viewport->size());
}

void SmallFrameTest::everyControlCanBeReached_data()
{
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<bool>("everyStrip");
    QTest::newRow("main toolbar, window as made") << false << false;
    QTest::newRow("every strip, window as made") << false << true;
    QTest::newRow("main toolbar, maximised") << true << false;
    QTest::newRow("every strip, maximised") << true << true;
}

void SmallFrameTest::everyControlCanBeReached()
{
    QFETCH(bool, maximized);
    QFETCH(bool, everyStrip);
    if (maximized)
        subWindow()->showMaximized();
    if (everyStrip)
        openEveryStrip();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QTRY_COMPARE(subWindow()->isMaximized(), maximized);

    const QWidget *editor = document()->editor();
    const QRect editorRect(editor->mapTo(document(), QPoint()), editor->size());
    QVERIFY2(editor->height() >= 2 * editor->fontMetrics().lineSpacing(), qPrintable(QString::number(editor->height())));
    int shown = 0;
    for (const QWidget *widget : stripControls()) {
        const QString name = widget->objectName();
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(const_cast<QWidget *>(widget));
        QVERIFY(accessible);
        QCOMPARE(accessible->state().invisible, !widget->isVisible());
        if (!widget->isVisible())
            continue;
        ++shown;
        const QRect rect(widget->mapTo(document(), QPoint()), widget->size());
        QVERIFY2(document()->rect().contains(rect), qPrintable(name));
        QVERIFY2(subWindow()->rect().contains(QRect(widget->mapTo(subWindow(), QPoint()), widget->size())), qPrintable(name));
        QVERIFY2(!rect.intersects(editorRect), qPrintable(name));
        QVERIFY2(scrollTo(widget), qPrintable(name));
    }
    // Every face of the main toolbar's pairs, its labels and buttons of the panels.
    QVERIFY(shown >= (everyStrip ? 100 : 5));
}

// From the keyboard alone: each control Tab reaches is scrolled into the frame's area.
void SmallFrameTest::tabBringsEachControlIntoTheArea()
{
    openEveryStrip();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    document()->editor()->setFocus();
    QTRY_VERIFY(document()->editor()->hasFocus());
    QSet<QWidget *> reached;
    while (true) {
        press(frame.get(), Qt::Key_Tab);
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused);
        if (reached.contains(focused))
            break;
        reached << focused;
        QVERIFY2(isInArea(focused), qPrintable(focused->objectName()));
    }
    QVERIFY2(reached.size() > 60, qPrintable(QString::number(reached.size())));
    QVERIFY(mdiAreaOf(*frame)->horizontalScrollBar()->maximum() > 0);
}

// Neither the user's drag nor a resize from the program makes a window smaller than its strips.
void SmallFrameTest::aWindowCannotBeMadeSmallerThanItsStrips()
{
    subWindow()->resize(200, 150);
    const QSize least = subWindow()->size();
    QVERIFY(document()->width() >= document()->findChild<QWidget *>(u"Strips"_s)->sizeHint().width());
    openEveryStrip();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QTRY_VERIFY(subWindow()->height() > least.height());
    subWindow()->resize(200, 150);
    const QWidget *strips = document()->findChild<QWidget *>(u"Strips"_s);
    QCOMPARE(strips->height(), strips->minimumHeight());
    QVERIFY(document()->editor()->y() >= strips->geometry().bottom());
    QVERIFY(subWindow()->geometry().bottom() > mdiAreaOf(*frame)->viewport()->height());
    QVERIFY(mdiAreaOf(*frame)->verticalScrollBar()->isVisible());
    QVERIFY(mdiAreaOf(*frame)->horizontalScrollBar()->isVisible());

    // Down to its title bar and back.
    const QSize whole = subWindow()->size();
    subWindow()->showMinimized();
    QTRY_VERIFY(subWindow()->height() < strips->height());
    subWindow()->showNormal();
    QTRY_COMPARE(subWindow()->size(), whole);
    subWindow()->resize(200, 150);
    QCOMPARE(subWindow()->size(), whole);
}

QTEST_MAIN(SmallFrameTest)
#include "tst_smallframe.moc"
