/*
 * Puts an edit window through a simulated restart and checks that the new window carries on from
 * where the old one stood. Three tests load or type into the fixture's form, swap it for a fresh
 * one by way of the encoded journal, and then look at its text, its binding and, for windows with
 * a file, what Save asks and writes. The fourth opens a page with a leftover copy beside it and
 * reads the notice. Modal boxes block the call that raises them, so their answers are scripted
 * before that call.
 */
#include "journalentry.h"
#include "journalformat.h"
#include "modalscript.h"
#include "savefixture.h"
#include "sourceeditor.h"
#include "testhelpers.h"

#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

// A window brought back from its journal goes on as the window it was: modified,
// bound to its file with the file's encoding and stamp, or untitled. And a file
// with the copy of an interrupted save beside it says so when it is opened.
class RecoveredWindowTest : public SaveFixture
{
    Q_OBJECT

private slots:
    void restoredWindowSavesAsItWould_data();
    void restoredWindowSavesAsItWould();
    void untitledWindowStaysUntitled();
    void fileReadUpToItsNulStillAsks();
    void copyLeftBesideIsTold();

private:
    // The window's journal as the next start reads it back, in a new window in place of the old.
    void restartFromJournal();
};

void RecoveredWindowTest::restartFromJournal()
{
    // The entry has to be taken and encoded first: the assignment below destroys the old form, and
    // its text goes with it.
    const QByteArray journal = JournalFormat::encode(form->journalEntry());
    form = std::make_unique<TEditForm>();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    const JournalFormat::Decoded decoded = JournalFormat::decode(journal);
    QCOMPARE(decoded.fault, JournalFormat::Fault::None);
    form->restore(decoded.entry);
}

void RecoveredWindowTest::restoredWindowSavesAsItWould_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("changedMeanwhile");
    QTest::addColumn<QByteArray>("saved"); // what Ctrl+S leaves in the file, answering "Не замяняць" if asked

    // The literal holds "ўж" as four UTF-8 bytes, so replace() puts the two Windows-1251 bytes A2
    // E6 in their place. A save that forgot the page's encoding would leave other bytes here.
    QTest::newRow("Windows-1251") << QByteArray("<p>\xcf\xf0\xfb\xe2\xb3\xf2\xe0\xed\xed\xe5\r\n") << false
                                  << QByteArray("ўж <p>\xcf\xf0\xfb\xe2\xb3\xf2\xe0\xed\xed\xe5\r\n").replace("ўж", "\xa2\xe6");
    // The typed text lands behind the three-byte mark, which has to stay first in the file and
    // appear once.
    QTest::newRow("UTF-8 with its mark") << QByteArray("\xef\xbb\xbf<p>ok\r\n") << false
                                         << QByteArray("\xef\xbb\xbfўж <p>ok\r\n");
    QTest::newRow("changed on disk before the restart") << QByteArray("<p>old\r\n") << true
                                                        << QByteArray("written by another program");
}

void RecoveredWindowTest::restoredWindowSavesAsItWould()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, changedMeanwhile);
    QFETCH(QByteArray, saved);
    const QString page = path(u"старонка.html"_s);
    QVERIFY(writeBytes(page, file));
    form->LoadFile(page);
    form->insertAsPaste(u"ўж "_s);
    const QString typed = text();

    restartFromJournal();
    QCOMPARE(text(), typed);
    QVERIFY(form->isModified());
    QCOMPARE(form->FilePath, page);
    QCOMPARE(form->caption(), u"старонка.html"_s);
    QVERIFY(!form->editor()->document()->isUndoAvailable());

    // The write falls between the restore and the save. The new content also differs in length, 26
    // bytes against 8, so the change does not show in the time alone.
    if (changedMeanwhile)
        QVERIFY(writeBytes(page, "written by another program"));
    QStringList asked;
    ModalScript saving;
    // The answer is scripted just for the row that expects a question; the count of texts in asked
    // is checked after the save.
    if (changedMeanwhile) {
        saving.onMessageBox([&asked](QMessageBox *box) {
            asked << box->text();
            answerBox(box, keepButton);
        });
    }
    RUN_ANSWERED(form->findChild<QAction *>(u"Save1"_s)->trigger(), saving);
    QCOMPARE(readBytes(page), saved);
    QCOMPARE(asked.size(), changedMeanwhile ? 1 : 0);
    // Keeping the other program's file means nothing was saved, so the window must still count as
    // modified.
    QCOMPARE(form->isModified(), changedMeanwhile);
}

// Bound to a file it showed only up to a NUL, the window brought back still asks before a save cuts the rest.
void RecoveredWindowTest::fileReadUpToItsNulStillAsks()
{
    // The length of 11 takes in the literal's own closing NUL: five bytes that are shown, then a
    // NUL, "rest" and another NUL, six bytes that are not.
    const QByteArray bytes("<p>\r\n\0rest", 11);
    const QString file = path(u"page.html"_s);
    QVERIFY(writeBytes(file, bytes));
    QString notice;
    ModalScript loading;
    loading.onMessageBox(readAndAccept(notice));
    RUN_ANSWERED(form->LoadFile(file), loading);
    // Loading left the window unbound, so Save first opens the file dialog, where Return takes the
    // name already in the field. Esc then declines the question about cutting the file, yet the
    // window is bound to it from here on.
    ModalScript binding;
    binding.onFileDialog([](QFileDialog *dialog) { QTest::keyClick(dialog->findChild<QLineEdit *>(u"fileNameEdit"_s), Qt::Key_Return); });
    binding.onMessageBox([](QMessageBox *box) { answerBox(box, u"Esc"_s); });
    RUN_ANSWERED(form->findChild<QAction *>(u"Save1"_s)->trigger(), binding);
    QCOMPARE(form->FilePath, file);
    form->insertAsPaste(u"x"_s);

    restartFromJournal();
    QStringList asked;
    ModalScript saving;
    saving.onMessageBox([&asked](QMessageBox *box) {
        asked << box->text();
        answerBox(box, u"Esc"_s);
    });
    RUN_ANSWERED(form->findChild<QAction *>(u"Save1"_s)->trigger(), saving);
    QCOMPARE(asked.size(), 1);
    // Six is 11 bytes less the five before the first NUL, so the count must still be right after
    // the restart.
    QVERIFY2(asked[0].contains(u"прападуць 6 байтаў ад гэтага байта да канца файла"_s), qPrintable(asked[0]));
    QCOMPARE(readBytes(file), bytes);
}

void RecoveredWindowTest::untitledWindowStaysUntitled()
{
    form->insertAsPaste(u"<html>Тэкст без файла"_s);
    const QString typed = text();
    restartFromJournal();
    QCOMPARE(text(), typed);
    QVERIFY(form->isModified());
    QVERIFY(form->isUntitled());
    QCOMPARE(form->FilePath, TEditForm::UntitledName());
}

// Both neighbours begin with the page's name and a tilde, but just the one ending in "~Ab12cD" may
// be named in the notice.
void RecoveredWindowTest::copyLeftBesideIsTold()
{
    const QString page = path(u"page.html"_s);
    const QString copy = page + u"~Ab12cD"_s;
    const QString other = page + u"~notacopy"_s;
    QVERIFY(writeBytes(page, "<p>half written"));
    QVERIFY(writeBytes(copy, "<p>the old bytes\r\n"));
    QVERIFY(writeBytes(other, "x"));

    QString message;
    ModalScript opening;
    opening.onMessageBox(readAndAccept(message));
    RUN_ANSWERED(form->LoadFile(page), opening);
    // The 18 bytes are those written to the copy above: 3 for the tag, 13 for the words and 2 for
    // the line end.
    QVERIFY2(message.contains(u"«%1»: 18 Б, зменена "_s.arg(QDir::toNativeSeparators(copy))), qPrintable(message));
    QVERIFY2(!message.contains(u"notacopy"_s), qPrintable(message));
    // Opening only tells of the copy: it is neither removed nor put in the page's place, and the
    // window shows the half-written page.
    QCOMPARE(readBytes(copy), QByteArray("<p>the old bytes\r\n"));
    QCOMPARE(text(), u"<p>half written"_s);

    // A file without one says nothing.
    QVERIFY(QFile::remove(copy));
    // The "~notacopy" file is still there, so this also shows that such a neighbour raises no
    // notice by itself.
    ModalScript quiet;
    RUN_ANSWERED(form->LoadFile(page), quiet);
}

QTEST_MAIN(RecoveredWindowTest)
#include "tst_recoveredwindow.moc"
