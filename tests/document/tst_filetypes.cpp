/*
 * Opens the real open and save dialogs and answers them from a script, to check which file types
 * are offered, which one is shown first and what extension a typed name receives. Each test
 * registers a handler with ModalScript, then wraps the call that opens the dialog in RUN_ANSWERED.
 * The handler notes what it sees in local variables, makes its choices and confirms or rejects.
 * The comparisons follow once the dialog has closed.
 */
#include "documentfixture.h"
#include "filedialogs.h"
#include "modalscript.h"
#include "testhelpers.h"

#include <QFileDialog>
#include <QtTest>

#include <optional>

using namespace Qt::Literals::StringLiterals;

// The file types the open and save dialogs offer, and the one each starts with.
class FileTypesTest : public DocumentFixture
{
    Q_OBJECT

private slots:
    void filterLabels_data();
    void filterLabels();
    void lastConfirmedFilter();
    void typedNameTakesTheShownType_data();
    void typedNameTakesTheShownType();
};

void FileTypesTest::filterLabels_data()
{
    QTest::addColumn<QString>("command"); // empty: the open dialog
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<bool>("resizable");

    // The first label in each list is also the type the dialog must start with. The coded transfer
    // type is offered for opening but not by Save as; Save code has a single type of its own.
    QTest::newRow("open") << QString()
                          << QStringList{u"HTML старонкі (*.html/*.htm)"_s, u"Тэкставы код (*.txt)"_s,
                                         u"Закадзіраваная перадача (*.dll)"_s, u"Усе файлы"_s}
                          << true;
    QTest::newRow("Save as") << u"SaveAs1"_s
                             << QStringList{u"HTML старонкі (*.html/*.htm)"_s, u"Тэкставы код (*.txt)"_s, u"Усе файлы"_s}
                             << false;
    QTest::newRow("Save code") << u"SaveCode1"_s << QStringList{u"DLL код (*.dll)"_s} << false;
}

void FileTypesTest::filterLabels()
{
    QFETCH(QString, command);
    QFETCH(QStringList, labels);
    QFETCH(bool, resizable);

    QStringList shown;
    QString selected;
    bool sizeable = false;
    ModalScript driver;
    // The values are only collected here and compared later: a failing QCOMPARE inside the lambda
    // would leave the lambda, not the test.
    driver.onFileDialog([&](QFileDialog *dialog) {
        shown = shownFilters(dialog);
        selected = shownFilter(dialog);
        // A widget of fixed size has equal minimum and maximum sizes, so a difference means the
        // user can resize the dialog.
        sizeable = dialog->minimumSize() != dialog->maximumSize();
        dialog->reject();
    });
    if (command.isEmpty()) {
        // The open dialog is built and called directly, and a rejected one gives back no path. The
        // save dialogs are reached through their menu actions.
        OpenDialog open(form.get());
        RUN_ANSWERED(QVERIFY(!open.chooseFile()), driver);
    } else {
        RUN_ANSWERED(action(command)->trigger(), driver);
    }
    QCOMPARE(shown, labels);
    QCOMPARE(selected, labels.constFirst());
    QCOMPARE(sizeable, resizable);
}

void FileTypesTest::lastConfirmedFilter()
{
    const QString html = u"HTML старонкі (*.html/*.htm)"_s;
    const QString text = u"Тэкставы код (*.txt)"_s;
    const QString all = u"Усе файлы"_s;
    typeText(form->editor(), typedText);

    // Confirmed with one type, then cancelled with another: the next time shows the confirmed one.
    QStringList seen;
    ModalScript driver;
    driver.onFileDialog([&](QFileDialog *dialog) {
        // The shown type is noted before another is chosen, so seen holds what each dialog started
        // with.
        seen << shownFilter(dialog);
        chooseFilter(dialog, text);
        enterPath(dialog, path(u"a.txt"_s));
    });
    RUN_ANSWERED(action(u"SaveAs1"_s)->trigger(), driver);
    // Two cancelled rounds are needed. The first shows that the confirmed text type was kept; the
    // second, that choosing all files and rejecting did not replace it. The list grows to html,
    // text, text.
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
    // The same OpenDialog is asked twice. It starts with HTML although the save dialog has just
    // moved to text, and then shows the DLL type confirmed in its first run.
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

void FileTypesTest::typedNameTakesTheShownType_data()
{
    // exists puts a file under the typed name before the dialog opens; written is the name the
    // document must end up with.
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("type"); // the file type chosen before typing
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("written");

    const QString html = u"HTML старонкі (*.html/*.htm)"_s;
    const QString text = u"Тэкставы код (*.txt)"_s;
    const QString all = u"Усе файлы"_s;
    const QString code = u"DLL код (*.dll)"_s;
    QTest::newRow("HTML, bare name") << u"SaveAs1"_s << html << u"mypage"_s << false << u"mypage.html"_s;
    QTest::newRow("text code, bare name") << u"SaveAs1"_s << text << u"mypage"_s << false << u"mypage.txt"_s;
    // This type has no extension to add, so a bare name falls back to .txt.
    QTest::newRow("all files, bare name: the default") << u"SaveAs1"_s << all << u"mypage"_s << false << u"mypage.txt"_s;
    // An extension already typed wins over the chosen type: notes.txt does not become
    // notes.txt.html.
    QTest::newRow("HTML, a name with its own extension") << u"SaveAs1"_s << html << u"notes.txt"_s << false << u"notes.txt"_s;
    QTest::newRow("text code, the HTML short extension") << u"SaveAs1"_s << text << u"page.htm"_s << false << u"page.htm"_s;
    // A bare name that matches a file on disk means that file, so README is overwritten and no
    // README.html appears.
    QTest::newRow("HTML, an existing bare name") << u"SaveAs1"_s << html << u"README"_s << true << u"README"_s;
    QTest::newRow("Cyrillic bare name") << u"SaveAs1"_s << html << u"старонка"_s << false << u"старонка.html"_s;
    QTest::newRow("code, bare name") << u"SaveCode1"_s << code << u"module"_s << false << u"module.dll"_s;
}

// The extension added is that of the type the user sees, not one the dialog keeps out of sight.
void FileTypesTest::typedNameTakesTheShownType()
{
    QFETCH(QString, command);
    QFETCH(QString, type);
    QFETCH(QString, typed);
    QFETCH(bool, exists);
    QFETCH(QString, written);

    if (exists)
        QVERIFY(writeBytes(path(typed), "old"));
    // Typing marks the document as modified, which gives the last check its meaning: the save has
    // to clear the mark.
    typeText(form->editor(), typedText);
    QString shown;
    ModalScript driver;
    driver.onFileDialog([&](QFileDialog *dialog) {
        chooseFilter(dialog, type);
        // Read back after the choice, so a type the dialog did not accept fails here and is not
        // mistaken for a wrong extension.
        shown = shownFilter(dialog);
        enterPath(dialog, path(typed));
    });
    RUN_ANSWERED(action(command)->trigger(), driver);

    QCOMPARE(shown, type);
    QCOMPARE(form->FilePath, path(written));
    // The whole folder is compared, so a second file left under the bare name would fail too. This
    // relies on the folder being empty when a row starts.
    QCOMPARE(folderEntries(dir->path()), QStringList{written});
    QVERIFY(!form->isModified());
}

QTEST_MAIN(FileTypesTest)
#include "tst_filetypes.moc"
