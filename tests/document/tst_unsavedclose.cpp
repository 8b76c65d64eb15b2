/*
 * Closes a modified window by the Close command or the title bar's close button, answers Yes to
 * the question about saving, and puts an obstacle in the way of the save. Each data row picks the
 * way of closing, the window's file and the obstacle. The test sets the obstacle up after loading
 * and typing, places the form in an MDI area, scripts the answers in the order the boxes come up,
 * and then closes. Afterwards it compares the messages, the window and the disk with what was
 * noted before the close.
 */
#include "modalscript.h"
#include "savefixture.h"
#include "sourceeditor.h"
#include "testhelpers.h"
#include "textfile.h"

#include <QAction>
#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

// The close question's Yes that saves nothing (its dialog cancelled, a failed
// write, a file changed on disk kept) leaves the window open and as it was.
class UnsavedCloseTest : public SaveFixture
{
    Q_OBJECT

public:
    // What stands between the close question's Yes and the text on disk.
    enum class Obstacle { DialogCancelled, WriteFails, ChangedOnDisk };

private slots:
    void unsavedWindowStaysOpen_data();
    void unsavedWindowStaysOpen();
};

// Qt Test keeps column values in QVariant, so the enum needs a metatype before addColumn and
// QFETCH use it. The macro has to stand at global scope, outside the namespace below.
Q_DECLARE_METATYPE(UnsavedCloseTest::Obstacle)

namespace {

using Obstacle = UnsavedCloseTest::Obstacle;

// A click on the close button of a sub-window's title bar, found where the style draws it.
void clickCloseBox(QMdiSubWindow *subWindow)
{
    // The title bar is drawn by the style and has no button widget to click. The option describes
    // the bar as the style would see it, and the style answers with the button's rectangle in the
    // sub-window's own coordinates.
    QStyle *style = subWindow->style();
    QStyleOptionTitleBar option;
    option.initFrom(subWindow);
    option.subControls = QStyle::SC_All;
    option.titleBarFlags = subWindow->windowFlags();
    option.titleBarState = int(subWindow->windowState());
    option.text = subWindow->windowTitle();
    const int border = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, subWindow);
    const int height = style->pixelMetric(QStyle::PM_TitleBarHeight, &option, subWindow);
    // The bar lies inside the frame: with a border of 4, a width of 300 and a height of 20 this
    // gives a rectangle at (4, 4), 292 wide and 20 high.
    option.rect = QRect(border, border, subWindow->width() - 2 * border, height);
    const QPoint box = style->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarCloseButton, subWindow).center();
    // The button reacts to the pointer coming over it, so the pointer comes from elsewhere.
    QTest::mouseMove(subWindow, subWindow->rect().center());
    QTest::mouseMove(subWindow, box);
    QTest::mouseClick(subWindow, Qt::LeftButton, {}, box);
}

}

void UnsavedCloseTest::unsavedWindowStaysOpen_data()
{
    QTest::addColumn<bool>("closeBox"); // or the Close command, F2
    QTest::addColumn<QString>("bound"); // the window's file; empty: untitled, so Yes opens the save dialog
    QTest::addColumn<Obstacle>("obstacle");
    QTest::addColumn<QString>("answer"); // to the question about the changed file
    QTest::addColumn<bool>("closes");

    QTest::newRow("F2, untitled, Так, dialog cancelled") << false << QString() << Obstacle::DialogCancelled << QString() << false;
    QTest::newRow("close box, untitled, Так, dialog cancelled") << true << QString() << Obstacle::DialogCancelled << QString() << false;
    // The page lies in a subfolder so that the test can remove its parent without touching the
    // fixture's own folder.
    QTest::newRow("F2, Так, write fails") << false << u"sub/page.html"_s << Obstacle::WriteFails << QString() << false;
    QTest::newRow("close box, Так, write fails") << true << u"sub/page.html"_s << Obstacle::WriteFails << QString() << false;
    // Esc here and the keep button in the next row must come to the same thing: the file on disk
    // is kept.
    QTest::newRow("F2, Так, changed on disk, kept") << false << u"page.html"_s << Obstacle::ChangedOnDisk << u"Esc"_s << false;
    QTest::newRow("close box, Так, changed on disk, kept") << true << u"page.html"_s << Obstacle::ChangedOnDisk << keepButton << false;
    // The one row where the save goes through, and so the one where the window closes.
    QTest::newRow("F2, Так, changed on disk, replaced") << false << u"page.html"_s << Obstacle::ChangedOnDisk << replaceButton << true;
}

void UnsavedCloseTest::unsavedWindowStaysOpen()
{
    QFETCH(bool, closeBox);
    QFETCH(QString, bound);
    QFETCH(Obstacle, obstacle);
    QFETCH(QString, answer);
    QFETCH(bool, closes);

    if (!bound.isEmpty()) {
        QVERIFY(QDir().mkpath(QFileInfo(path(bound)).path()));
        QVERIFY(writeBytes(path(bound), oldBytes));
        form->LoadFile(path(bound));
    }
    form->insertAsPaste(typedText);
    // Noted before the obstacle and the close, so the later checks compare against the state the
    // user left.
    const QString windowText = text();
    const QString filePath = form->FilePath;
    const QString caption = form->windowTitle();
    // The page is already loaded, so removing its folder now touches nothing but the coming write.
    if (obstacle == Obstacle::WriteFails)
        QVERIFY(QDir(QFileInfo(path(bound)).path()).removeRecursively());
    if (obstacle == Obstacle::ChangedOnDisk)
        QVERIFY(writeBytes(path(bound), rewrittenBytes));

    area = std::make_unique<QMdiArea>();
    // The sub-window becomes the form's parent while the fixture's pointer still holds the form,
    // so the form has to be destroyed before the area.
    QMdiSubWindow *subWindow = area->addSubWindow(form.get());
    area->resize(640, 480);
    area->show();
    QVERIFY(QTest::qWaitForWindowExposed(area.get()));

    QStringList messages;
    ModalScript driver;
    // The first box is the close question, and Yes leads on to the obstacle's own dialog or box,
    // scripted below.
    driver.onMessageBox([&](QMessageBox *box) {
        messages << box->text();
        clickButton(box, u"Так"_s);
    });
    switch (obstacle) {
    case Obstacle::DialogCancelled:
        driver.onFileDialog([](QFileDialog *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
        break;
    case Obstacle::WriteFails:
        driver.onMessageBox([&](QMessageBox *box) {
            messages << box->text();
            box->accept();
        });
        break;
    case Obstacle::ChangedOnDisk:
        driver.onMessageBox([&](QMessageBox *box) {
            messages << box->text();
            answerBox(box, answer);
        });
        break;
    }
    if (closeBox)
        RUN_ANSWERED(clickCloseBox(subWindow), driver);
    else
        RUN_ANSWERED(form->findChild<QAction *>(u"Close1"_s)->trigger(), driver);

    // value() gives an empty string when a box never came, so a missing message fails the
    // comparison instead of reading past the list.
    QCOMPARE(messages.value(0), u"Захаваць змены для файла ''%1''"_s.arg(filePath));
    const QString named = u"«%1»"_s.arg(QDir::toNativeSeparators(filePath));
    if (obstacle == Obstacle::WriteFails)
        QVERIFY2(messages.value(1).contains(named) && messages.value(1).contains(u"няма"_s), qPrintable(messages.value(1)));
    if (obstacle == Obstacle::ChangedOnDisk)
        QVERIFY2(messages.value(1).startsWith(u"Файл %1 змяніўся на дыску"_s.arg(named)), qPrintable(messages.value(1)));
    // A cancelled file dialog is no message box, so that case leaves the close question alone; the
    // others add an error or a question about the changed file.
    QCOMPARE(messages.size(), obstacle == Obstacle::DialogCancelled ? 1 : 2);

    // The sub-window and the form are read even in the row that closes, so both must outlive the
    // close.
    QCOMPARE(subWindow->isVisible(), !closes);
    QCOMPARE(form->FilePath, filePath);
    QCOMPARE(form->windowTitle(), caption);
    QCOMPARE(text(), windowText);
    QCOMPARE(form->isModified(), !closes);
    switch (obstacle) {
    case Obstacle::DialogCancelled:
        // An untitled row writes no file beforehand, so anything in the folder would come from the
        // cancelled save.
        QCOMPARE(folderEntries(folder), QStringList());
        break;
    case Obstacle::WriteFails:
        // The failed save must not bring the removed folder back.
        QVERIFY(!QFileInfo::exists(QFileInfo(path(bound)).path()));
        break;
    case Obstacle::ChangedOnDisk:
        // When replaced, the file holds the window's whole text in Windows-1251, worked out from
        // the text noted before the close; when kept, it holds the other program's bytes
        // unchanged.
        QCOMPARE(readBytes(path(bound)), closes ? PageEncoding::encode(windowText, PageEncoding::Encoding::Windows1251).bytes : rewrittenBytes);
        break;
    }
}

QTEST_MAIN(UnsavedCloseTest)
#include "tst_unsavedclose.moc"
