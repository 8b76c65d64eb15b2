#include "filedialogs.h"
#include "mdiedit.h"
#include "modalscript.h"
#include "sourceeditor.h"
#include "testhelpers.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

// The file commands driven as a user drives them: through the real file
// dialogs and message boxes, answered while they run.
class FileCommandsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void saveUntitledCancelled();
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
    void filterLabels_data();
    void filterLabels();
    void lastConfirmedFilter();
    void closeQuestion_data();
    void closeQuestion();

private:
    QString path(const QString &name) const { return dir->filePath(name); }
    QAction *action(const QString &name) const { return form->findChild<QAction *>(name); }
    QString text() const { return form->editor()->rawText().replace(QChar::ParagraphSeparator, u'\n'); }

    QTemporaryDir settings;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TEditForm> form;
};

namespace {

// "Мір" and a tag on two lines, and the bytes a save writes for it.
const QString typedText = u"Мір\n<p>"_s;
const QByteArray typedBytes("\xcc\xb3\xf0\r\n<p>");

QStringList buttonTexts(const QMessageBox *box)
{
    QStringList texts;
    const QList<QAbstractButton *> buttons = box->buttons();
    for (const QAbstractButton *button : buttons)
        texts << button->text();
    texts.sort();
    return texts;
}

}

void FileCommandsTest::initTestCase()
{
    QVERIFY(settings.isValid());
    keepQtSettingsIn(settings.path());
}

void FileCommandsTest::init()
{
    QVERIFY(freshWindow(dir, form));
    form->editor()->setFocus();
}

void FileCommandsTest::cleanup()
{
    form.reset();
    dir.reset();
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (const QWidget *window : windows)
        QVERIFY2(!window->isVisible(), qPrintable(window->windowTitle()));
}

void FileCommandsTest::saveUntitledCancelled()
{
    typeText(form->editor(), typedText);
    QString proposal;
    ModalScript driver;
    driver.onFileDialog(cancelNotingProposal(proposal));
    RUN_ANSWERED(action(u"Save1"_s)->trigger(), driver);

    QCOMPARE(QFileInfo(proposal).fileName(), TEditForm::UntitledName());
    QCOMPARE(form->windowTitle(), TEditForm::UntitledName());
    QCOMPARE(form->FilePath, TEditForm::UntitledName());
    QCOMPARE(text(), typedText);
    QVERIFY(form->isModified());
    QCOMPARE(folderEntries(dir->path()), QStringList());
}

void FileCommandsTest::saveAsCreatesOrReplaces_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("written");

    QTest::newRow("Save as, new name") << u"SaveAs1"_s << u"page.html"_s << false << u"page.html"_s;
    QTest::newRow("Save as, existing file") << u"SaveAs1"_s << u"page.html"_s << true << u"page.html"_s;
    QTest::newRow("Save as, new name without extension") << u"SaveAs1"_s << u"notes"_s << false << u"notes.txt"_s;
    QTest::newRow("Save as, existing name without extension") << u"SaveAs1"_s << u"README"_s << true << u"README"_s;
    QTest::newRow("Save code, new name without extension") << u"SaveCode1"_s << u"module"_s << false << u"module.dll"_s;
    QTest::newRow("Save code, existing file") << u"SaveCode1"_s << u"code.dll"_s << true << u"code.dll"_s;
}

void FileCommandsTest::saveAsCreatesOrReplaces()
{
    QFETCH(QString, command);
    QFETCH(QString, typed);
    QFETCH(bool, exists);
    QFETCH(QString, written);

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
    QCOMPARE(folderEntries(dir->path()), QStringList{written});
    QVERIFY(!form->isModified());
}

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
    typeText(form->editor(), u"x"_s);

    // An untitled document asks for a name on Save; a bound one is written at once.
    QString proposal;
    ModalScript driver;
    if (untitled)
        driver.onFileDialog(cancelNotingProposal(proposal));
    RUN_ANSWERED(action(u"Save1"_s)->trigger(), driver);

    QCOMPARE(form->isUntitled(), untitled);
    QCOMPARE(form->windowTitle(), name);
    QCOMPARE(form->FilePath, path(name));
    QCOMPARE(readBytes(path(name)), untitled ? QByteArray("old") : QByteArray("xold"));
    QCOMPARE(form->isModified(), untitled);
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
            secondProposal = proposedPath(dialog);
            if (secondName.isEmpty())
                dialog->reject();
            else
                enterPath(dialog, path(secondName));
        });
    RUN_ANSWERED(action(command)->trigger(), driver);

    QCOMPARE(secondProposal, untitledFile);
    QCOMPARE(readBytes(untitledFile), QByteArray("old"));
    if (!secondName.isEmpty()) {
        QCOMPARE(form->windowTitle(), secondName);
        QCOMPARE(readBytes(path(secondName)), typedBytes);
        QVERIFY(!form->isModified());
        return;
    }
    QCOMPARE(form->windowTitle(), TEditForm::UntitledName());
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
    QVERIFY(writeBytes(path(u"page.html"_s), "old\r\n"));
    typeText(form->editor(), typedText);

    bool listShown = false;
    ModalScript driver;
    driver.onFileDialog([&](QFileDialog *dialog) { listShown = typePathPastCompletion(dialog, path(u"page.htm"_s)); });
    RUN_ANSWERED(action(u"SaveAs1"_s)->trigger(), driver);

    QVERIFY(listShown);
    QCOMPARE(form->FilePath, path(u"page.htm"_s));
    // Still up, the list would take the keys meant for the editor.
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
}

void FileCommandsTest::refusedInTheDialog_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("named"); // what the refusal must name

    QTest::newRow("Save as, read-only file") << u"SaveAs1"_s << u"locked.html"_s << u"locked.html"_s;
    QTest::newRow("Save as, missing folder") << u"SaveAs1"_s << u"none/page.html"_s << u"none"_s;
    QTest::newRow("Save code, read-only file") << u"SaveCode1"_s << u"locked.dll"_s << u"locked.dll"_s;
    QTest::newRow("Save code, missing folder") << u"SaveCode1"_s << u"none/code"_s << u"none"_s;
}

void FileCommandsTest::refusedInTheDialog()
{
    QFETCH(QString, command);
    QFETCH(QString, typed);
    QFETCH(QString, named);

    if (typed.startsWith(u"locked"_s)) {
        QVERIFY(writeBytes(path(typed), "old"));
        QVERIFY(QFile::setPermissions(path(typed), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    }
    const QStringList before = folderEntries(dir->path());
    typeText(form->editor(), typedText);

    QString refusal;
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

    QVERIFY2(refusal.contains(QDir::toNativeSeparators(path(named))), qPrintable(refusal));
    QCOMPARE(stillOpen, first);
    QVERIFY(form->isUntitled());
    QCOMPARE(form->FilePath, TEditForm::UntitledName());
    QVERIFY(form->isModified());
    QCOMPARE(folderEntries(dir->path()), before);
    if (typed.startsWith(u"locked"_s))
        QCOMPARE(readBytes(path(typed)), QByteArray("old"));
}

void FileCommandsTest::filterLabels_data()
{
    QTest::addColumn<QString>("command"); // empty: the open dialog
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<bool>("resizable");

    QTest::newRow("open") << QString()
                          << QStringList{u"HTML старонкі (*.html/*.htm)"_s, u"Тэкставы код (*.txt)"_s,
                                         u"Закадзіраваная перадача (*.dll)"_s, u"Усе файлы"_s}
                          << true;
    QTest::newRow("Save as") << u"SaveAs1"_s
                             << QStringList{u"HTML старонкі (*.html/*.htm)"_s, u"Тэкставы код (*.txt)"_s, u"Усе файлы"_s}
                             << false;
    QTest::newRow("Save code") << u"SaveCode1"_s << QStringList{u"DLL код (*.dll)"_s} << false;
}

void FileCommandsTest::filterLabels()
{
    QFETCH(QString, command);
    QFETCH(QStringList, labels);
    QFETCH(bool, resizable);

    QStringList shown;
    QString selected;
    bool sizeable = false;
    ModalScript driver;
    driver.onFileDialog([&](QFileDialog *dialog) {
        shown = shownFilters(dialog);
        selected = shownFilter(dialog);
        sizeable = dialog->minimumSize() != dialog->maximumSize();
        dialog->reject();
    });
    if (command.isEmpty()) {
        OpenDialog open(form.get());
        RUN_ANSWERED(QVERIFY(!open.chooseFile()), driver);
    } else {
        RUN_ANSWERED(action(command)->trigger(), driver);
    }
    QCOMPARE(shown, labels);
    QCOMPARE(selected, labels.constFirst());
    QCOMPARE(sizeable, resizable);
}

void FileCommandsTest::lastConfirmedFilter()
{
    const QString html = u"HTML старонкі (*.html/*.htm)"_s;
    const QString text = u"Тэкставы код (*.txt)"_s;
    const QString all = u"Усе файлы"_s;
    typeText(form->editor(), typedText);

    // Confirmed with one type, then cancelled with another: the next time shows the confirmed one.
    QStringList seen;
    ModalScript driver;
    driver.onFileDialog([&](QFileDialog *dialog) {
        seen << shownFilter(dialog);
        chooseFilter(dialog, text);
        enterPath(dialog, path(u"a.txt"_s));
    });
    RUN_ANSWERED(action(u"SaveAs1"_s)->trigger(), driver);
    for (int i = 0; i < 2; ++i) {
        ModalScript again;
        again.onFileDialog([&](QFileDialog *dialog) {
            seen << shownFilter(dialog);
            chooseFilter(dialog, all);
            dialog->reject();
        });
        RUN_ANSWERED(action(u"SaveAs1"_s)->trigger(), again);
    }
    QCOMPARE(seen, (QStringList{html, text, text}));

    // The open dialog keeps its own.
    const QString dll = u"Закадзіраваная перадача (*.dll)"_s;
    QStringList seenInOpen;
    OpenDialog open(form.get());
    ModalScript opening;
    opening.onFileDialog([&](QFileDialog *dialog) {
        seenInOpen << shownFilter(dialog);
        chooseFilter(dialog, dll);
        enterPath(dialog, path(u"code.dll"_s));
    });
    RUN_ANSWERED(QCOMPARE(open.chooseFile(), std::optional<QString>(path(u"code.dll"_s))), opening);
    ModalScript reopening;
    reopening.onFileDialog([&](QFileDialog *dialog) {
        seenInOpen << shownFilter(dialog);
        dialog->reject();
    });
    RUN_ANSWERED(QVERIFY(!open.chooseFile()), reopening);
    QCOMPARE(seenInOpen, (QStringList{html, dll}));
}

void FileCommandsTest::closeQuestion_data()
{
    QTest::addColumn<QString>("savedAs"); // empty: untitled; else saved through Save as before the change
    QTest::addColumn<bool>("writeFails");
    QTest::addColumn<QString>("answer"); // a button's text, or a key; empty: no question expected
    QTest::addColumn<QString>("saveAsTo"); // for an untitled Yes: the name typed, empty to cancel
    QTest::addColumn<bool>("closes");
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

void FileCommandsTest::closeQuestion()
{
    QFETCH(QString, savedAs);
    QFETCH(bool, writeFails);
    QFETCH(QString, answer);
    QFETCH(QString, saveAsTo);
    QFETCH(bool, closes);
    QFETCH(QByteArray, onDisk);

    typeText(form->editor(), u"old"_s);
    if (!savedAs.isEmpty()) {
        QVERIFY(QDir(dir->path()).mkpath(QFileInfo(path(savedAs)).path()));
        ModalScript saving;
        saving.onFileDialog([&](QFileDialog *dialog) { enterPath(dialog, path(savedAs)); });
        RUN_ANSWERED(action(u"SaveAs1"_s)->trigger(), saving);
        QCOMPARE(form->windowTitle(), QFileInfo(savedAs).fileName());
    }
    if (writeFails)
        QVERIFY(QDir(QFileInfo(path(savedAs)).path()).removeRecursively());
    if (!answer.isEmpty()) {
        form->editor()->moveCursor(QTextCursor::Start);
        typeText(form->editor(), u"new\n"_s);
    }

    QString question;
    QStringList buttons;
    QString defaultButton;
    QString error;
    ModalScript driver;
    if (!answer.isEmpty()) {
        driver.onMessageBox([&](QMessageBox *box) {
            question = box->text();
            buttons = buttonTexts(box);
            defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
            answerBox(box, answer);
        });
    }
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
        driver.onMessageBox([&](QMessageBox *box) {
            error = box->text();
            box->accept();
        });
    bool closed = false;
    RUN_ANSWERED(closed = form->close(), driver);

    QCOMPARE(closed, closes);
    QCOMPARE(form->isVisible(), !closes);
    if (!answer.isEmpty()) {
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
    if (!target.isEmpty() && !writeFails)
        QCOMPARE(readBytes(target), onDisk);
    else
        QCOMPARE(folderEntries(dir->path()), QStringList());
    if (!closes)
        QVERIFY(form->isModified());
}

QTEST_MAIN(FileCommandsTest)
#include "tst_filecommands.moc"
