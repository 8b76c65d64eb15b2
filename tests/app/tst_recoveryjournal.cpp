/*
 * Runs a whole frame against a journal folder that is emptied before each test function, and
 * judges the outcome by the *.journal files found there. One test plants a journal by hand before
 * the frame is built and answers the start-up questions from a script. The other lets two edited
 * windows write their own journals, then saves one window and closes the other. Both keep the
 * frame in the member, so that cleanup can destroy it even when a check has failed halfway.
 */
#include "framefixture.h"
#include "journalformat.h"
#include "modalscript.h"
#include "sourceeditor.h"
#include "testsupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

using namespace Qt::Literals::StringLiterals;

// The frame's side of the recovery journal: the question at start-up about
// journals a program that has ended left, and the journals of windows that
// are saved or closed going with them.
class RecoveryJournalTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void leftJournalsAtStartUp_data();
    void leftJournalsAtStartUp();
    void savedOrClosedWindowDropsItsJournal();

private:
    static QString folder() { return journalHome.filePath(u"veskor/journal"_s); }
    static QStringList journals() { return QDir(folder()).entryList({u"*.journal"_s}, QDir::Files); }

    std::unique_ptr<TFrameForm> frame;
};

void RecoveryJournalTest::init()
{
    failOnQtWarnings();
    // Removing the folder would leave nowhere to plant a journal, since QFile::open creates no
    // directories; hence the mkpath after it.
    QDir(folder()).removeRecursively();
    QVERIFY(QDir().mkpath(folder()));
}

void RecoveryJournalTest::cleanup()
{
    // The frame has to go first, or it would itself be counted among the leftover top-level
    // windows.
    frame.reset();
    QCOMPARE(leftoverTopLevels(), QWidgetList());
}

void RecoveryJournalTest::leftJournalsAtStartUp_data()
{
    // Each answer is the text of a button in one message box, in order of appearance, so the
    // length of the list is also the number of boxes expected: one when the text is brought back,
    // two when it is declined.
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<bool>("broughtBack");
    QTest::addColumn<bool>("kept");

    QTest::newRow("brought back") << QStringList{u"Вярнуць"_s} << true << true;
    QTest::newRow("declined, kept for the next start") << QStringList{u"Не вяртаць"_s, u"Пакінуць"_s} << false << true;
    QTest::newRow("declined and thrown away") << QStringList{u"Не вяртаць"_s, u"Выкінуць назаўсёды"_s} << false << false;
}

void RecoveryJournalTest::leftJournalsAtStartUp()
{
    QFETCH(QStringList, answers);
    QFETCH(bool, broughtBack);
    QFETCH(bool, kept);

    // As a program that was killed left it: a journal and no lock.
    JournalEntry entry;
    entry.caption = TEditForm::UntitledName();
    entry.changed = QDateTime::currentDateTimeUtc();
    // U+2029 separates paragraphs as rawText() returns them, so the text can be compared unchanged
    // later; in the question it is expected as a space.
    entry.text = u"Тэкст, які не быў захаваны\u2029другі радок"_s;
    QFile left(folder() + u"/0000dead-1.journal"_s);
    QVERIFY(left.open(QIODevice::WriteOnly));
    left.write(JournalFormat::encode(entry));
    // Closing flushes the journal to disk before the frame can look for it.
    left.close();

    ModalScript script;
    for (const QString &answer : std::as_const(answers))
        script.onMessageBox([answer](QMessageBox *box) { clickButton(box, answer); });
    frame = std::make_unique<TFrameForm>();
    script.start();
    QVERIFY(startUp(*frame));
    // Waits with the event loop turning, so a question that comes up only after startUp has
    // returned is still answered before the script stops.
    QTRY_COMPARE(script.seen().size(), answers.size());
    script.stop();
    QVERIFY2(script.done(), qPrintable(script.report()));
    QVERIFY2(script.seen()[0].text.contains(u"• Без назовы: «Тэкст, які не быў захаваны другі радок» — зменены "_s),
             qPrintable(script.seen()[0].text));
    QCOMPARE(script.seen()[0].defaultButton, u"Вярнуць"_s);

    const QList<TEditForm *> documents = documentsOf(*frame);
    // One document is expected in either case, so a recovered one is the second, at index 1.
    QCOMPARE(documents.size(), broughtBack ? 2 : 1);
    if (broughtBack) {
        QCOMPARE(documents[1]->editor()->rawText(), entry.text);
        QVERIFY(documents[1]->isModified());
        QCOMPARE(documents[1]->FilePath, TEditForm::UntitledName());
    }
    // Brought back, the journal goes on under this program's name; kept, it stays as it was.
    const QStringList now = journals();
    QCOMPARE(now.size(), kept ? 1 : 0);
    if (kept)
        QCOMPARE(now[0] == u"0000dead-1.journal"_s, !broughtBack);
}

void RecoveryJournalTest::savedOrClosedWindowDropsItsJournal()
{
    QTemporaryDir files;
    const QString path = files.filePath(u"page.html"_s);
    QFile page(path);
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write("<p>");
    page.close();

    frame = std::make_unique<TFrameForm>();
    QVERIFY(startUp(*frame));
    TEditForm *untitled = documentsOf(*frame).constFirst();
    QTest::keyClicks(untitled->editor(), "untitled");
    press(frame.get(), Qt::CTRL | Qt::Key_N);
    TEditForm *bound = newestDocument(*frame);
    bound->LoadFile(path);
    QTest::keyClicks(bound->editor(), "bound");
    // One journal per edited window; they are waited for, not expected as soon as the typing ends.
    QTRY_COMPARE_WITH_TIMEOUT(journals().size(), 2, 10'000);

    QVERIFY(bound->SaveFile());
    QTRY_COMPARE_WITH_TIMEOUT(journals().size(), 1, 10'000);

    ModalScript script;
    script.onMessageBox([](QMessageBox *box) { clickButton(box, u"Не"_s); });
    // The parent widget is closed because it is the window around the document; the typed text is
    // unsaved, so a question comes up and is declined.
    RUN_ANSWERED(untitled->parentWidget()->close(), script);
    QTRY_COMPARE_WITH_TIMEOUT(journals(), QStringList(), 10'000);
}

QTEST_MAIN(RecoveryJournalTest)
#include "tst_recoveryjournal.moc"
