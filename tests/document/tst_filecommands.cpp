/*
 * Drives the Save1, SaveAs1 and SaveCode1 actions of one document window and checks what a save
 * touches together: the bytes on disk, the title, FilePath and the modified flag. The answers are
 * queued on a ModalScript before the action is triggered through RUN_ANSWERED, since the dialogs
 * appear while the trigger is still running. Handlers note what they see in local variables, and
 * the checks read those afterwards. Where the folder listing is compared as well, a stray or
 * misnamed file fails the test.
 */
#include "documentfixture.h"
#include "mdiedit.h"
#include "modalscript.h"
#include "testhelpers.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

// Save and Save as driven as a user drives them: through the real file dialogs
// and message boxes, answered while they run.
class FileCommandsTest : public DocumentFixture
{
    Q_OBJECT

private slots:
    void saveUntitledCancelled();
    // Qt Test pairs a slot with its _data slot by name and runs the test once per row, so the two
    // must be renamed together.
    void saveAsCreatesOrReplaces_data();
    void saveAsCreatesOrReplaces();
    void untitledRule_data();
    void untitledRule();
    void untitledNameAsksAgain_data();
    void untitledNameAsksAgain();
    void saveCodeKeepsAnAcceptedHtmlFile();
    void completionListEndsWithTheDialog();
    void refusedInTheDialog_data();
    void refusedInTheDialog();
};

// Cancelling the first save must change nothing: text and modified flag stay, the folder stays
// empty, and FilePath is still the bare untitled name with no folder.
void FileCommandsTest::saveUntitledCancelled()
{
    typeText(form->editor(), typedText);
    QString proposal;
    ModalScript driver;
    driver.onFileDialog(cancelNotingProposal(proposal));
    RUN_ANSWERED(action(u"Save1"_s)->trigger(), driver);

    // Only the file name is compared, so the folder the dialog opens on is left open here.
    QCOMPARE(QFileInfo(proposal).fileName(), TEditForm::UntitledName());
    QCOMPARE(form->windowTitle(), TEditForm::UntitledName());
    QCOMPARE(form->FilePath, TEditForm::UntitledName());
    QCOMPARE(text(), typedText);
    QVERIFY(form->isModified());
    QCOMPARE(folderEntries(dir->path()), QStringList());
}

// The typed name goes into the dialog and written is the file expected on disk. They differ only
// where an extension is added.
void FileCommandsTest::saveAsCreatesOrReplaces_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("written");

    QTest::newRow("Save as, new name") << u"SaveAs1"_s << u"page.html"_s << false << u"page.html"_s;
    QTest::newRow("Save as, existing file") << u"SaveAs1"_s << u"page.html"_s << true << u"page.html"_s;
    // The dialog opens on the HTML type.
    QTest::newRow("Save as, new name without extension") << u"SaveAs1"_s << u"notes"_s << false << u"notes.html"_s;
    // An existing file wins over the default extension: README is replaced as it stands and no
    // README.html appears beside it.
    QTest::newRow("Save as, existing name without extension") << u"SaveAs1"_s << u"README"_s << true << u"README"_s;
    // SaveCode1 adds its own extension, so module becomes module.dll where SaveAs1 would give an
    // .html name.
    QTest::newRow("Save code, new name without extension") << u"SaveCode1"_s << u"module"_s << false << u"module.dll"_s;
    QTest::newRow("Save code, existing file") << u"SaveCode1"_s << u"code.dll"_s << true << u"code.dll"_s;
}

void FileCommandsTest::saveAsCreatesOrReplaces()
{
    QFETCH(QString, command);
    QFETCH(QString, typed);
    QFETCH(bool, exists);
    QFETCH(QString, written);

    // A save that overwrote the file without truncating it would leave the tail of this text and
    // fail the byte comparison.
    if (exists)
        QVERIFY(writeBytes(path(typed), "old content, longer than the new one\r\n"));
    typeText(form->editor(), typedText);

    // One dialog and nothing after it: an existing file is replaced without a question.
    ModalScript driver;
    driver.onFileDialog([&](QFileDialog *dialog) { enterPath(dialog, path(typed)); });
    RUN_ANSWERED(action(command)->trigger(), driver);

    QCOMPARE(form->windowTitle(), written);
    QCOMPARE(form->FilePath, path(written));
    QCOMPARE(readBytes(path(written)), typedBytes);
    // For typed "notes" this also proves that no plain notes file was left next to notes.html.
    QCOMPARE(folderEntries(dir->path()), QStringList{written});
    QVERIFY(!form->isModified());
}

// The rule is an exact, case-sensitive match on the whole file name: adding an extension or
// changing the case makes the document an ordinary one.
void FileCommandsTest::untitledRule_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("untitled");

    QTest::newRow("exactly the untitled name") << TEditForm::UntitledName() << true;
    QTest::newRow("with an extension") << TEditForm::UntitledName() + u".txt"_s << false;
    QTest::newRow("in another case") << TEditForm::UntitledName().toLower() << false;
    QTest::newRow("an ordinary name") << u"page.html"_s << false;
}

void FileCommandsTest::untitledRule()
{
    QFETCH(QString, name);
    QFETCH(bool, untitled);

    QVERIFY(writeBytes(path(name), "old"));
    form->LoadFile(path(name));
    // The cursor is at the start after loading, so a written file reads "xold" and an untouched
    // one still reads "old".
    typeText(form->editor(), u"x"_s);

    // An untitled document asks for a name on Save; a bound one is written at once.
    QString proposal;
    ModalScript driver;
    // For a bound document the script stays empty, which stands for a save without any dialog.
    if (untitled)
        driver.onFileDialog(cancelNotingProposal(proposal));
    RUN_ANSWERED(action(u"Save1"_s)->trigger(), driver);

    QCOMPARE(form->isUntitled(), untitled);
    QCOMPARE(form->windowTitle(), name);
    QCOMPARE(form->FilePath, path(name));
    QCOMPARE(readBytes(path(name)), untitled ? QByteArray("old") : QByteArray("xold"));
    QCOMPARE(form->isModified(), untitled);
    // The proposal is the full path of the loaded file, not just the untitled name.
    if (untitled)
        QCOMPARE(proposal, path(name));
}

void FileCommandsTest::untitledNameAsksAgain_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("secondName"); // empty: the second dialog is cancelled

    QTest::newRow("Save as, then cancelled") << u"SaveAs1"_s << QString();
    QTest::newRow("Save code, then cancelled") << u"SaveCode1"_s << QString();
    QTest::newRow("Save as, then another name") << u"SaveAs1"_s << u"page.html"_s;
}

// Choosing the untitled name in the dialog binds the document to that path but writes nothing, and
// the same command then opens a second dialog. Cancelling that one keeps the new binding; another
// name completes the save.
void FileCommandsTest::untitledNameAsksAgain()
{
    QFETCH(QString, command);
    QFETCH(QString, secondName);

    const QString untitledFile = path(TEditForm::UntitledName());
    QVERIFY(writeBytes(untitledFile, "old"));
    typeText(form->editor(), typedText);

    QString secondProposal;
    ModalScript driver;
    driver.onFileDialog([&](QFileDialog *dialog) { enterPath(dialog, untitledFile); })
        .onFileDialog([&](QFileDialog *dialog) {
            // The proposal has to be read before the dialog is answered, because entering a path
            // replaces it.
            secondProposal = proposedPath(dialog);
            if (secondName.isEmpty())
                dialog->reject();
            else
                enterPath(dialog, path(secondName));
        });
    RUN_ANSWERED(action(command)->trigger(), driver);

    QCOMPARE(secondProposal, untitledFile);
    // Checked for both outcomes: the file picked first is not overwritten even when the save ends
    // under another name.
    QCOMPARE(readBytes(untitledFile), QByteArray("old"));
    if (!secondName.isEmpty()) {
        QCOMPARE(form->windowTitle(), secondName);
        QCOMPARE(readBytes(path(secondName)), typedBytes);
        QVERIFY(!form->isModified());
        return;
    }
    QCOMPARE(form->windowTitle(), TEditForm::UntitledName());
    // The full path is what differs from saveUntitledCancelled, where a single cancelled dialog
    // leaves the bare name.
    QCOMPARE(form->FilePath, untitledFile);
    QVERIFY(form->isModified());
    QCOMPARE(folderEntries(dir->path()), QStringList{TEditForm::UntitledName()});

    // Still bound to that file: the next Save proposes it again.
    QString laterProposal;
    ModalScript later;
    later.onFileDialog(cancelNotingProposal(laterProposal));
    RUN_ANSWERED(action(u"Save1"_s)->trigger(), later);
    QCOMPARE(laterProposal, untitledFile);
}

// The .dll given to a bare new name must not be forced on a proposal accepted as it stands: the
// document stays page.html and no second file appears.
void FileCommandsTest::saveCodeKeepsAnAcceptedHtmlFile()
{
    QVERIFY(writeBytes(path(u"page.html"_s), "old"));
    form->LoadFile(path(u"page.html"_s));
    typeText(form->editor(), u"new"_s);

    QString proposal;
    ModalScript driver;
    driver.onFileDialog([&](QFileDialog *dialog) {
        proposal = proposedPath(dialog);
        acceptProposal(dialog);
    });
    RUN_ANSWERED(action(u"SaveCode1"_s)->trigger(), driver);

    QCOMPARE(proposal, path(u"page.html"_s));
    QCOMPARE(form->FilePath, path(u"page.html"_s));
    QCOMPARE(form->windowTitle(), u"page.html"_s);
    QCOMPARE(readBytes(path(u"page.html"_s)), QByteArray("newold"));
    QCOMPARE(folderEntries(dir->path()), QStringList{u"page.html"_s});
    QVERIFY(!form->isModified());
}

void FileCommandsTest::completionListEndsWithTheDialog()
{
    // The file on disk gives the completion list something to offer: page.htm is a prefix of
    // page.html.
    QVERIFY(writeBytes(path(u"page.html"_s), "old\r\n"));
    typeText(form->editor(), typedText);

    bool listShown = false;
    ModalScript driver;
    driver.onFileDialog([&](QFileDialog *dialog) { listShown = typePathPastCompletion(dialog, path(u"page.htm"_s)); });
    RUN_ANSWERED(action(u"SaveAs1"_s)->trigger(), driver);

    // Without a list on screen the popup check below would prove nothing, so its appearance is
    // required first.
    QVERIFY(listShown);
    // The name as typed must win over the longer completion.
    QCOMPARE(form->FilePath, path(u"page.htm"_s));
    // Still up, the list would take the keys meant for the editor.
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
}

void FileCommandsTest::refusedInTheDialog_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("typed");
    // For a missing folder this is the folder itself: typing none/page.html must be answered with
    // a message about none.
    QTest::addColumn<QString>("named"); // what the refusal must name

    QTest::newRow("Save as, read-only file") << u"SaveAs1"_s << u"locked.html"_s << u"locked.html"_s;
    QTest::newRow("Save as, missing folder") << u"SaveAs1"_s << u"none/page.html"_s << u"none"_s;
    QTest::newRow("Save code, read-only file") << u"SaveCode1"_s << u"locked.dll"_s << u"locked.dll"_s;
    QTest::newRow("Save code, missing folder") << u"SaveCode1"_s << u"none/code"_s << u"none"_s;
}

// A refusal happens inside the running dialog: the path is entered, a message box explains, and
// the same dialog is there again for another try. Rejecting it then leaves the document as
// untitled and modified as before.
void FileCommandsTest::refusedInTheDialog()
{
    QFETCH(QString, command);
    QFETCH(QString, typed);
    QFETCH(QString, named);

    if (typed.startsWith(u"locked"_s)) {
        // The content must go in before the write permission is taken away.
        QVERIFY(writeBytes(path(typed), "old"));
        QVERIFY(QFile::setPermissions(path(typed), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    }
    // Taken after the locked file is made, so it lists that file in the read-only rows and is
    // empty in the missing folder rows.
    const QStringList before = folderEntries(dir->path());
    typeText(form->editor(), typedText);

    QString refusal;
    // Both pointers serve only to compare the dialog seen before the message box with the one seen
    // after it.
    QFileDialog *first = nullptr;
    QFileDialog *stillOpen = nullptr;
    ModalScript driver;
    driver.onFileDialog([&](QFileDialog *dialog) {
              first = dialog;
              enterPath(dialog, path(typed));
          })
        .onMessageBox([&](QMessageBox *box) {
            refusal = box->text();
            QTest::keyClick(box, Qt::Key_Return);
        })
        .onFileDialog([&](QFileDialog *dialog) {
            stillOpen = dialog;
            dialog->reject();
        });
    RUN_ANSWERED(action(command)->trigger(), driver);

    // The path in the message is in the platform's notation, so the expected one is converted
    // before the search.
    QVERIFY2(refusal.contains(QDir::toNativeSeparators(path(named))), qPrintable(refusal));
    QCOMPARE(stillOpen, first);
    QVERIFY(form->isUntitled());
    QCOMPARE(form->FilePath, TEditForm::UntitledName());
    QVERIFY(form->isModified());
    QCOMPARE(folderEntries(dir->path()), before);
    if (typed.startsWith(u"locked"_s))
        QCOMPARE(readBytes(path(typed)), QByteArray("old"));
}

// The Q_OBJECT class is defined in this source file, so its moc output has to be included here,
// after the class.
QTEST_MAIN(FileCommandsTest)
#include "tst_filecommands.moc"
