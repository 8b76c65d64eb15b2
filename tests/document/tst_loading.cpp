/*
 * Checks what an editor window shows after, during and instead of a load. Tests that act in the
 * middle of a load put in a reader that waits on a semaphore, queue a zero timer and call
 * LoadFile. The timer's callback then runs inside LoadFile, while the reader waits: it looks at
 * the window or gives a command, and releases the semaphore, without which the load would not end.
 * Results are kept in local variables and compared once LoadFile has returned. Each test gets its
 * own window and folder, and the replaced reader is taken out after it.
 */
#include "documentbuilder.h"
#include "documentloader.h"
#include "mdiedit.h"
#include "modalscript.h"
#include "sourceeditor.h"
#include "testhelpers.h"
#include "testsupport.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QProgressBar>
#include <QSemaphore>
#include <QTextBlock>
#include <QTemporaryDir>
#include <QtTest>


using namespace Qt::Literals::StringLiterals;

// A file read into the editor on a worker thread, and how the editor keeps the
// layouts of long lines.
class LoadingTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loadFileShowsTheFile_data();
    void loadFileShowsTheFile();
    void failedLoadKeepsTheText_data();
    void failedLoadKeepsTheText();
    void slowLoadShowsProgressAndKeepsTheWindow();
    void memoryRunningOutIsReported();
    void bigFileShowsItsBeginningFirst_data();
    void bigFileShowsItsBeginningFirst();
    void commandsDuringALoad_data();
    void commandsDuringALoad();

private:
    SourceEditor *editor() const { return form->editor(); }
    // rawText() parts lines with U+2029; the expected texts are written with LF.
    QString text() const { return editor()->rawText().replace(QChar::ParagraphSeparator, u'\n'); }
    // Writes page.html into the test's folder and returns its path, or an empty string when the
    // write fails. The name is fixed, so a test that needs two files has to write the second one
    // itself.
    QString fileWith(const QByteArray &bytes);

    // Declared before the window, so that even without cleanup() the window would be destroyed
    // first and the folder after it.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TEditForm> form;
};

void LoadingTest::init()
{
    QVERIFY(freshWindow(dir, form));
}

void LoadingTest::cleanup()
{
    // The reader is set for the whole program and not for one window: one left in place would wait
    // or throw in the loads of the next test.
    LoaderTestSeam::setFileReader(nullptr);
    form.reset();
    dir.reset();
}

QString LoadingTest::fileWith(const QByteArray &bytes)
{
    const QString path = dir->filePath(u"page.html"_s);
    return writeBytes(path, bytes) ? path : QString();
}

void LoadingTest::loadFileShowsTheFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty file") << QByteArray() << QString();
    // Each letter is one Windows-1251 byte in the file, and each CR LF becomes a single break in
    // the editor.
    QTest::newRow("CR LF lines") << "<p>\xc3\xee\xf0\xe0\xe4</p>\r\n<br>\r\n"_ba << u"<p>Горад</p>\n<br>\n"_s;
    QTest::newRow("no final break") << "a\r\nb"_ba << u"a\nb"_s;
    // A single block, which is laid out as soon as a layout sees it.
    QTest::newRow("one line") << "<p>\xe0\xe1\xe2</p>"_ba << u"<p>абв</p>"_s;
    // Longer than one piece of the filling, so the pieces have to join up.
    QTest::newRow("over a megabyte") << "<p>\xe0\xe1\xe2</p>\r\n"_ba.repeated(100000) << u"<p>абв</p>\n"_s.repeated(100000);
}

void LoadingTest::loadFileShowsTheFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    // Gives the load something to replace, so that the empty file also has to clear the window.
    editor()->setPlainText(u"before"_s);
    const QFont font = editor()->document()->defaultFont();

    form->LoadFile(fileWith(bytes));

    QCOMPARE(text(), expected);
    QCOMPARE(form->caption(), u"page.html"_s);
    QCOMPARE(editor()->textCursor().position(), 0);
    QVERIFY(!form->isModified());
    QVERIFY(!editor()->document()->isUndoAvailable());
    // The new document is drawn as the one it replaces was.
    QCOMPARE(editor()->document()->defaultFont(), font);
    // The wrap mode belongs to the document, so a load that puts in a new document has to set it
    // again.
    QCOMPARE(editor()->document()->defaultTextOption().wrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);

    // Typing and undo work on the new document as on any other.
    editor()->setFocus();
    // The caret is at 0 after the load, so the letter lands before the whole text.
    QTest::keyClicks(editor(), u"z"_s);
    QCOMPARE(text(), u"z"_s + expected);
    QVERIFY(form->isModified());
    // One undo leads back to the text as loaded, and that state has to count as unmodified.
    editor()->undo();
    QCOMPARE(text(), expected);
    QVERIFY(!form->isModified());
}

void LoadingTest::failedLoadKeepsTheText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<TextFile::ReadResult::Status>("status");

    QTest::newRow("missing") << u"missing.html"_s << TextFile::ReadResult::Missing;
    QTest::newRow("folder") << u"folder"_s << TextFile::ReadResult::Failed;
}

void LoadingTest::failedLoadKeepsTheText()
{
    QFETCH(QString, name);
    QFETCH(TextFile::ReadResult::Status, status);
    // The folder is made for both rows; only the second asks to load it. It exists but can't be
    // read as a file, hence Failed and not Missing.
    QVERIFY(QDir(dir->path()).mkdir(u"folder"_s));
    editor()->loadText(u"kept\n"_s);
    QTest::keyClicks(editor(), u"x"_s);

    // The loader is called directly first, for its status and its error text; the window's message
    // is then compared with that same text.
    const LoadResult result = loadDocument(dir->filePath(name), editor()->newDocument(), editor()->viewport());
    QCOMPARE(result.read.status, status);
    QVERIFY(!result.read.error.isEmpty());
    QVERIFY(!result.document);

    QString message;
    ModalScript driver;
    driver.onMessageBox(readAndAccept(message));
    RUN_ANSWERED(form->LoadFile(dir->filePath(name)), driver);
    QCOMPARE(message, result.read.error);
    QCOMPARE(text(), u"xkept\n"_s);
    // The undo history goes with the document, so this tells the old document from a new one
    // filled with the same text.
    QVERIFY(editor()->document()->isUndoAvailable());
}

void LoadingTest::slowLoadShowsProgressAndKeepsTheWindow()
{
    // The read waits until the test lets it go, so the load lasts exactly as long as the test needs.
    static QSemaphore readMayGo;
    // The reader captures nothing, so it reaches the semaphore as a static. The semaphore starts
    // at zero: the read waits until the timer's callback releases it.
    LoaderTestSeam::setFileReader([](const QString &path) {
        readMayGo.acquire();
        return TextFile::read(path);
    });
    const QString path = fileWith("<html>\r\n");
    QMdiArea area;
    auto *document = new TEditForm;
    QMdiSubWindow *subWindow = area.addSubWindow(document);
    // A close that went through would delete the window while its load is still running.
    subWindow->setAttribute(Qt::WA_DeleteOnClose);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    // Looks the bars up at every call, since one may exist only while the load lasts.
    const auto progressShown = [document] {
        const QList<QProgressBar *> bars = document->findChildren<QProgressBar *>();
        return std::any_of(bars.begin(), bars.end(), [](const QProgressBar *bar) { return bar->isVisible(); });
    };

    bool progressSeen = false;
    // Starts with the failing value, so a callback that never ran can't pass for a refused close.
    bool closed = true;
    QTimer::singleShot(0, this, [&] {
        progressSeen = QTest::qWaitFor(progressShown);
        closed = subWindow->close();
        readMayGo.release();
    });
    document->LoadFile(path);
    // Carries out deletions still pending, so that a subwindow wrongly closed during the load
    // would be gone before the checks below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QVERIFY(progressSeen);
    QVERIFY(!closed);
    QCOMPARE(area.subWindowList().size(), 1);
    QCOMPARE(document->editor()->rawText(), u"<html>\u2029"_s);
    QVERIFY(!progressShown());
    // The same close succeeds now: it was refused only because of the load.
    QVERIFY(subWindow->close());
}

void LoadingTest::memoryRunningOutIsReported()
{
    // As when the estimate before the read fell short of what the document took.
    LoaderTestSeam::setFileReader([](const QString &) -> TextFile::ReadResult { throw std::bad_alloc(); });
    // A second window with unsaved text, which the failure in the first one must leave as it is.
    TEditForm other;
    other.editor()->loadText(u"other\n"_s);
    typeText(other.editor(), u"x"_s);
    // The 13 MB in the expected message go with this file of 1 << 20 = 1048576 bytes.
    const QString path = fileWith(QByteArray(1 << 20, 'a'));

    QString message;
    ModalScript driver;
    driver.onMessageBox(readAndAccept(message));
    RUN_ANSWERED(form->LoadFile(path), driver);

    QCOMPARE(message, u"Не ўдалося прачытаць файл «%1»: не хапіла памяці: файлу трэба каля 13 МБ; зачыніце непатрэбныя "
                      "вокны або праграмы і паспрабуйце зноў."_s.arg(QDir::toNativeSeparators(path)));
    QCOMPARE(text(), QString());
    // The failed file must not give its name to the window, or a later save would go to that file.
    QCOMPARE(form->FilePath, TEditForm::UntitledName());
    QCOMPARE(form->caption(), TEditForm::UntitledName());
    QVERIFY(!form->isModified());
    QCOMPARE(other.editor()->rawText(), u"xother\u2029"_s);
    QVERIFY(other.isModified());
}

void LoadingTest::bigFileShowsItsBeginningFirst_data()
{
    QTest::addColumn<QString>("before"); // the window's text before the load
    QTest::addColumn<bool>("readFails");
    QTest::addColumn<QString>("shownDuringLoad"); // the first line shown while the read waits
    QTest::addColumn<QString>("after");

    const QString line = u"<p>Радок з тэкстам</p>\n"_s;
    // A line is 22 characters and CR LF on disk, 24 bytes, so the file has 150000 * 24 = 3600000
    // bytes.
    const QString whole = line.repeated(150000); // over 2 MiB in Windows-1251
    // A block's text doesn't include its break, so the LF is chopped off.
    QTest::newRow("empty window") << QString() << false << line.chopped(1) << whole;
    // The beginning is shown and then has to be taken away again when the read fails.
    QTest::newRow("empty window, read fails") << QString() << true << line.chopped(1) << QString();
    // A window that has text keeps showing it until the load is complete; the "x" is typed by the
    // test to make it modified.
    QTest::newRow("window with text") << u"kept"_s << false << u"xkept"_s << whole;
}

void LoadingTest::bigFileShowsItsBeginningFirst()
{
    QFETCH(QString, before);
    QFETCH(bool, readFails);
    QFETCH(QString, shownDuringLoad);
    QFETCH(QString, after);
    static QSemaphore readMayGo;
    static bool failing;
    failing = readFails;
    LoaderTestSeam::setFileReader([](const QString &path) {
        readMayGo.acquire();
        // Thrown after the wait, so the failure comes when the beginning is already on show.
        if (failing)
            throw std::bad_alloc();
        return TextFile::read(path);
    });
    if (!before.isEmpty()) {
        editor()->loadText(before);
        typeText(editor(), u"x"_s);
    }
    const QString path = fileWith(QByteArray("<p>\xd0\xe0\xe4\xee\xea \xe7 \xf2\xfd\xea\xf1\xf2\xe0\xec</p>\r\n").repeated(150000));

    QString firstLineShown;
    bool modifiedWhileLoading = false;
    bool closedWhileLoading = true;
    QTimer::singleShot(0, this, [&] {
        // Asks the editor for its document at every call, since the load may put in another one.
        const auto firstLine = [&] { return editor()->document()->firstBlock().text(); };
        // A wait that runs out only warns: leaving the callback here would skip the release below,
        // and LoadFile would never return.
        if (!QTest::qWaitFor([&] { return firstLine() == shownDuringLoad; }, 5000))
            qWarning("the beginning never showed");
        firstLineShown = firstLine();
        modifiedWhileLoading = editor()->document()->isModified();
        closedWhileLoading = form->close();
        readMayGo.release();
    });
    QString message;
    ModalScript driver;
    if (readFails)
        driver.onMessageBox(readAndAccept(message));
    RUN_ANSWERED(form->LoadFile(path), driver);

    QCOMPARE(firstLineShown, shownDuringLoad);
    // Showing the beginning must not count as a change; only the row with typed text is modified
    // meanwhile.
    QCOMPARE(modifiedWhileLoading, !before.isEmpty());
    QVERIFY(!closedWhileLoading);
    if (readFails) {
        QCOMPARE(text(), QString());
        QCOMPARE(form->FilePath, TEditForm::UntitledName());
        QVERIFY(!message.isEmpty());
    } else {
        QCOMPARE(text(), after);
        QCOMPARE(form->FilePath, path);
    }
    QVERIFY(!form->isModified());
    QVERIFY(!editor()->document()->isUndoAvailable());
    QCOMPARE(editor()->textCursor().position(), 0);
}

void LoadingTest::commandsDuringALoad_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("done"); // what the command returned

    // True only says that the keys were sent; that the letter is not taken into the text is
    // checked after the load.
    QTest::newRow("typing") << u"typing"_s << true;
    QTest::newRow("save") << u"save"_s << false;
    QTest::newRow("close") << u"close"_s << false;
    QTest::newRow("another load") << u"another load"_s << true;
}

void LoadingTest::commandsDuringALoad()
{
    QFETCH(QString, command);
    QFETCH(bool, done);
    static QSemaphore readMayGo;
    // Only the first load waits; one started during it goes ahead.
    static std::atomic<bool> waited;
    // The flag is static and outlives a row; without this the loads of later rows would not wait.
    waited = false;
    LoaderTestSeam::setFileReader([](const QString &path) {
        // exchange returns the former value: false for the first read, which then waits, and true
        // for one started during it. It is atomic because the reads may run on different threads.
        if (!waited.exchange(true))
            readMayGo.acquire();
        return TextFile::read(path);
    });
    const QByteArray bytes = QByteArray("<p>\xd0\xe0\xe4\xee\xea</p>\r\n").repeated(300000);
    const QString path = fileWith(bytes);
    const QString otherPath = dir->filePath(u"other.html"_s);
    QVERIFY(writeBytes(otherPath, "<b>\r\n"));
    const QString whole = u"<p>Радок</p>\n"_s.repeated(300000);

    TEditForm other;
    // Starts as the opposite of what is expected, so a callback that never ran fails the test.
    bool returned = !done;
    QTimer::singleShot(0, this, [&] {
        if (!QTest::qWaitFor([&] { return !editor()->document()->isEmpty(); }, 5000))
            qWarning("the beginning never showed");
        if (command == u"typing") {
            QTest::keyClicks(editor(), u"x"_s);
            returned = true;
        } else if (command == u"save") {
            // The window holds only part of the file at this point, so a save that went through
            // would cut the file short.
            returned = form->SaveFile();
        } else if (command == u"close") {
            returned = form->close();
        } else {
            // Runs a whole load inside the first one and has to finish while that one still waits.
            other.LoadFile(otherPath);
            returned = other.editor()->rawText() == u"<b>\u2029"_s;
        }
        readMayGo.release();
    });
    ModalScript driver; // no question or message may show
    RUN_ANSWERED(form->LoadFile(path), driver);

    QCOMPARE(returned, done);
    // Holds for typing too: the "x" typed during the load must not be in the text.
    QCOMPARE(text(), whole);
    QVERIFY(!form->isModified());
    // The file on disk has to be byte for byte what it was, above all after the refused save.
    QCOMPARE(readBytes(path), bytes);
}

QTEST_MAIN(LoadingTest)
#include "tst_loading.moc"
