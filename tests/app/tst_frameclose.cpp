/*
 * Closes a real frame window over four documents and checks which questions appear, in what order,
 * which files are written and whether the windows stay. init() builds a fresh frame and files for
 * each data row. The test bodies queue one scripted answer per expected modal window, trigger the
 * close under that script, then turn the windows seen into short words with nameOf() and compare
 * them with the row. What was saved is judged by the bytes on disk against editor text captured
 * before the close.
 */
#include "framefixture.h"
#include "modalscript.h"
#include "programinfo.h"
#include "sourceeditor.h"
#include "testsupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

// Closing the frame puts the close question to its modified documents, and
// the first Cancel stops it. Three modified documents a, b and c, opened in
// that order, and the unmodified untitled one from the start.
class FrameCloseTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void closeAsksModifiedDocuments_data();
    void closeAsksModifiedDocuments();
    void unsavedDocumentStopsTheClose_data();
    void unsavedDocumentStopsTheClose();

private:
    // Needs the folder made by init(); "a" gives a.html in it.
    QString pathOf(const QString &name) const { return folder->filePath(name + ".html"); }
    // The exact wording, with the path between doubled apostrophes. nameOf() compares a whole
    // message with it, so any change of wording in the program makes the rows fail.
    static QString question(const QString &path) { return "Захаваць змены для файла ''" + path + "''"; }
    QString nameOf(const ModalSeen &seen) const;
    QByteArray contentOf(const QString &name) const;

    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<TFrameForm> frame;
    // Borrowed pointers, keyed by the short names used in the data rows. They go stale once the
    // windows are deleted, so init() clears the map before filling it again.
    QMap<QString, TEditForm *> documents;
};

void FrameCloseTest::init()
{
    failOnQtWarnings();
    folder = std::make_unique<QTemporaryDir>();
    frame = std::make_unique<TFrameForm>();
    QVERIFY(startUp(*frame));
    documents.clear();
    // Taken before the first Ctrl+N, while the start-up document is the one in the list.
    documents.insert("untitled", documentsOf(*frame).constFirst());
    for (const QString name : {"a", "b", "c"}) {
        QFile file(pathOf(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The disk keeps "old a" while the typing below changes the window alone, so the file's
        // content later tells a saved document from an unsaved one.
        file.write("old " + name.toLatin1());
        file.close();
        press(frame.get(), Qt::CTRL | Qt::Key_N);
        TEditForm *document = newestDocument(*frame);
        document->LoadFile(pathOf(name));
        QTest::keyClicks(document->editor(), "new ");
        // An unmodified document would not be asked about, and the expected order "c b a" would
        // lose a name.
        QVERIFY(document->isModified());
        documents.insert(name, document);
    }
}

void FrameCloseTest::cleanup()
{
    // The frame has to be gone before the count, or it would itself be among the leftovers.
    frame.reset();
    QCOMPARE(leftoverTopLevels(), QWidgetList());
}

// Turns a recorded window into the word used in the "shown" columns. It reads FilePath through the
// document pointers, so the tests call it straight after the close, before they process deferred
// deletes.
QString FrameCloseTest::nameOf(const ModalSeen &seen) const
{
    // The title alone is not enough: other message boxes of the program carry it too.
    if (seen.title == ProgramInfo::title() && seen.text.startsWith("Вы карыстаецеся праграмамі"))
        return "parting";
    if (seen.title == "Захаваць як")
        return "dialog";
    // These two messages go on after the file name, hence the prefix match, and they show the path
    // with native separators. The question below uses FilePath as it stands and must match whole.
    for (auto it = documents.cbegin(); it != documents.cend(); ++it) {
        const QString named = "«" + QDir::toNativeSeparators(it.value()->FilePath) + "»";
        if (seen.text.startsWith("Файл " + named + " змяніўся на дыску"))
            return "changed " + it.key();
        if (seen.text.startsWith("Не ўдалося запісаць файл " + named))
            return "error " + it.key();
    }
    for (auto it = documents.cbegin(); it != documents.cend(); ++it) {
        if (seen.text == question(it.value()->FilePath))
            return it.key();
    }
    // An unknown message comes back as its full text, so the failed comparison prints what was
    // really shown.
    return seen.text;
}

// A file that cannot be opened reads as empty, which matches neither "old a" nor the edited text.
QByteArray FrameCloseTest::contentOf(const QString &name) const
{
    QFile file(pathOf(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void FrameCloseTest::closeAsksModifiedDocuments_data()
{
    QTest::addColumn<bool>("viaExit");
    QTest::addColumn<QStringList>("answers"); // button texts; "" for the parting message's one button
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<bool>("closes");

    // Questions run from the newest window to the oldest, hence "c b a". The order of names in the
    // saved column does not matter, since it is just searched for each name.
    QTest::newRow("all yes") << false << QStringList{"Так", "Так", "Так"} << "c b a" << "a b c" << true;
    QTest::newRow("all no") << false << QStringList{"Не", "Не", "Не"} << "c b a" << "" << true;
    QTest::newRow("yes, no, yes") << false << QStringList{"Так", "Не", "Так"} << "c b a" << "a c" << true;
    QTest::newRow("cancel first") << false << QStringList{"Скасаваць"} << "c" << "" << false;
    // Traced: c gets Yes and is written, b gets Cancel, a is never asked. So "c b" is shown, c is
    // saved and the frame stays.
    QTest::newRow("yes, then cancel") << false << QStringList{"Так", "Скасаваць"} << "c b" << "c" << false;
    QTest::newRow("no, no, cancel last") << false << QStringList{"Не", "Не", "Скасаваць"} << "c b a" << "" << false;
    // Exit puts the parting message before the questions, so its rows start with one more answer,
    // the empty one.
    QTest::newRow("exit, all yes") << true << QStringList{"", "Так", "Так", "Так"} << "parting c b a" << "a b c" << true;
    QTest::newRow("exit, no, then cancel") << true << QStringList{"", "Не", "Скасаваць"} << "parting c b" << "" << false;
}

void FrameCloseTest::closeAsksModifiedDocuments()
{
    QFETCH(bool, viaExit);
    QFETCH(QStringList, answers);
    QFETCH(QString, shown);
    QFETCH(QString, saved);
    QFETCH(bool, closes);

    // The texts are copied now because the editors may be gone after a close that succeeds.
    QMap<QString, QString> texts;
    for (const QString name : {"a", "b", "c"})
        texts.insert(name, documents[name]->editor()->toPlainText());

    ModalScript script;
    // One handler per expected window, in the order of the answers. The answer is captured by
    // value because the handler runs later, during the close.
    for (const QString &answer : std::as_const(answers))
        script.onMessageBox([answer](QMessageBox *box) { answer.isEmpty() ? clickOnlyButton(box) : clickButton(box, answer); });
    const auto closeAll = [&] {
        if (viaExit)
            press(frame.get(), Qt::Key_F1);
        else
            frame->close();
    };
    RUN_ANSWERED(closeAll(), script);

    QStringList names;
    for (const ModalSeen &seen : script.seen())
        names << nameOf(seen);
    QCOMPARE(names.join(u' '), shown);

    for (const QString name : {"a", "b", "c"}) {
        // An empty saved column splits into one empty string, which equals none of the names, so
        // all three files are then expected to hold their old text.
        const bool isSaved = saved.split(u' ').contains(name);
        QCOMPARE(contentOf(name), isSaved ? texts[name].toLatin1() : "old " + name.toLatin1());
    }

    QCOMPARE(frame->isVisible(), !closes);
    if (closes) {
        QTRY_VERIFY(documentsOf(*frame).isEmpty());
        return;
    }
    // Deletions still pending are carried out first; otherwise a window already given up for
    // deletion would be counted as open. The four are the untitled one, a, b and c.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(documentsOf(*frame).size(), 4);
    // A document saved before the Cancel stays open but is no longer modified; the others keep
    // their changes.
    for (const QString name : {"a", "b", "c"})
        QCOMPARE(documents[name]->isModified(), !saved.split(u' ').contains(name));
}

// The close question's Yes that saves nothing (its dialog cancelled, a file
// changed on disk kept, a failed write) stops a close as Cancel does: the
// windows saved before it stay saved, those after it are not asked, nothing
// closes. The untitled window is modified here too, and asked last.
void FrameCloseTest::unsavedDocumentStopsTheClose_data()
{
    QTest::addColumn<QString>("how"); // "close": the frame's close box; "Exit": F1; "F2": on the untitled window
    QTest::addColumn<QString>("obstacle"); // "dialog cancelled" for the untitled window, else what b meets
    QTest::addColumn<QStringList>("answers"); // button texts; "" for a one-button box, "Esc" for the key
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("saved");

    const QString yes = "Так";
    // The four Yes go to c, b, a and the untitled window, and Esc to the Save As dialog the last
    // one brings up. The three files are written by then.
    QTest::newRow("close, untitled: Так, dialog cancelled") << "close" << "dialog cancelled" << QStringList{yes, yes, yes, yes, "Esc"} << "c b a untitled dialog" << "a b c";
    QTest::newRow("Exit, untitled: Так, dialog cancelled") << "Exit" << "dialog cancelled" << QStringList{"", yes, yes, yes, yes, "Esc"} << "parting c b a untitled dialog" << "a b c";
    // F2 concerns the untitled window alone: a, b and c are not asked about and stay modified.
    QTest::newRow("F2, untitled: Так, dialog cancelled") << "F2" << "dialog cancelled" << QStringList{yes, "Esc"} << "untitled dialog" << "";
    // Esc here and the "Не замяняць" button in the next row must come to the same result: b keeps
    // the other program's content and a is not asked.
    QTest::newRow("close, b changed on disk: kept") << "close" << "changed on disk" << QStringList{yes, yes, "Esc"} << "c b changed b" << "c";
    QTest::newRow("Exit, b changed on disk: kept") << "Exit" << "changed on disk" << QStringList{"", yes, yes, "Не замяняць"} << "parting c b changed b" << "c";
    QTest::newRow("close, b cannot be written") << "close" << "write fails" << QStringList{yes, yes, ""} << "c b error b" << "c";
}

void FrameCloseTest::unsavedDocumentStopsTheClose()
{
    QFETCH(QString, how);
    QFETCH(QString, obstacle);
    QFETCH(QStringList, answers);
    QFETCH(QString, shown);
    QFETCH(QString, saved);

    TEditForm *untitled = documents["untitled"];
    // Now the untitled window has something to lose as well. Being the oldest, it is asked after
    // a.
    QTest::keyClicks(untitled->editor(), "unsaved");
    const QByteArray theirs = "written by another program";
    // b is overwritten after its window loaded it. The QFile goes out of scope with this block, so
    // the bytes are on disk before the close begins.
    if (obstacle == "changed on disk") {
        QFile other(pathOf("b"));
        QVERIFY(other.open(QIODevice::WriteOnly) && other.write(theirs) == theirs.size());
    }
    // A directory in the file's place makes the write fail whatever rights the user running the
    // test has; a read-only file would not stop an administrator.
    if (obstacle == "write fails")
        QVERIFY(QFile::remove(pathOf("b")) && QDir().mkdir(pathOf("b")));
    QMap<QString, QString> texts;
    for (auto it = documents.cbegin(); it != documents.cend(); ++it)
        texts.insert(it.key(), it.value()->editor()->toPlainText());

    ModalScript script;
    for (const QString &answer : std::as_const(answers)) {
        // Esc may have to meet a file dialog or a message box, so it is queued for any window and
        // not for a message box.
        if (answer == "Esc") // the Save As dialog, or a message box
            script.onWindow(pressEscape);
        else
            script.onMessageBox([answer](QMessageBox *box) { answer.isEmpty() ? clickOnlyButton(box) : clickButton(box, answer); });
    }
    // The key acts on the active document, so the test waits until that is the untitled one.
    if (how == "F2") {
        activate(*frame, untitled);
        QTRY_COMPARE(activeDocument(*frame), untitled);
    }
    const auto close = [&] {
        if (how == "Exit")
            press(frame.get(), Qt::Key_F1);
        else if (how == "F2")
            press(frame.get(), Qt::Key_F2);
        else
            frame->close();
    };
    RUN_ANSWERED(close(), script);

    QStringList names;
    for (const ModalSeen &seen : script.seen())
        names << nameOf(seen);
    QCOMPARE(names.join(u' '), shown);

    // No row may close the frame, whichever way the close began.
    QVERIFY(frame->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(documentsOf(*frame).size(), 4);
    for (auto it = documents.cbegin(); it != documents.cend(); ++it) {
        const bool isSaved = saved.split(u' ').contains(it.key());
        // Yes alone does not clear the mark: b stays modified after a refused or failed write,
        // while c, written before it, is unmodified. The editor texts must be unchanged in either
        // case.
        QCOMPARE(it.value()->isModified(), !isSaved);
        QCOMPARE(it.value()->editor()->toPlainText(), texts[it.key()]);
    }
    QCOMPARE(untitled->windowTitle(), TEditForm::UntitledName());
    for (const QString name : {"a", "b", "c"}) {
        // In two rows b has an expectation of its own: the directory still stands, or the other
        // program's bytes are untouched. Elsewhere the file holds the window's text if saved, else
        // its old text.
        if (name == "b" && obstacle == "write fails")
            QVERIFY(QFileInfo(pathOf(name)).isDir());
        else if (name == "b" && obstacle == "changed on disk")
            QCOMPARE(contentOf(name), theirs);
        else
            QCOMPARE(contentOf(name), saved.split(u' ').contains(name) ? texts[name].toLatin1() : "old " + name.toLatin1());
    }
    // Nothing else was written, the untitled text nowhere.
    QCOMPARE(QDir(folder->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
             (QStringList{"a.html", "b.html", "c.html"}));
}

QTEST_MAIN(FrameCloseTest)
#include "tst_frameclose.moc"
