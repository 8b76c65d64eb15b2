/*
 * Loads a file into a window, edits the text, changes the file behind the window's back and then
 * saves. Each data row names the save command, the change, the age of the file at the load and the
 * answer to give; an empty answer means that no question may come. changeOnDisk makes the change
 * and proves that it took place, and bytesAfter tells what the disk holds from then on. The test
 * compares the question, the window's state and the bytes on disk, and after a replacing save it
 * saves once more to see that nothing is asked.
 */
#include "mdiedit.h"
#include "modalscript.h"
#include "savefixture.h"
#include "sourceeditor.h"
#include "testhelpers.h"
#include "textfile.h"

#include <QAction>
#include <QFileDialog>
#include <QMessageBox>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

// A save over a file that another program, or another window, changed since the
// load: the question whether to replace it comes only when the file did change.
class ChangedOnDiskTest : public SaveFixture
{
    Q_OBJECT

public:
    // What happens to the window's file between its load and the save.
    enum class Change {
        None,
        InPlaceWithinTimeSteps, // same size, same inode, and the old time put back: only the content tells
        // The new content is 30 bytes where the old was 5, so the size differs as well.
        Rewritten,
        ReplacedAlike, // a new file of the same size and time renamed over it
        // The inode may or may not differ, since a file system can hand out a freed number again.
        RemovedAndWrittenAnew,
        CreatedWhereNoneWas, // the window was bound to a name that did not exist
        // The other window is a second TEditForm in this process, saving through its own Save
        // action.
        SavedInAnotherWindow,
        Vanished,
        MadeUnreadable, // nothing else: without reading the content there is no telling
        TimePutBack, // same size, same inode, the old time put back as `touch -r` does, long after the load
        ModeChanged, // only the status: no question
        LinkAdded, // a second hard link: only the status again
        BecameSymLink, // a link to another file put in its place: a save would write there
    };

private slots:
    void changedOnDisk_data();
    void changedOnDisk();

private:
    void changeOnDisk(Change change, const QString &file);
};

Q_DECLARE_METATYPE(ChangedOnDiskTest::Change)

namespace {

using Change = ChangedOnDiskTest::Change;

// What another program writes: as long as the old bytes, for the changes that keep the size.
const QByteArray theirBytes("new\r\n");

// A path that cannot be examined comes back with inode 0, so callers need no separate error value.
struct stat statusOf(const QString &path)
{
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        status.st_ino = 0;
    return status;
}

bool setModificationTime(const QString &path, const struct timespec &time)
{
    // UTIME_OMIT leaves the access time alone. The status change time cannot be set this way: the
    // system moves it to now, so a time put back still leaves that trace.
    const struct timespec times[2] = {{0, UTIME_OMIT}, time};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// Compares down to the nanosecond, as two writes within one second would otherwise look alike.
bool sameTime(const struct stat &a, const struct stat &b)
{
    return a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// The file's content once the change is made, and so also what must remain when the user keeps the
// file. Another window's save gives "Bold\r\n", because its "B" is put in before the loaded "old".
// A vanished file counts as empty, which is what readBytes returns for it.
QByteArray bytesAfter(Change change)
{
    switch (change) {
    case Change::None:
    case Change::MadeUnreadable:
    case Change::ModeChanged:
    case Change::LinkAdded:
        return oldBytes;
    case Change::Rewritten:
        return rewrittenBytes;
    case Change::SavedInAnotherWindow:
        return "B" + oldBytes;
    case Change::Vanished:
        return {};
    default:
        return theirBytes;
    }
}

}

// What the other program, or the other window, does to the file.
void ChangedOnDiskTest::changeOnDisk(Change change, const QString &file)
{
    // Taken before anything is touched: the cases below put this time back and compare size and
    // inode with it.
    const struct stat before = statusOf(file);
    switch (change) {
    case Change::None:
        break;
    case Change::InPlaceWithinTimeSteps:
    case Change::TimePutBack: {
        QFile other(file);
        // ReadWrite does not truncate, so the five new bytes go over the five old ones in the same
        // inode.
        QVERIFY(other.open(QIODevice::ReadWrite) && other.write(theirBytes) == theirBytes.size());
        // Closed before the time is set, since bytes flushed later would move the modification
        // time again.
        other.close();
        QVERIFY(setModificationTime(file, before.st_mtim));
        const struct stat after = statusOf(file);
        // Makes sure the row tests what it claims: if the inode, size or time differed, the change
        // could be noticed without looking at the content.
        QVERIFY(after.st_ino == before.st_ino && after.st_size == before.st_size && sameTime(after, before));
        break;
    }
    case Change::Rewritten:
        QVERIFY(writeBytes(file, rewrittenBytes));
        break;
    case Change::ReplacedAlike: {
        // The new file is written beside the old one while that still exists, so the two cannot
        // share an inode number. Removing first and writing afterwards would not guarantee this.
        const QString fresh = file + u".new"_s;
        QVERIFY(writeBytes(fresh, theirBytes) && setModificationTime(fresh, before.st_mtim));
        QVERIFY(::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(file).constData()) == 0);
        const struct stat after = statusOf(file);
        QVERIFY(after.st_ino != before.st_ino && after.st_size == before.st_size && sameTime(after, before));
        break;
    }
    case Change::RemovedAndWrittenAnew:
        QVERIFY(QFile::remove(file) && writeBytes(file, theirBytes));
        break;
    case Change::CreatedWhereNoneWas:
        QVERIFY(writeBytes(file, theirBytes));
        break;
    case Change::SavedInAnotherWindow: {
        // This window loads the file as it stands and saves it with one letter more. It has a
        // script without handlers, as its own save finds the file unchanged and has nothing to
        // ask.
        TEditForm other;
        other.LoadFile(file);
        other.insertAsPaste(u"B"_s);
        ModalScript nothingAsked;
        RUN_ANSWERED(other.findChild<QAction *>(u"Save1"_s)->trigger(), nothingAsked);
        QVERIFY(!other.isModified());
        break;
    }
    case Change::Vanished:
        QVERIFY(QFile::remove(file));
        break;
    case Change::MadeUnreadable:
        // Write permission alone remains, so the closing comparison, which reads the file, is left
        // out by returning here.
        QVERIFY(QFile::setPermissions(file, QFile::WriteOwner));
        return;
    case Change::ModeChanged:
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        break;
    case Change::LinkAdded:
        // The link count and the status change time move, while content, size and modification
        // time stay.
        QVERIFY(::link(QFile::encodeName(file).constData(), QFile::encodeName(file + u".2"_s).constData()) == 0);
        break;
    case Change::BecameSymLink:
        // The name now leads to a file with other content, and reading through it gives
        // theirBytes, as the closing comparison expects.
        QVERIFY(writeBytes(file + u".elsewhere"_s, theirBytes) && QFile::remove(file)
                && QFile::link(file + u".elsewhere"_s, file));
        break;
    }
    // Reads the file back, so a change that did not take effect fails here and not later as a
    // puzzling answer from the save.
    QCOMPARE(readBytes(file), bytesAfter(change));
}

void ChangedOnDiskTest::changedOnDisk_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<Change>("change");
    // True leaves the time that writing just gave the file; false moves it an hour back before the
    // load.
    QTest::addColumn<bool>("fresh"); // the file's time within the file system's time steps at the load
    QTest::addColumn<QString>("typed"); // in the dialog; empty: its proposal, the window's own file
    QTest::addColumn<QString>("answer"); // to the question: a button, Enter or Esc; empty: none expected
    QTest::addColumn<int>("repeats"); // how often the typed text is put in

    const QString save = u"Save1"_s;
    QTest::newRow("Save, nobody changed a fresh file") << save << Change::None << true << QString() << QString() << 1;
    // Hashed in blocks: what is written and what is read back must hash alike across them.
    QTest::newRow("Save, nobody changed a fresh file of several blocks") << save << Change::None << true << QString() << QString() << 400000;
    QTest::newRow("Save, nobody changed an old file") << save << Change::None << false << QString() << QString() << 1;
    QTest::newRow("Save, rewritten within the time steps, Enter keeps") << save << Change::InPlaceWithinTimeSteps << true << QString() << u"Enter"_s << 1;
    QTest::newRow("Save, rewritten within the time steps, Esc keeps") << save << Change::InPlaceWithinTimeSteps << true << QString() << u"Esc"_s << 1;
    QTest::newRow("Save, rewritten within the time steps, replaced") << save << Change::InPlaceWithinTimeSteps << true << QString() << replaceButton << 1;
    QTest::newRow("Save, rewritten later, kept") << save << Change::Rewritten << false << QString() << keepButton << 1;
    QTest::newRow("Save, rewritten later, replaced") << save << Change::Rewritten << false << QString() << replaceButton << 1;
    // The typed text makes 8 bytes in the file, so 400000 repeats give 3,200,000 bytes before the
    // loaded "old".
    QTest::newRow("Save, rewritten later, kept, a text of many parts") << save << Change::Rewritten << false << QString() << keepButton << 400000;
    QTest::newRow("Save, rewritten later, replaced, a text of many parts") << save << Change::Rewritten << false << QString() << replaceButton << 400000;
    QTest::newRow("Save, replaced by a file of the same size and time, kept") << save << Change::ReplacedAlike << false << QString() << u"Enter"_s << 1;
    QTest::newRow("Save, removed and written anew, kept") << save << Change::RemovedAndWrittenAnew << true << QString() << u"Esc"_s << 1;
    QTest::newRow("Save, created where none was, kept") << save << Change::CreatedWhereNoneWas << true << QString() << u"Enter"_s << 1;
    QTest::newRow("Save, created where none was, replaced") << save << Change::CreatedWhereNoneWas << true << QString() << replaceButton << 1;
    QTest::newRow("Save, saved in another window, kept") << save << Change::SavedInAnotherWindow << true << QString() << u"Enter"_s << 1;
    QTest::newRow("Save, saved in another window, replaced") << save << Change::SavedInAnotherWindow << true << QString() << replaceButton << 1;
    QTest::newRow("Save, vanished, written again unasked") << save << Change::Vanished << false << QString() << QString() << 1;
    // This row and the next make the same change and differ in the file's age alone. With a fresh
    // file the question is expected, with an old one the save goes through unasked.
    QTest::newRow("Save, made unreadable within the time steps, kept") << save << Change::MadeUnreadable << true << QString() << u"Enter"_s << 1;
    QTest::newRow("Save, made unreadable later, written unasked") << save << Change::MadeUnreadable << false << QString() << QString() << 1;
    QTest::newRow("Save, same size with the old time put back, kept") << save << Change::TimePutBack << false << QString() << u"Enter"_s << 1;
    QTest::newRow("Save, same size with the old time put back, replaced") << save << Change::TimePutBack << false << QString() << replaceButton << 1;
    QTest::newRow("Save, only the mode changed, written unasked") << save << Change::ModeChanged << false << QString() << QString() << 1;
    QTest::newRow("Save, a hard link added, written unasked") << save << Change::LinkAdded << false << QString() << QString() << 1;
    QTest::newRow("Save, a symbolic link put in its place, Enter keeps") << save << Change::BecameSymLink << false << QString() << u"Enter"_s << 1;
    QTest::newRow("Save, a symbolic link put in its place, replaced") << save << Change::BecameSymLink << false << QString() << replaceButton << 1;
    QTest::newRow("Save as, own file rewritten, kept") << u"SaveAs1"_s << Change::Rewritten << false << QString() << u"Esc"_s << 1;
    // link.html is a hard link to page.html, and the rewriting goes into the shared inode. The
    // dialog gets a different name, yet the question must come, as it is still the window's file.
    QTest::newRow("Save as, own file under another name, kept") << u"SaveAs1"_s << Change::Rewritten << false << u"link.html"_s << u"Enter"_s << 1;
    // other.html was not loaded by the window, so the change to page.html must not lead to a
    // question about it.
    QTest::newRow("Save as, another existing file, replaced unasked") << u"SaveAs1"_s << Change::Rewritten << false << u"other.html"_s << QString() << 1;
    QTest::newRow("Save code, own file rewritten, replaced") << u"SaveCode1"_s << Change::Rewritten << false << QString() << replaceButton << 1;
}

void ChangedOnDiskTest::changedOnDisk()
{
    QFETCH(QString, command);
    QFETCH(Change, change);
    QFETCH(bool, fresh);
    QFETCH(QString, typed);
    QFETCH(QString, answer);
    QFETCH(int, repeats);

    // Where permissions do not hold this process back, the row runs again without capabilities. A
    // child that is still not held back skips, which also keeps it from starting a further child.
    if (change == Change::MadeUnreadable && !permissionsBind()) {
        if (isChild())
            QSKIP("Permissions do not bind even with every capability dropped, so unreadable files cannot be made here");
        runRowIn({u"setpriv"_s, u"--inh-caps=-all"_s, u"--bounding-set=-all"_s}, QString());
        // runRowIn has already reported the child's verdict, so the rest must not run in this
        // process as well.
        return;
    }
    const QString file = path(u"page.html"_s);
    ModalScript loading;
    // Loading a name that does not exist brings up a message box, which is accepted so that the
    // window is bound to the name.
    if (change == Change::CreatedWhereNoneWas) {
        loading.onMessageBox([](QMessageBox *box) { box->accept(); }); // not there yet: a new file
    } else {
        QVERIFY(writeBytes(file, oldBytes));
        // One hour back puts the modification time far outside any time step of the file system at
        // the load.
        if (!fresh)
            QVERIFY(setModificationTime(file, {::time(nullptr) - 3600, 0}));
    }
    if (typed == u"other.html"_s)
        QVERIFY(writeBytes(path(typed), oldBytes));
    // Adding a link alters the file's status, so it is done before the load and does not count as
    // a change made after it.
    if (typed == u"link.html"_s)
        QVERIFY(::link(QFile::encodeName(file).constData(), QFile::encodeName(path(typed)).constData()) == 0);
    RUN_ANSWERED(form->LoadFile(file), loading);
    // Makes the window modified, with the pasted text standing before what was loaded.
    form->insertAsPaste(typedText.repeated(repeats));
    const QString windowText = text();
    changeOnDisk(change, file);
    // A failed check inside changeOnDisk returns from that method alone, so the test has to stop
    // itself here.
    if (QTest::currentTestFailed())
        return;

    ModalScript driver;
    // The two other commands go through a file dialog. It is answered first, either with its own
    // proposal or with a typed path, and the question about the file follows.
    if (command != u"Save1"_s) {
        driver.onFileDialog([&](QFileDialog *dialog) {
            if (typed.isEmpty())
                acceptProposal(dialog);
            else
                enterPath(dialog, path(typed));
        });
    }
    // A handler is registered just for the rows that expect the question.
    if (!answer.isEmpty())
        driver.onMessageBox([&answer](QMessageBox *box) { answerBox(box, answer); });
    RUN_ANSWERED(form->findChild<QAction *>(command)->trigger(), driver);
    // Reading is allowed again before the comparisons below, which need the file's bytes.
    if (change == Change::MadeUnreadable)
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));

    const QString target = typed.isEmpty() ? file : path(typed);
    // No question means that the save went through. Enter and Esc both count as keeping: Enter
    // presses the default button, which is checked below to be the keeping one.
    const bool replaced = answer.isEmpty() || answer == replaceButton;
    if (!answer.isEmpty()) {
        const ModalSeen asked = driver.seen().last(); // the question comes after any dialog
        const QString &message = asked.text;
        QStringList buttons = asked.buttons;
        const QString &defaultButton = asked.defaultButton;
        QVERIFY2(message.startsWith(u"Файл «%1» змяніўся на дыску"_s.arg(QDir::toNativeSeparators(target))), qPrintable(message));
        // For a link the question also has to name the file it leads to, since that is where a
        // save would write.
        if (change == Change::BecameSymLink) {
            const QString elsewhere = QDir::toNativeSeparators(file + u".elsewhere"_s);
            QVERIFY2(message.contains(u"сімвальная спасылка на «%1»"_s.arg(elsewhere)), qPrintable(message));
        }
        // Sorted because the order of buttons in a message box depends on the platform's style.
        buttons.sort();
        QCOMPARE(buttons, (QStringList{replaceButton, keepButton}));
        QCOMPARE(defaultButton, keepButton);
    }
    // The window takes the chosen name even when the file is kept: after link.html is kept, path
    // and caption are those of link.html and the text stays modified.
    QCOMPARE(form->FilePath, target);
    QCOMPARE(form->caption(), QFileInfo(target).fileName());
    QCOMPARE(text(), windowText);
    QCOMPARE(form->isModified(), !replaced);
    const QByteArray windowBytes = PageEncoding::encode(windowText, PageEncoding::Encoding::Windows1251).bytes;
    const QByteArray theirs = typed == u"other.html"_s ? oldBytes : bytesAfter(change);
    // Either everything in the window was written or nothing was: a kept file still has exactly
    // the bytes the change left.
    QCOMPARE(readBytes(target), replaced ? windowBytes : theirs);
    // For the rows that type another name, page.html must still hold what the change put there.
    if (target != file)
        QCOMPARE(readBytes(file), bytesAfter(change));
    if (!replaced)
        return;

    // What was written is the window's file now: the next save asks nothing.
    form->insertAsPaste(u"x"_s);
    ModalScript nothingAsked;
    RUN_ANSWERED(form->findChild<QAction *>(u"Save1"_s)->trigger(), nothingAsked);
    QVERIFY(!form->isModified());
    QCOMPARE(readBytes(target), PageEncoding::encode(text(), PageEncoding::Encoding::Windows1251).bytes);
}

QTEST_MAIN(ChangedOnDiskTest)
#include "tst_changedondisk.moc"
