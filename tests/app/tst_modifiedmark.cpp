#include "framefixture.h"
#include "sourceeditor.h"
#include "testsupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QWindow>

#include <memory>

using namespace Qt::StringLiterals;

// The "*" of a modified window in the places its caption shows: the window list
// and the frame's caption while the window is maximised.
class ModifiedMarkTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void markFollowsTheText_data();
    void markFollowsTheText();
    void untitledRuleIgnoresTheMark();

private:
    QString windowListEntry();
    QString maximisedFrameCaption();

    QTemporaryDir dir;
    std::unique_ptr<TFrameForm> frame;
    TEditForm *document = nullptr;
};

void ModifiedMarkTest::init()
{
    failOnQtWarnings();
    frame = std::make_unique<TFrameForm>();
    QVERIFY(startUp(*frame));
    document = documentsOf(*frame).constFirst();
}

void ModifiedMarkTest::cleanup()
{
    // Nothing to ask about: the frame goes with its windows.
    for (TEditForm *each : documentsOf(*frame))
        each->editor()->document()->setModified(false);
    frame.reset();
}

QString ModifiedMarkTest::windowListEntry()
{
    QMenu *list = openMenuBarMenu(*frame, u"Даведка"_s);
    if (!list)
        return u"no window list"_s;
    const QStringList titles = titlesOf(list->actions());
    QTest::keyClick(list, Qt::Key_Escape);
    return titles.filter(u"&1 "_s).value(0);
}

QString ModifiedMarkTest::maximisedFrameCaption()
{
    auto *subWindow = qobject_cast<QMdiSubWindow *>(document->parentWidget());
    subWindow->showMaximized();
    // The caption the window system shows, with Qt's mark put in or taken out.
    const QString shown = frame->windowHandle()->title();
    subWindow->showNormal();
    return shown;
}

void ModifiedMarkTest::markFollowsTheText_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("undone");
    QTest::addColumn<QString>("shown");

    QTest::newRow("untitled, unmodified") << QString() << QString() << false << u"Без назовы"_s;
    QTest::newRow("untitled, typed into") << QString() << u"x"_s << false << u"Без назовы*"_s;
    QTest::newRow("untitled, typing undone") << QString() << u"x"_s << true << u"Без назовы"_s;
    QTest::newRow("bound, unmodified") << u"page.html"_s << QString() << false << u"page.html"_s;
    QTest::newRow("bound, typed into") << u"page.html"_s << u"x"_s << false << u"page.html*"_s;
    // Qt would take a "[*]" in the name for the place of its mark.
    QTest::newRow("a mark-like name, unmodified") << u"a[*]b.html"_s << QString() << false << u"a[*]b.html"_s;
    QTest::newRow("a mark-like name, typed into") << u"a[*]b.html"_s << u"x"_s << false << u"a[*]b.html*"_s;
    QTest::newRow("a name with a star, unmodified") << u"a*.html"_s << QString() << false << u"a*.html"_s;
}

void ModifiedMarkTest::markFollowsTheText()
{
    QFETCH(QString, file);
    QFETCH(QString, typed);
    QFETCH(bool, undone);
    QFETCH(QString, shown);

    if (!file.isEmpty()) {
        QFile page(dir.filePath(file));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.close();
        document->LoadFile(page.fileName());
    }
    document->editor()->setFocus();
    if (!typed.isEmpty())
        QTest::keyClicks(document->editor(), typed);
    if (undone)
        press(frame.get(), Qt::CTRL | Qt::Key_Z);
    QCOMPARE(document->isModified(), shown.endsWith(u'*') && !file.endsWith(u"*.html"_s));

    QCOMPARE(windowListEntry(), u"&1 "_s + shown);
    QCOMPARE(maximisedFrameCaption(), u"Veskor - [%1]"_s.arg(shown));
    // The caption itself never carries the mark.
    QCOMPARE(document->caption(), file.isEmpty() ? TEditForm::UntitledName() : file);
}

void ModifiedMarkTest::untitledRuleIgnoresTheMark()
{
    QTest::keyClicks(document->editor(), u"x"_s);
    QVERIFY(document->isModified());
    QVERIFY(document->isUntitled());
    QVERIFY(document->windowTitle() != TEditForm::UntitledName()); // Qt's placeholder is in the title
}

QTEST_MAIN(ModifiedMarkTest)
#include "tst_modifiedmark.moc"
