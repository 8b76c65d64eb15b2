/*
 * Opens files through the frame's dialog and by drag and drop, and checks the document windows
 * that result. init() writes page.html and starts a frame with one empty document. The dialog
 * tests press Ctrl+O under a script that fills in or cancels the dialog; the drop test builds the
 * drag events itself and sends them to the widget concerned. Counts of documents include the
 * start-up one throughout, which must stay as it was unless text is dropped on it.
 */
#include "framefixture.h"
#include "modalscript.h"
#include "programinfo.h"
#include "sourceeditor.h"
#include "testsupport.h"

#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QUrl>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

// Open through the frame's real open dialog, the name typed into its file-name field.
class FrameOpenTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void openMakesNewWindow_data();
    void openMakesNewWindow();
    void openTwiceGivesIndependentWindows();
    void droppedFilesOpen_data();
    void droppedFilesOpen();

private:
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<TFrameForm> frame;
    QString pagePath;
};

void FrameOpenTest::init()
{
    failOnQtWarnings();
    folder = std::make_unique<QTemporaryDir>();
    pagePath = folder->filePath("page.html");
    QFile page(pagePath);
    QVERIFY(page.open(QIODevice::WriteOnly));
    // The line break is CR LF on disk but a single LF in the editor's text, which is why the tests
    // expect "<p>\nfirst".
    page.write("<p>\r\nfirst");
    page.close();
    frame = std::make_unique<TFrameForm>();
    QVERIFY(startUp(*frame));
}

void FrameOpenTest::cleanup()
{
    // Destroyed before the check, so that the frame's own window is not counted as left over.
    frame.reset();
    QCOMPARE(leftoverTopLevels(), QWidgetList());
}

void FrameOpenTest::openMakesNewWindow_data()
{
    QTest::addColumn<QString>("typed"); // a name in the temporary folder; empty cancels the dialog
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("error");

    QTest::newRow("existing file") << "page.html" << true << "<p>\nfirst" << false;
    // A missing file still gives a window, bound to the typed name and empty, besides the error
    // message.
    QTest::newRow("missing file") << "absent.html" << true << "" << true;
    QTest::newRow("cancelled") << "" << false << "" << false;
}

void FrameOpenTest::openMakesNewWindow()
{
    QFETCH(QString, typed);
    QFETCH(bool, opens);
    QFETCH(QString, text);
    QFETCH(bool, error);

    const QString path = folder->filePath(typed);
    ModalScript script;
    // Capturing by reference is enough here: the script is run to its end within this function.
    script.onFileDialog([&](QFileDialog *dialog) { typed.isEmpty() ? pressEscape(dialog) : enterPath(dialog, path); });
    // Queued after the dialog's handler because the error box comes second.
    if (error)
        script.onMessageBox(clickOnlyButton);
    TEditForm *startUpDocument = documentsOf(*frame).constFirst();
    RUN_ANSWERED(press(frame.get(), Qt::CTRL | Qt::Key_O), script);

    // The dialog itself counts as one window seen, and the error box makes two.
    QCOMPARE(script.seen().size(), error ? 2 : 1);
    QCOMPARE(documentsOf(*frame).size(), opens ? 2 : 1);
    // Opening must not reuse the start-up window, even though it is empty and unmodified.
    QVERIFY(startUpDocument->editor()->document()->isEmpty());
    if (error) {
        QCOMPARE(script.seen()[1].title, ProgramInfo::title());
        QCOMPARE(script.seen()[1].icon, QMessageBox::Critical);
        QVERIFY2(script.seen()[1].text.contains(QDir::toNativeSeparators(path)), qPrintable(script.seen()[1].text));
    }
    // After a cancel there is no new window to look at, and newestDocument() would give the
    // start-up one.
    if (!opens)
        return;
    TEditForm *opened = newestDocument(*frame);
    QVERIFY(opened != startUpDocument);
    QCOMPARE(activeDocument(*frame), opened);
    QCOMPARE(opened->windowTitle(), typed);
    QCOMPARE(opened->FilePath, path);
    QCOMPARE(opened->editor()->toPlainText(), text);
    // Filling the editor from the file must not count as an edit.
    QVERIFY(!opened->isModified());
}

void FrameOpenTest::openTwiceGivesIndependentWindows()
{
    ModalScript firstOpen;
    firstOpen.onFileDialog([this](QFileDialog *dialog) { enterPath(dialog, pagePath); });
    RUN_ANSWERED(press(frame.get(), Qt::CTRL | Qt::Key_O), firstOpen);
    QCOMPARE(firstOpen.seen().size(), 1);
    QCOMPARE(firstOpen.seen()[0].text, QString());
    TEditForm *first = newestDocument(*frame);
    // This edit is never saved, so the second window, loaded from disk, must not show it.
    QTest::keyClicks(first->editor(), "edited ");

    // Offscreen, no window manager gives the keyboard back to the frame once the dialog is gone.
    frame->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frame.get()));
    ModalScript secondOpen;
    secondOpen.onFileDialog([this](QFileDialog *dialog) { enterPath(dialog, pagePath); });
    RUN_ANSWERED(press(frame.get(), Qt::CTRL | Qt::Key_O), secondOpen);
    QCOMPARE(secondOpen.seen().size(), 1);
    // The first dialog was recorded with no text; this one, after page.html has been opened, comes
    // up with that path.
    QCOMPARE(secondOpen.seen()[0].text, pagePath);
    TEditForm *second = newestDocument(*frame);

    // The start-up document and two windows on the same file: a file already open gets a second
    // window, not a switch to the first.
    QCOMPARE(documentsOf(*frame).size(), 3);
    QVERIFY(second != first);
    QCOMPARE(second->editor()->toPlainText(), QStringLiteral("<p>\nfirst"));
    // Typing into each window must leave the other's text alone; a shared text would show both
    // words in both.
    QTest::keyClicks(second->editor(), "other ");
    QCOMPARE(first->editor()->toPlainText(), QStringLiteral("edited <p>\nfirst"));
    QCOMPARE(second->editor()->toPlainText(), QStringLiteral("other <p>\nfirst"));
}

void FrameOpenTest::droppedFilesOpen_data()
{
    QTest::addColumn<bool>("onEditor"); // or on the frame's empty area
    QTest::addColumn<bool>("files");    // or a text
    QTest::newRow("files on the editor") << true << true;
    QTest::newRow("files on the frame") << false << true;
    QTest::newRow("text on the editor") << true << false;
}

// Files open as Open opens them, one new window each; a dropped text is still text.
void FrameOpenTest::droppedFilesOpen()
{
    QFETCH(bool, onEditor);
    QFETCH(bool, files);

    const QString second = folder->filePath("second.txt");
    QFile file(second);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("two");
    file.close();
    // The drag events hold a pointer to this object and do not copy it, so it has to outlive both
    // of them.
    QMimeData data;
    if (files)
        data.setUrls({QUrl::fromLocalFile(pagePath), QUrl::fromLocalFile(second)});
    else
        data.setText(u"<b>тэкст</b>"_qs);

    TEditForm *first = documentsOf(*frame).constFirst();
    // An editor receives drops on its viewport. In the frame case the central widget just supplies
    // the point, and the events go to the frame itself.
    QWidget *target = onEditor ? first->editor()->viewport() : frame->centralWidget();
    const QPoint at = target->rect().center();
    // A drop is preceded by an accepted enter event, as in a real drag; a target that refuses the
    // enter would never be offered the drop.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(onEditor ? target : static_cast<QWidget *>(frame.get()), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(onEditor ? target : static_cast<QWidget *>(frame.get()), &drop);
    QVERIFY(drop.isAccepted());

    if (!files) {
        // The tags must arrive as plain characters, not as formatting.
        QCOMPARE(first->editor()->toPlainText(), u"<b>тэкст</b>"_qs);
        // Files may open a little after the drop event returns, so a window opened by mistake gets
        // time to appear before the count.
        QTest::qWait(20);
        QCOMPARE(documentsOf(*frame).size(), 1);
        return;
    }
    // One start-up document plus two files; waited for because the opening need not be finished
    // when the drop returns.
    QTRY_COMPARE(documentsOf(*frame).size(), 3);
    // The file addresses must not be inserted into the editor as text.
    QVERIFY(first->editor()->toPlainText().isEmpty());
    const QList<TEditForm *> documents = documentsOf(*frame);
    QCOMPARE(documents[1]->windowTitle(), u"page.html"_qs);
    QCOMPARE(documents[1]->editor()->toPlainText(), u"<p>\nfirst"_qs);
    QCOMPARE(documents[2]->windowTitle(), u"second.txt"_qs);
    QCOMPARE(documents[2]->FilePath, second);
}

QTEST_MAIN(FrameOpenTest)
#include "tst_frameopen.moc"
