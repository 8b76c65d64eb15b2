#include "filedialogs.h"
#include "modalscript.h"
#include "savefixture.h"
#include "sourceeditor.h"
#include "testhelpers.h"
#include "textfile.h"

#include <QAction>
#include <QDirIterator>
#include <QFileDialog>
#include <QMessageBox>
#include <QtTest>

#include <cstring>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/resource.h>
#endif

using namespace Qt::Literals::StringLiterals;

// What the file commands leave when the file system stands in the way: the old
// file whole or no new one, no temporary file, the window as it was, and a
// message that names the path and the reason.
class SaveFaultsTest : public SaveFixture
{
    Q_OBJECT

public:
    enum class Fault {
        DiskFull, // the new text fits in Qt's write buffer, so the disk refuses it only when that is flushed
        ShortWrite, // the new text is larger than the buffer: the disk takes part of it
        DiskFullInPlace, // as DiskFull and ShortWrite, in a file with a second hard link, which is written in place
        ShortWriteInPlace,
        ParentIsFile,
        TargetIsFolder,
        ReadOnlyTarget,
        ReadOnlyFolder,
        Unreadable,
        FileVanishes, // between the dialog (or the load) and the write
        FolderVanishes,
        OverSizeLimit,
        Unencodable,
        UntitledName,
        CutAtNul, // the file goes on after a NUL byte
        NamedPipe, // with no writer: opening it for reading as usual would wait for one
        Socket,
        Device,
        OverMemoryBudget, // the address-space limit leaves less than the document would need
    };
    // What comes up after the command's dialog (or after Save, which has none).
    enum class Then { Nothing, Error, Refusal, AskedAgain };

private slots:
    void faults_data();
    void faults();

private:
    void prepare(Fault fault, const QString &command, const QString &target, bool exists);
    void prepareSpecial(Fault fault, const QString &file);
    void strikeLate(Fault fault, const QString &command, const QString &target);
};

Q_DECLARE_METATYPE(SaveFaultsTest::Fault)
Q_DECLARE_METATYPE(SaveFaultsTest::Then)

namespace {

using Fault = SaveFaultsTest::Fault;
using Then = SaveFaultsTest::Then;

// The small disk: three pages, less than a new text of the disk-full rows needs.
const char smallDiskSize[] = "12k";

bool writesInPlace(Fault fault)
{
    return fault == Fault::DiskFullInPlace || fault == Fault::ShortWriteInPlace;
}

bool needsSmallDisk(Fault fault)
{
    return fault == Fault::DiskFull || fault == Fault::ShortWrite || writesInPlace(fault);
}

bool needsPermissions(Fault fault)
{
    return fault == Fault::ReadOnlyTarget || fault == Fault::ReadOnlyFolder || fault == Fault::Unreadable;
}

QString pastedText(Fault fault)
{
    switch (fault) {
    case Fault::DiskFull:
    case Fault::DiskFullInPlace:
        return u"<p>текст</p>\n"_s.repeated(1000); // 14 000 bytes: more than the disk has left, less than Qt's buffer
    case Fault::ShortWrite:
    case Fault::ShortWriteInPlace:
        return u"<p>текст</p>\n"_s.repeated(5000);
    case Fault::Unencodable:
        return u"Мір ✓\n<p>"_s;
    default:
        return typedText;
    }
}

// Every entry under the folder with its bytes, hidden ones included: a left-over temporary file shows here.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const QString name = QDir(folder).relativeFilePath(info.filePath());
        QFile file(info.filePath());
        if (info.isDir())
            entries[name] = "<folder>";
        else if (!info.isFile())
            entries[name] = "<special>"; // reading a pipe or a device would wait or never end
        else if (info.size() > TextFile::sizeLimit)
            entries[name] = "<large> " + QByteArray::number(info.size());
        else if (file.open(QIODevice::ReadOnly))
            entries[name] = file.readAll();
        else
            entries[name] = "<unreadable>";
    }
    return entries;
}

bool addHardLink(const QString &file, const QString &link)
{
#ifdef Q_OS_UNIX
    return ::link(QFile::encodeName(file).constData(), QFile::encodeName(link).constData()) == 0;
#else
    Q_UNUSED(file);
    Q_UNUSED(link);
    return false; // the rows that need one run only where a small disk can be mounted
#endif
}

}

void SaveFaultsTest::faults_data()
{
    QTest::addColumn<QString>("command"); // an action's name, or "Open" as the frame does it
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("target"); // typed in the dialog, or bound before Save
    QTest::addColumn<bool>("exists"); // whether the target is there with the old bytes before
    QTest::addColumn<Then>("then");
    QTest::addColumn<QString>("named"); // a path the message names, in «»
    QTest::addColumn<QString>("reason"); // part of the message that gives the reason
    QTest::addColumn<QString>("boundTo"); // afterwards; empty: untitled as at creation
    QTest::addColumn<bool>("done"); // written, or for Open loaded

    const QString untitled = TEditForm::UntitledName();
    const QString noSpace = u"на дыску няма месца"_s;
    const QString noAccess = u"няма дазволу"_s;
    const QString isFolder = u"гэта папка, а не файл"_s;
    const QString notFound = u"няма такога файла або папкі"_s;
    const QString notAFolder = u"файл, а не папка"_s;
    const QString unencodable = u"у кадыроўцы Windows-1251"_s;

    QTest::newRow("Save, disk full") << u"Save1"_s << Fault::DiskFull << u"page.html"_s << true << Then::Error << u"page.html"_s << noSpace << u"page.html"_s << false;
    QTest::newRow("Save, short write") << u"Save1"_s << Fault::ShortWrite << u"page.html"_s << true << Then::Error << u"page.html"_s << noSpace << u"page.html"_s << false;
    QTest::newRow("Save, disk full in place") << u"Save1"_s << Fault::DiskFullInPlace << u"page.html"_s << true << Then::Error << u"page.html"_s << noSpace << u"page.html"_s << false;
    QTest::newRow("Save, short write in place") << u"Save1"_s << Fault::ShortWriteInPlace << u"page.html"_s << true << Then::Error << u"page.html"_s << noSpace << u"page.html"_s << false;
    QTest::newRow("Save, parent path a file") << u"Save1"_s << Fault::ParentIsFile << u"sub/page.html"_s << true << Then::Error << u"sub"_s << notAFolder << u"sub/page.html"_s << false;
    QTest::newRow("Save, target a folder") << u"Save1"_s << Fault::TargetIsFolder << u"page.html"_s << true << Then::Error << u"page.html"_s << isFolder << u"page.html"_s << false;
    QTest::newRow("Save, read-only target") << u"Save1"_s << Fault::ReadOnlyTarget << u"page.html"_s << true << Then::Error << u"page.html"_s << noAccess << u"page.html"_s << false;
    QTest::newRow("Save, read-only folder") << u"Save1"_s << Fault::ReadOnlyFolder << u"locked/page.html"_s << true << Then::Error << u"locked/page.html"_s << noAccess << u"locked/page.html"_s << false;
    QTest::newRow("Save, file vanished") << u"Save1"_s << Fault::FileVanishes << u"page.html"_s << true << Then::Nothing << QString() << QString() << u"page.html"_s << true;
    QTest::newRow("Save, folder vanished") << u"Save1"_s << Fault::FolderVanishes << u"sub/page.html"_s << true << Then::Error << u"sub"_s << u"няма"_s << u"sub/page.html"_s << false;
    QTest::newRow("Save, unencodable character") << u"Save1"_s << Fault::Unencodable << u"page.html"_s << true << Then::Error << u"page.html"_s << unencodable << u"page.html"_s << false;
    QTest::newRow("Save, untitled name") << u"Save1"_s << Fault::UntitledName << untitled << true << Then::AskedAgain << QString() << QString() << untitled << false;

    QTest::newRow("Save as, disk full") << u"SaveAs1"_s << Fault::DiskFull << u"page.html"_s << true << Then::Error << u"page.html"_s << noSpace << u"page.html"_s << false;
    QTest::newRow("Save as, short write") << u"SaveAs1"_s << Fault::ShortWrite << u"new.html"_s << false << Then::Error << u"new.html"_s << noSpace << u"new.html"_s << false;
    QTest::newRow("Save as, short write in place") << u"SaveAs1"_s << Fault::ShortWriteInPlace << u"page.html"_s << true << Then::Error << u"page.html"_s << noSpace << u"page.html"_s << false;
    QTest::newRow("Save as, parent path a file") << u"SaveAs1"_s << Fault::ParentIsFile << u"notes.txt/page.html"_s << false << Then::Refusal << u"notes.txt"_s << u"няма"_s << QString() << false;
    QTest::newRow("Save as, target a folder") << u"SaveAs1"_s << Fault::TargetIsFolder << u"page"_s << false << Then::Error << u"page.html"_s << isFolder << u"page.html"_s << false;
    QTest::newRow("Save as, read-only folder") << u"SaveAs1"_s << Fault::ReadOnlyFolder << u"locked/new.html"_s << false << Then::Error << u"locked/new.html"_s << noAccess << u"locked/new.html"_s << false;
    QTest::newRow("Save as, file vanished") << u"SaveAs1"_s << Fault::FileVanishes << u"page.html"_s << true << Then::Nothing << QString() << QString() << u"page.html"_s << true;
    QTest::newRow("Save as, folder vanished") << u"SaveAs1"_s << Fault::FolderVanishes << u"sub/page.html"_s << false << Then::Error << u"sub"_s << u"няма"_s << u"sub/page.html"_s << false;
    QTest::newRow("Save as, unencodable character") << u"SaveAs1"_s << Fault::Unencodable << u"new.html"_s << false << Then::Error << u"new.html"_s << unencodable << u"new.html"_s << false;
    QTest::newRow("Save as, untitled name") << u"SaveAs1"_s << Fault::UntitledName << untitled << true << Then::AskedAgain << QString() << QString() << untitled << false;

    QTest::newRow("Save code, disk full") << u"SaveCode1"_s << Fault::DiskFull << u"module"_s << false << Then::Error << u"module.dll"_s << noSpace << u"module.dll"_s << false;
    QTest::newRow("Save code, parent path a file") << u"SaveCode1"_s << Fault::ParentIsFile << u"notes.txt/module"_s << false << Then::Refusal << u"notes.txt"_s << u"няма"_s << QString() << false;
    QTest::newRow("Save code, target a folder") << u"SaveCode1"_s << Fault::TargetIsFolder << u"module"_s << false << Then::Error << u"module.dll"_s << isFolder << u"module.dll"_s << false;
    QTest::newRow("Save code, writable file in a read-only folder") << u"SaveCode1"_s << Fault::ReadOnlyFolder << u"locked/code.dll"_s << true << Then::Error << u"locked/code.dll"_s << noAccess << u"locked/code.dll"_s << false;
    QTest::newRow("Save code, folder vanished") << u"SaveCode1"_s << Fault::FolderVanishes << u"sub/module.dll"_s << false << Then::Error << u"sub"_s << u"няма"_s << u"sub/module.dll"_s << false;
    QTest::newRow("Save code, unencodable character") << u"SaveCode1"_s << Fault::Unencodable << u"module.dll"_s << false << Then::Error << u"module.dll"_s << unencodable << u"module.dll"_s << false;
    QTest::newRow("Save code, untitled name") << u"SaveCode1"_s << Fault::UntitledName << untitled << true << Then::AskedAgain << QString() << QString() << untitled << false;

    // A name that is not there binds the window, which is how a new file is made; one that cannot be read leaves it untitled.
    QTest::newRow("Open, over the size limit") << u"Open"_s << Fault::OverSizeLimit << u"big.html"_s << false << Then::Error << u"big.html"_s << u"большы за 256 МБ"_s << QString() << false;
    QTest::newRow("Open, unreadable file") << u"Open"_s << Fault::Unreadable << u"page.html"_s << true << Then::Error << u"page.html"_s << noAccess << QString() << false;
    QTest::newRow("Open, parent path a file") << u"Open"_s << Fault::ParentIsFile << u"notes.txt/page.html"_s << false << Then::Error << u"notes.txt/page.html"_s << notFound << u"notes.txt/page.html"_s << false;
    QTest::newRow("Open, file vanished") << u"Open"_s << Fault::FileVanishes << u"page.html"_s << true << Then::Error << u"page.html"_s << notFound << u"page.html"_s << false;
    QTest::newRow("Open, untitled name") << u"Open"_s << Fault::UntitledName << untitled << true << Then::Nothing << QString() << QString() << untitled << true;

    // Shown up to the NUL, and left unbound so that no Save cuts the file to what was shown.
    QTest::newRow("Open, cut at a NUL") << u"Open"_s << Fault::CutAtNul << u"page.html"_s << true << Then::Error << u"page.html"_s << u"Зрух гэтага байта ад пачатку файла: 5; не паказана байтаў: 6."_s << QString() << true;
#ifdef Q_OS_UNIX
    // Refused before a byte is read, and without waiting for a writer.
    QTest::newRow("Open, named pipe with no writer") << u"Open"_s << Fault::NamedPipe << u"pipe.html"_s << false << Then::Error << u"pipe.html"_s << u"гэта іменаваны канал (FIFO), а не звычайны файл"_s << QString() << false;
    QTest::newRow("Open, socket") << u"Open"_s << Fault::Socket << u"socket.html"_s << false << Then::Error << u"socket.html"_s << u"гэта сокет, а не звычайны файл"_s << QString() << false;
    QTest::newRow("Open, link to an endless device") << u"Open"_s << Fault::Device << u"zero.html"_s << false << Then::Error << u"zero.html"_s << u"гэта прылада, а не звычайны файл"_s << QString() << false;
#endif
#ifdef Q_OS_LINUX
    QTest::newRow("Open, over the memory budget") << u"Open"_s << Fault::OverMemoryBudget << u"big.html"_s << false << Then::Error << u"big.html"_s << u"не хапае памяці: файлу трэба каля 1300 МБ"_s << QString() << false;
#endif
}

void SaveFaultsTest::prepare(Fault fault, const QString &command, const QString &target, bool exists)
{
    const QString parent = QFileInfo(path(target)).path();
    if (fault == Fault::ParentIsFile && command != u"Save1"_s) {
        QVERIFY(writeBytes(parent, "not a folder"));
        return;
    }
    QVERIFY(QDir().mkpath(parent));
    if (exists || command == u"Save1"_s)
        QVERIFY(writeBytes(path(target), oldBytes));
    if (writesInPlace(fault))
        QVERIFY(addHardLink(path(target), path(u"other.html"_s)));
    // The folder stands where the typed name leads: the dialogs open on HTML and on DLL code.
    if (fault == Fault::TargetIsFolder && command != u"Save1"_s)
        QVERIFY(QDir().mkpath(path(QFileInfo(target).completeBaseName() + (command == u"SaveAs1"_s ? u".html"_s : u".dll"_s))));
    if (fault == Fault::OverSizeLimit) {
        QFile big(path(target));
        QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(TextFile::sizeLimit + 1)); // sparse: no disk needed
    }
    if (fault == Fault::Unreadable)
        QVERIFY(QFile::setPermissions(path(target), QFile::WriteOwner));
    if (fault == Fault::CutAtNul)
        QVERIFY(writeBytes(path(target), oldBytes + QByteArray("\0rest\0", 6)));
    prepareSpecial(fault, path(target));
    if (fault == Fault::ReadOnlyFolder && command != u"Save1"_s)
        QVERIFY(QFile::setPermissions(parent, QFile::ReadOwner | QFile::ExeOwner));
}

// The files that are not regular files, and the memory a file cannot have.
void SaveFaultsTest::prepareSpecial(Fault fault, const QString &file)
{
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(file);
    switch (fault) {
    case Fault::NamedPipe:
        QCOMPARE(mkfifo(name.constData(), 0600), 0);
        break;
    case Fault::Socket: {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        QVERIFY(size_t(name.size()) < sizeof(address.sun_path));
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(socket >= 0);
        const bool bound = ::bind(socket, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0;
        ::close(socket); // the socket file stays behind
        QVERIFY(bound);
        break;
    }
    case Fault::Device:
        QVERIFY(QFile::link(u"/dev/zero"_s, file));
        break;
#ifdef Q_OS_LINUX
    case Fault::OverMemoryBudget: {
        // 100 MiB, sparse: the document would need 1300 MiB, the limit leaves some 700.
        QFile big(file);
        QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(100 << 20));
        rlimit previous{};
        QCOMPARE(getrlimit(RLIMIT_AS, &previous), 0);
        QFile status(u"/proc/self/status"_s);
        QVERIFY(status.open(QIODevice::ReadOnly));
        const QRegularExpression vmSize(u"^VmSize:\\s+(\\d+) kB$"_s, QRegularExpression::MultilineOption);
        const QRegularExpressionMatch used = vmSize.match(QString::fromLatin1(status.readAll()));
        QVERIFY(used.hasMatch());
        rlimit limited = previous;
        limited.rlim_cur = rlim_t(used.captured(1).toLongLong() * 1024 + (qint64(700) << 20));
        QCOMPARE(setrlimit(RLIMIT_AS, &limited), 0);
        liftLimit = [previous] { setrlimit(RLIMIT_AS, &previous); };
        break;
    }
#endif
    default:
        break;
    }
#else
    Q_UNUSED(fault);
    Q_UNUSED(file);
#endif
}

// What happens after the dialog was confirmed, or the document loaded, and before the write.
void SaveFaultsTest::strikeLate(Fault fault, const QString &command, const QString &target)
{
    const QString parent = QFileInfo(path(target)).path();
    const bool save = command == u"Save1"_s;
    switch (fault) {
    case Fault::ParentIsFile:
        if (save)
            QVERIFY(QDir(parent).removeRecursively() && writeBytes(parent, "not a folder"));
        break;
    case Fault::TargetIsFolder:
        if (save)
            QVERIFY(QFile::remove(path(target)) && QDir().mkpath(path(target)));
        break;
    case Fault::ReadOnlyTarget:
        QVERIFY(QFile::setPermissions(path(target), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        break;
    case Fault::ReadOnlyFolder:
        if (save)
            QVERIFY(QFile::setPermissions(parent, QFile::ReadOwner | QFile::ExeOwner));
        break;
    case Fault::FileVanishes:
        QVERIFY(QFile::remove(path(target)));
        break;
    case Fault::FolderVanishes:
        QVERIFY(QDir(parent).removeRecursively());
        break;
    default:
        break;
    }
}

void SaveFaultsTest::faults()
{
    QFETCH(QString, command);
    QFETCH(Fault, fault);
    QFETCH(QString, target);
    QFETCH(bool, exists);
    QFETCH(Then, then);
    QFETCH(QString, named);
    QFETCH(QString, reason);
    QFETCH(QString, boundTo);
    QFETCH(bool, done);

    if (!isChild() && needsSmallDisk(fault)) {
        // The mount is private to the child and goes with it.
        runRowIn({u"unshare"_s, u"-rm"_s, u"sh"_s, u"-c"_s,
                  u"mount -t tmpfs -o size=%1 veskor-faults \"$%2\" && exec \"$@\""_s.arg(QString::fromLatin1(smallDiskSize),
                                                                                       QString::fromLatin1(folderVariable)),
                  u"sh"_s},
                 folder);
        return;
    }
    if (needsPermissions(fault) && !permissionsBind()) {
        if (isChild())
            QSKIP("Permissions do not bind even with every capability dropped, so read-only files cannot be made here");
        runRowIn({u"setpriv"_s, u"--inh-caps=-all"_s, u"--bounding-set=-all"_s}, QString());
        return;
    }

    prepare(fault, command, target, exists);
    if (QTest::currentTestFailed())
        return;
    const bool save = command == u"Save1"_s;
    if (save) {
        form->LoadFile(path(target));
        QCOMPARE(form->FilePath, path(target));
    }
    if (command != u"Open"_s)
        form->insertAsPaste(pastedText(fault));
    const QString textBefore = text();

    QMap<QString, QByteArray> before;
    const auto strike = [&] {
        strikeLate(fault, command, target);
        before = snapshot(folder);
    };
    QString message;
    ModalScript driver;
    if (save)
        strike();
    else
        driver.onFileDialog([&](QFileDialog *dialog) {
            enterPath(dialog, path(target));
            strike();
        });
    switch (then) {
    case Then::Error:
        driver.onMessageBox(readAndAccept(message));
        break;
    case Then::Refusal:
        driver.onMessageBox(readAndAccept(message)).onFileDialog([](QFileDialog *dialog) { dialog->reject(); });
        break;
    case Then::AskedAgain:
        driver.onFileDialog([](QFileDialog *dialog) { dialog->reject(); });
        break;
    case Then::Nothing:
        break;
    }
    if (command == u"Open"_s) {
        OpenDialog open(form.get());
        // As the frame does it: the chosen path loaded into a new window.
        RUN_ANSWERED(if (const std::optional<QString> chosen = open.chooseFile()) form->LoadFile(*chosen), driver);
    } else {
        RUN_ANSWERED(form->findChild<QAction *>(command)->trigger(), driver);
    }

    if (then == Then::Error || then == Then::Refusal) {
        QVERIFY2(message.contains(u"«%1»"_s.arg(QDir::toNativeSeparators(path(named)))), qPrintable(message));
        QVERIFY2(message.contains(reason), qPrintable(message));
    }
    QCOMPARE(form->FilePath, boundTo.isEmpty() ? TEditForm::UntitledName() : path(boundTo));
    QCOMPARE(form->windowTitle(), boundTo.isEmpty() ? TEditForm::UntitledName() : QFileInfo(boundTo).fileName());

    QMap<QString, QByteArray> expected = before;
    if (command == u"Open"_s) {
        QCOMPARE(text(), done ? QString::fromLatin1(oldBytes).replace(u"\r\n"_s, u"\n"_s) : QString());
        QVERIFY(!form->isModified());
    } else {
        QCOMPARE(text(), textBefore);
        QCOMPARE(form->isModified(), !done);
        if (done)
            expected[boundTo] = save ? typedBytes + oldBytes : typedBytes;
    }
    // The old bytes are back in the file, and the copy they came from is where the message says.
    if (writesInPlace(fault)) {
        const QRegularExpressionMatch copy = QRegularExpression(u"копія захоўваецца ў «([^»]+)»"_s).match(message);
        QVERIFY2(copy.hasMatch(), qPrintable(message));
        expected[QDir(folder).relativeFilePath(QDir::fromNativeSeparators(copy.captured(1)))] = oldBytes;
    }
    QCOMPARE(snapshot(folder), expected);
}


QTEST_MAIN(SaveFaultsTest)
#include "tst_savefaults.moc"
