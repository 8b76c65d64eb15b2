/*
 * Closes a modified window, answers its question and checks whether the window went and what is on
 * disk. A row types "old", may save it through Save as, then puts "new" on a line before it, so
 * the two states differ in the file. The script answers the modal windows in the order they
 * appear: the question, then for a Yes the Save as dialog or the message about a failed write. A
 * window that stays open must still be modified.
 */
#include "documentfixture.h"
#include "mdiedit.h"
#include "modalscript.h"
#include "testhelpers.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

// The question a modified window asks when it closes, and what each answer does.
class CloseQuestionTest : public DocumentFixture
{
    Q_OBJECT

private slots:
    void closeQuestion_data();
    void closeQuestion();
};

void CloseQuestionTest::closeQuestion_data()
{
    QTest::addColumn<QString>("savedAs"); // empty: untitled; else saved through Save as before the change
    QTest::addColumn<bool>("writeFails");
    QTest::addColumn<QString>("answer"); // a button's text, or a key; empty: no question expected
    QTest::addColumn<QString>("saveAsTo"); // for an untitled Yes: the name typed, empty to cancel
    QTest::addColumn<bool>("closes");
    // "new\r\nold" means that the change was written, "old" that the earlier save is untouched.
    // Empty stands for no file at all, and then the folder itself is checked.
    QTest::addColumn<QByteArray>("onDisk"); // in savedAs or saveAsTo afterwards

    QTest::newRow("saved, Так") << u"page.html"_s << false << u"Так"_s << QString() << true << QByteArray("new\r\nold");
    QTest::newRow("saved, Enter is Так") << u"page.html"_s << false << u"Enter"_s << QString() << true << QByteArray("new\r\nold");
    QTest::newRow("saved, Не") << u"page.html"_s << false << u"Не"_s << QString() << true << QByteArray("old");
    QTest::newRow("saved, Скасаваць") << u"page.html"_s << false << u"Скасаваць"_s << QString() << false << QByteArray("old");
    QTest::newRow("saved, Esc") << u"page.html"_s << false << u"Esc"_s << QString() << false << QByteArray("old");
    QTest::newRow("saved, Так with a failing write") << u"sub/page.html"_s << true << u"Так"_s << QString() << false << QByteArray();
    QTest::newRow("untitled, Так and Save as cancelled") << QString() << false << u"Так"_s << QString() << false << QByteArray();
    QTest::newRow("untitled, Так and saved as") << QString() << false << u"Так"_s << u"new.html"_s << true << QByteArray("new\r\nold");
    QTest::newRow("untitled, Не") << QString() << false << u"Не"_s << QString() << true << QByteArray();
    QTest::newRow("unchanged since saved") << u"page.html"_s << false << QString() << QString() << true << QByteArray("old");
}

void CloseQuestionTest::closeQuestion()
{
    QFETCH(QString, savedAs);
    QFETCH(bool, writeFails);
    QFETCH(QString, answer);
    QFETCH(QString, saveAsTo);
    QFETCH(bool, closes);
    QFETCH(QByteArray, onDisk);

    typeText(form->editor(), u"old"_s);
    if (!savedAs.isEmpty()) {
        // Creates the folder "sub" for sub/page.html; for a plain name the scratch folder is
        // already there.
        QVERIFY(QDir(dir->path()).mkpath(QFileInfo(path(savedAs)).path()));
        ModalScript saving;
        saving.onFileDialog([&](QFileDialog *dialog) { enterPath(dialog, path(savedAs)); });
        RUN_ANSWERED(action(u"SaveAs1"_s)->trigger(), saving);
        QCOMPARE(form->caption(), QFileInfo(savedAs).fileName());
    }
    // With its folder gone the file cannot be written. This also works for root, whom a read-only
    // folder would not stop.
    if (writeFails)
        QVERIFY(QDir(QFileInfo(path(savedAs)).path()).removeRecursively());
    // No expected question means no change, so the text stays as it was saved.
    if (!answer.isEmpty()) {
        form->editor()->moveCursor(QTextCursor::Start);
        typeText(form->editor(), u"new\n"_s);
    }

    QString error;
    ModalScript driver;
    if (!answer.isEmpty())
        driver.onMessageBox([&answer](QMessageBox *box) { answerBox(box, answer); });
    // Enter presses the default button, which is checked below to be Так.
    const bool yes = answer == u"Так"_s || answer == u"Enter"_s;
    if (yes && savedAs.isEmpty()) {
        driver.onFileDialog([&](QFileDialog *dialog) {
            if (saveAsTo.isEmpty())
                dialog->reject();
            else
                enterPath(dialog, path(saveAsTo));
        });
    }
    if (writeFails)
        driver.onMessageBox(readAndAccept(error));
    bool closed = false;
    RUN_ANSWERED(closed = form->close(), driver);

    QCOMPARE(closed, closes);
    QCOMPARE(form->isVisible(), !closes);
    if (!answer.isEmpty()) {
        // The first window seen is the question, as a dialog or an error message can come only
        // after its answer. If nothing was seen, value(0) gives an empty entry and the comparisons
        // fail without reading past the end.
        const ModalSeen asked = driver.seen().value(0);
        const QString &question = asked.text;
        QStringList buttons = asked.buttons;
        buttons.sort();
        const QString &defaultButton = asked.defaultButton;
        // A saved file is named by its full path, while the caption above shows the file name
        // alone.
        const QString named = savedAs.isEmpty() ? TEditForm::UntitledName() : path(savedAs);
        QCOMPARE(question, u"Захаваць змены для файла ''"_s + named + u"''"_s);
        QCOMPARE(buttons, (QStringList{u"Не"_s, u"Скасаваць"_s, u"Так"_s}));
        QCOMPARE(defaultButton, u"Так"_s);
    }
    if (writeFails) {
        QVERIFY2(error.contains(QDir::toNativeSeparators(path(savedAs))), qPrintable(error));
        QVERIFY(form->isModified());
    }
    const QString target = !savedAs.isEmpty() ? path(savedAs) : !saveAsTo.isEmpty() ? path(saveAsTo) : QString();
    // The remaining rows must leave the scratch folder empty: nothing was chosen to write to, or
    // "sub" was removed and the failed save must not bring it back.
    if (!target.isEmpty() && !writeFails)
        QCOMPARE(readBytes(target), onDisk);
    else
        QCOMPARE(folderEntries(dir->path()), QStringList());
    if (!closes)
        QVERIFY(form->isModified());
}

QTEST_MAIN(CloseQuestionTest)
#include "tst_closequestion.moc"
