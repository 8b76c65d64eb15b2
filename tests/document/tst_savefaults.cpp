#include "filedialogs.h"
#include "mdiedit.h"
#include "modalscript.h"
#include "sourceeditor.h"
#include "testhelpers.h"
#include "testsupport.h"
#include "textfile.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDirIterator>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QProcess>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <functional>
#include <utility>

#ifdef Q_OS_UNIX
#include <fcntl.h>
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
// message that names the path and the reason. A disk that fills up and a user
// whom permissions bind need a process of their own: such a row runs this
// program again for itself, in a private mount namespace with a small tmpfs, or
// with every capability dropped.
class SaveFaultsTest : public QObject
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
    // What happens to the window's file between its load and the save.
    enum class Change {
        None,
        InPlaceWithinTimeSteps, // same size, same inode, and the old time put back: only the content tells
        Rewritten,
        ReplacedAlike, // a new file of the same size and time renamed over it
        RemovedAndWrittenAnew,
        CreatedWhereNoneWas, // the window was bound to a name that did not exist
        SavedInAnotherWindow,
        Vanished,
        MadeUnreadable, // nothing else: without reading the content there is no telling
    };
    // What stands between the close question's Yes and the text on disk.
    enum class Obstacle { DialogCancelled, WriteFails, ChangedOnDisk };

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void faults_data();
    void faults();
    void cutFileIsWrittenOnlyAsChosen_data();
    void cutFileIsWrittenOnlyAsChosen();
    void changedOnDisk_data();
    void changedOnDisk();
    void unsavedWindowStaysOpen_data();
    void unsavedWindowStaysOpen();

private:
    QString path(const QString &relative) const { return QDir(folder).filePath(relative); }
    QString text() const { return form->editor()->rawText().replace(QChar::ParagraphSeparator, u'\n'); }
    void prepare(Fault fault, const QString &command, const QString &target, bool exists);
    void prepareSpecial(Fault fault, const QString &file);
    void strikeLate(Fault fault, const QString &command, const QString &target);
    void runRowIn(const QStringList &wrapper, const QString &folderForChild);
    void changeOnDisk(Change change, const QString &file);

    QTemporaryDir settings;
    std::unique_ptr<QTemporaryDir> dir;
    QString folder;
    std::unique_ptr<TEditForm> form;
    std::function<void()> liftLimit; // undoes what a row limited, at its end
    std::unique_ptr<QMdiArea> area; // where a row needs the window in a frame's area, as the program has it
};

Q_DECLARE_METATYPE(SaveFaultsTest::Fault)
Q_DECLARE_METATYPE(SaveFaultsTest::Then)
Q_DECLARE_METATYPE(SaveFaultsTest::Change)
Q_DECLARE_METATYPE(SaveFaultsTest::Obstacle)

namespace {

using Fault = SaveFaultsTest::Fault;
using Then = SaveFaultsTest::Then;

const QByteArray oldBytes("old\r\n");
const QString typedText = u"Мір\n<p>"_s;
const QByteArray typedBytes("\xcc\xb3\xf0\r\n<p>");

// Set in a child run: the row runs here and now, whatever this process may do.
const char childVariable[] = "VESKOR_FAULTS_CHILD";
// Where the child finds its small disk mounted.
const char folderVariable[] = "VESKOR_FAULTS_FOLDER";
// The small disk: three pages, less than a new text of the disk-full rows needs.
const char smallDiskSize[] = "12k";

bool isChild()
{
    return qEnvironmentVariableIsSet(childVariable);
}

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

// Root with its capabilities writes into read-only files: found out by trying.
bool permissionsBind()
{
    QTemporaryDir probe;
    const QString file = probe.filePath(u"probe"_s);
    if (!writeBytes(file, "x") || !QFile::setPermissions(file, QFile::ReadOwner))
        return false;
    QFile attempt(file);
    return !attempt.open(QIODevice::WriteOnly | QIODevice::Append);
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

// Gives the owner back what a row took away, so the folder can go.
void restorePermissions(const QString &folder)
{
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    while (it.hasNext())
        QFile::setPermissions(it.next(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}

void SaveFaultsTest::initTestCase()
{
    QVERIFY(settings.isValid());
    keepQtSettingsIn(settings.path());
}

void SaveFaultsTest::init()
{
    failOnQtWarnings();
    if (isChild() && qEnvironmentVariableIsSet(folderVariable)) {
        folder = qEnvironmentVariable(folderVariable);
    } else {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        folder = dir->path();
    }
    form = std::make_unique<TEditForm>();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->editor()->setFocus();
}

void SaveFaultsTest::cleanup()
{
    if (liftLimit)
        std::exchange(liftLimit, nullptr)();
    form.reset();
    area.reset();
    if (dir) {
        restorePermissions(folder);
        dir.reset();
    }
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (const QWidget *window : windows)
        QVERIFY2(!window->isVisible(), qPrintable(window->windowTitle()));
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
    QTest::newRow("Save as, target a folder") << u"SaveAs1"_s << Fault::TargetIsFolder << u"page"_s << false << Then::Error << u"page.txt"_s << isFolder << u"page.txt"_s << false;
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
    if (fault == Fault::TargetIsFolder && command != u"Save1"_s)
        QVERIFY(QDir().mkpath(path(QFileInfo(target).completeBaseName() + (command == u"SaveAs1"_s ? u".txt"_s : u".dll"_s))));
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

void SaveFaultsTest::runRowIn(const QStringList &wrapper, const QString &folderForChild)
{
    const QString tag = QString::fromUtf8(QTest::currentDataTag());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(childVariable), u"1"_s);
    if (!folderForChild.isEmpty())
        environment.insert(QString::fromLatin1(folderVariable), folderForChild);
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    const QString function = QString::fromLatin1(QTest::currentTestFunction());
    const QStringList arguments = wrapper.mid(1) + QStringList{QCoreApplication::applicationFilePath(), function + u':' + tag};
    child.start(wrapper.constFirst(), arguments);
    if (!child.waitForStarted())
        QSKIP(qPrintable(u"%1 cannot be run: %2"_s.arg(wrapper.constFirst(), child.errorString())));
    QVERIFY(child.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    if (!output.contains(u"Start testing of SaveFaultsTest"_s))
        QSKIP(qPrintable(u"%1 could not set up the row: %2"_s.arg(wrapper.join(u' '), output.trimmed())));
    const QRegularExpression skip(u"^SKIP   : .*$"_s, QRegularExpression::MultilineOption);
    if (const QRegularExpressionMatch skipped = skip.match(output); skipped.hasMatch())
        QSKIP(qPrintable(u"in the child: "_s + skipped.captured()));
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(output));
    QVERIFY2(output.contains(u"PASS   : SaveFaultsTest::%1(%2)"_s.arg(function, tag)), qPrintable(output));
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
        form->PasteText(pastedText(fault));
    const QString textBefore = text();

    QMap<QString, QByteArray> before;
    const auto strike = [&] {
        strikeLate(fault, command, target);
        before = snapshot(folder);
    };
    QString message;
    const auto readMessage = [&message](QMessageBox *box) {
        message = box->text();
        box->accept();
    };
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
        driver.onMessageBox(readMessage);
        break;
    case Then::Refusal:
        driver.onMessageBox(readMessage).onFileDialog([](QFileDialog *dialog) { dialog->reject(); });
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

void SaveFaultsTest::cutFileIsWrittenOnlyAsChosen_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("nulAt");

    QTest::newRow("NUL after a line") << QByteArray("<p>\r\n\0\xe0\0b", 9) << u"<p>\n"_s << 5;
    QTest::newRow("NUL first") << QByteArray("\0<p>", 4) << QString() << 0;
    QTest::newRow("only NULs") << QByteArray(16, '\0') << QString() << 0;
    // As a text saved in UTF-16 begins: its first character's second byte is NUL.
    QTest::newRow("UTF-16 text") << QByteArray("\xff\xfe<\0p\0", 6) << u"яю<"_s << 3;
}

void SaveFaultsTest::cutFileIsWrittenOnlyAsChosen()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QFETCH(int, nulAt);
    const QString file = path(u"page.html"_s);
    QVERIFY(writeBytes(file, bytes));

    QString message;
    ModalScript loading;
    loading.onMessageBox(readAndAccept(message));
    RUN_ANSWERED(form->LoadFile(file), loading);
    QVERIFY2(message.contains(u"«%1»"_s.arg(QDir::toNativeSeparators(file))), qPrintable(message));
    QVERIFY2(message.contains(u"Зрух гэтага байта ад пачатку файла: %1; не паказана байтаў: %2."_s.arg(nulAt).arg(bytes.size() - nulAt)),
             qPrintable(message));
    QCOMPARE(text(), shown);
    QCOMPARE(form->FilePath, TEditForm::UntitledName());
    QCOMPARE(form->windowTitle(), TEditForm::UntitledName());
    QVERIFY(!form->isModified());

    // Save asks where, proposing the file; a cancel leaves the file whole.
    QString proposed;
    ModalScript cancelled;
    cancelled.onFileDialog([&proposed](QFileDialog *dialog) {
        proposed = dialog->selectedFiles().value(0);
        dialog->reject();
    });
    RUN_ANSWERED(form->findChild<QAction *>(u"Save1"_s)->trigger(), cancelled);
    QCOMPARE(proposed, file);
    QCOMPARE(readBytes(file), bytes);
    QCOMPARE(form->windowTitle(), TEditForm::UntitledName());

    // Confirming the proposal is the user's choice to keep only what is shown.
    ModalScript confirmed;
    confirmed.onFileDialog([](QFileDialog *dialog) { QTest::keyClick(dialog->findChild<QLineEdit *>(u"fileNameEdit"_s), Qt::Key_Return); });
    RUN_ANSWERED(form->findChild<QAction *>(u"SaveAs1"_s)->trigger(), confirmed);
    QCOMPARE(readBytes(file), TextFile::encode(shown).bytes);
    QCOMPARE(form->FilePath, file);
    QCOMPARE(form->windowTitle(), u"page.html"_s);
    QVERIFY(!form->isModified());
}

namespace {

using Change = SaveFaultsTest::Change;

// What another program writes: as long as the old bytes, for the changes that keep the size.
const QByteArray theirBytes("new\r\n");
const QByteArray rewrittenBytes("rewritten by another program\r\n");
const QString replaceButton = u"Замяніць"_s;
const QString keepButton = u"Не замяняць"_s;

struct stat statusOf(const QString &path)
{
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        status.st_ino = 0;
    return status;
}

bool setModificationTime(const QString &path, const struct timespec &time)
{
    const struct timespec times[2] = {{0, UTIME_OMIT}, time};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

bool sameTime(const struct stat &a, const struct stat &b)
{
    return a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

QByteArray bytesAfter(Change change)
{
    switch (change) {
    case Change::None:
    case Change::MadeUnreadable:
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
void SaveFaultsTest::changeOnDisk(Change change, const QString &file)
{
    const struct stat before = statusOf(file);
    switch (change) {
    case Change::None:
        break;
    case Change::InPlaceWithinTimeSteps: {
        QFile other(file);
        QVERIFY(other.open(QIODevice::ReadWrite) && other.write(theirBytes) == theirBytes.size());
        other.close();
        QVERIFY(setModificationTime(file, before.st_mtim));
        const struct stat after = statusOf(file);
        QVERIFY(after.st_ino == before.st_ino && after.st_size == before.st_size && sameTime(after, before));
        break;
    }
    case Change::Rewritten:
        QVERIFY(writeBytes(file, rewrittenBytes));
        break;
    case Change::ReplacedAlike: {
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
        TEditForm other;
        other.LoadFile(file);
        other.PasteText(u"B"_s);
        ModalScript nothingAsked;
        RUN_ANSWERED(other.findChild<QAction *>(u"Save1"_s)->trigger(), nothingAsked);
        QVERIFY(!other.isModified());
        break;
    }
    case Change::Vanished:
        QVERIFY(QFile::remove(file));
        break;
    case Change::MadeUnreadable:
        QVERIFY(QFile::setPermissions(file, QFile::WriteOwner));
        return;
    }
    QCOMPARE(readBytes(file), bytesAfter(change));
}

void SaveFaultsTest::changedOnDisk_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<Change>("change");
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
    QTest::newRow("Save, replaced by a file of the same size and time, kept") << save << Change::ReplacedAlike << false << QString() << u"Enter"_s << 1;
    QTest::newRow("Save, removed and written anew, kept") << save << Change::RemovedAndWrittenAnew << true << QString() << u"Esc"_s << 1;
    QTest::newRow("Save, created where none was, kept") << save << Change::CreatedWhereNoneWas << true << QString() << u"Enter"_s << 1;
    QTest::newRow("Save, created where none was, replaced") << save << Change::CreatedWhereNoneWas << true << QString() << replaceButton << 1;
    QTest::newRow("Save, saved in another window, kept") << save << Change::SavedInAnotherWindow << true << QString() << u"Enter"_s << 1;
    QTest::newRow("Save, saved in another window, replaced") << save << Change::SavedInAnotherWindow << true << QString() << replaceButton << 1;
    QTest::newRow("Save, vanished, written again unasked") << save << Change::Vanished << false << QString() << QString() << 1;
    QTest::newRow("Save, made unreadable within the time steps, kept") << save << Change::MadeUnreadable << true << QString() << u"Enter"_s << 1;
    QTest::newRow("Save, made unreadable later, written unasked") << save << Change::MadeUnreadable << false << QString() << QString() << 1;
    QTest::newRow("Save as, own file rewritten, kept") << u"SaveAs1"_s << Change::Rewritten << false << QString() << u"Esc"_s << 1;
    QTest::newRow("Save as, own file under another name, kept") << u"SaveAs1"_s << Change::Rewritten << false << u"link.html"_s << u"Enter"_s << 1;
    QTest::newRow("Save as, another existing file, replaced unasked") << u"SaveAs1"_s << Change::Rewritten << false << u"other.html"_s << QString() << 1;
    QTest::newRow("Save code, own file rewritten, replaced") << u"SaveCode1"_s << Change::Rewritten << false << QString() << replaceButton << 1;
}

void SaveFaultsTest::changedOnDisk()
{
    QFETCH(QString, command);
    QFETCH(Change, change);
    QFETCH(bool, fresh);
    QFETCH(QString, typed);
    QFETCH(QString, answer);
    QFETCH(int, repeats);

    if (change == Change::MadeUnreadable && !permissionsBind()) {
        if (isChild())
            QSKIP("Permissions do not bind even with every capability dropped, so unreadable files cannot be made here");
        runRowIn({u"setpriv"_s, u"--inh-caps=-all"_s, u"--bounding-set=-all"_s}, QString());
        return;
    }
    const QString file = path(u"page.html"_s);
    ModalScript loading;
    if (change == Change::CreatedWhereNoneWas) {
        loading.onMessageBox([](QMessageBox *box) { box->accept(); }); // not there yet: a new file
    } else {
        QVERIFY(writeBytes(file, oldBytes));
        if (!fresh)
            QVERIFY(setModificationTime(file, {::time(nullptr) - 3600, 0}));
    }
    if (typed == u"other.html"_s)
        QVERIFY(writeBytes(path(typed), oldBytes));
    if (typed == u"link.html"_s)
        QVERIFY(::link(QFile::encodeName(file).constData(), QFile::encodeName(path(typed)).constData()) == 0);
    RUN_ANSWERED(form->LoadFile(file), loading);
    form->PasteText(typedText.repeated(repeats));
    const QString windowText = text();
    changeOnDisk(change, file);
    if (QTest::currentTestFailed())
        return;

    QString message;
    QStringList buttons;
    QString defaultButton;
    ModalScript driver;
    if (command != u"Save1"_s) {
        driver.onFileDialog([&](QFileDialog *dialog) {
            if (typed.isEmpty())
                acceptProposal(dialog);
            else
                enterPath(dialog, path(typed));
        });
    }
    if (!answer.isEmpty()) {
        driver.onMessageBox([&](QMessageBox *box) {
            message = box->text();
            for (const QAbstractButton *button : box->buttons())
                buttons << button->text();
            defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
            answerBox(box, answer);
        });
    }
    RUN_ANSWERED(form->findChild<QAction *>(command)->trigger(), driver);
    if (change == Change::MadeUnreadable)
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));

    const QString target = typed.isEmpty() ? file : path(typed);
    const bool replaced = answer.isEmpty() || answer == replaceButton;
    if (!answer.isEmpty()) {
        QVERIFY2(message.startsWith(u"Файл «%1» змяніўся на дыску"_s.arg(QDir::toNativeSeparators(target))), qPrintable(message));
        buttons.sort();
        QCOMPARE(buttons, (QStringList{replaceButton, keepButton}));
        QCOMPARE(defaultButton, keepButton);
    }
    QCOMPARE(form->FilePath, target);
    QCOMPARE(form->windowTitle(), QFileInfo(target).fileName());
    QCOMPARE(text(), windowText);
    QCOMPARE(form->isModified(), !replaced);
    const QByteArray windowBytes = TextFile::encode(windowText).bytes;
    const QByteArray theirs = typed == u"other.html"_s ? oldBytes : bytesAfter(change);
    QCOMPARE(readBytes(target), replaced ? windowBytes : theirs);
    if (target != file)
        QCOMPARE(readBytes(file), bytesAfter(change));
    if (!replaced)
        return;

    // What was written is the window's file now: the next save asks nothing.
    form->PasteText(u"x"_s);
    ModalScript nothingAsked;
    RUN_ANSWERED(form->findChild<QAction *>(u"Save1"_s)->trigger(), nothingAsked);
    QVERIFY(!form->isModified());
    QCOMPARE(readBytes(target), TextFile::encode(text()).bytes);
}

namespace {

using Obstacle = SaveFaultsTest::Obstacle;

// A click on the close button of a sub-window's title bar, found where the style draws it.
void clickCloseBox(QMdiSubWindow *subWindow)
{
    QStyle *style = subWindow->style();
    QStyleOptionTitleBar option;
    option.initFrom(subWindow);
    option.subControls = QStyle::SC_All;
    option.titleBarFlags = subWindow->windowFlags();
    option.titleBarState = int(subWindow->windowState());
    option.text = subWindow->windowTitle();
    const int border = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, subWindow);
    const int height = style->pixelMetric(QStyle::PM_TitleBarHeight, &option, subWindow);
    option.rect = QRect(border, border, subWindow->width() - 2 * border, height);
    const QPoint box = style->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarCloseButton, subWindow).center();
    // The button reacts to the pointer coming over it, so the pointer comes from elsewhere.
    QTest::mouseMove(subWindow, subWindow->rect().center());
    QTest::mouseMove(subWindow, box);
    QTest::mouseClick(subWindow, Qt::LeftButton, {}, box);
}

}

void SaveFaultsTest::unsavedWindowStaysOpen_data()
{
    QTest::addColumn<bool>("closeBox"); // or the Close command, F2
    QTest::addColumn<QString>("bound"); // the window's file; empty: untitled, so Yes opens the save dialog
    QTest::addColumn<Obstacle>("obstacle");
    QTest::addColumn<QString>("answer"); // to the question about the changed file
    QTest::addColumn<bool>("closes");

    QTest::newRow("F2, untitled, Так, dialog cancelled") << false << QString() << Obstacle::DialogCancelled << QString() << false;
    QTest::newRow("close box, untitled, Так, dialog cancelled") << true << QString() << Obstacle::DialogCancelled << QString() << false;
    QTest::newRow("F2, Так, write fails") << false << u"sub/page.html"_s << Obstacle::WriteFails << QString() << false;
    QTest::newRow("close box, Так, write fails") << true << u"sub/page.html"_s << Obstacle::WriteFails << QString() << false;
    QTest::newRow("F2, Так, changed on disk, kept") << false << u"page.html"_s << Obstacle::ChangedOnDisk << u"Esc"_s << false;
    QTest::newRow("close box, Так, changed on disk, kept") << true << u"page.html"_s << Obstacle::ChangedOnDisk << keepButton << false;
    QTest::newRow("F2, Так, changed on disk, replaced") << false << u"page.html"_s << Obstacle::ChangedOnDisk << replaceButton << true;
}

void SaveFaultsTest::unsavedWindowStaysOpen()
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
    form->PasteText(typedText);
    const QString windowText = text();
    const QString filePath = form->FilePath;
    const QString caption = form->windowTitle();
    if (obstacle == Obstacle::WriteFails)
        QVERIFY(QDir(QFileInfo(path(bound)).path()).removeRecursively());
    if (obstacle == Obstacle::ChangedOnDisk)
        QVERIFY(writeBytes(path(bound), rewrittenBytes));

    area = std::make_unique<QMdiArea>();
    QMdiSubWindow *subWindow = area->addSubWindow(form.get());
    area->resize(640, 480);
    area->show();
    QVERIFY(QTest::qWaitForWindowExposed(area.get()));

    QStringList messages;
    ModalScript driver;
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

    QCOMPARE(messages.value(0), u"Захаваць змены для файла ''%1''"_s.arg(filePath));
    const QString named = u"«%1»"_s.arg(QDir::toNativeSeparators(filePath));
    if (obstacle == Obstacle::WriteFails)
        QVERIFY2(messages.value(1).contains(named) && messages.value(1).contains(u"няма"_s), qPrintable(messages.value(1)));
    if (obstacle == Obstacle::ChangedOnDisk)
        QVERIFY2(messages.value(1).startsWith(u"Файл %1 змяніўся на дыску"_s.arg(named)), qPrintable(messages.value(1)));
    QCOMPARE(messages.size(), obstacle == Obstacle::DialogCancelled ? 1 : 2);

    QCOMPARE(subWindow->isVisible(), !closes);
    QCOMPARE(form->FilePath, filePath);
    QCOMPARE(form->windowTitle(), caption);
    QCOMPARE(text(), windowText);
    QCOMPARE(form->isModified(), !closes);
    switch (obstacle) {
    case Obstacle::DialogCancelled:
        QCOMPARE(folderEntries(folder), QStringList());
        break;
    case Obstacle::WriteFails:
        QVERIFY(!QFileInfo::exists(QFileInfo(path(bound)).path()));
        break;
    case Obstacle::ChangedOnDisk:
        QCOMPARE(readBytes(path(bound)), closes ? TextFile::encode(windowText).bytes : rewrittenBytes);
        break;
    }
}

QTEST_MAIN(SaveFaultsTest)
#include "tst_savefaults.moc"
