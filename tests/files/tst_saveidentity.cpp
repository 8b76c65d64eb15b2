/*
 * Runs real saves as a chosen user and compares inode, owner, group, mode, ACL, attributes and
 * folder listing with what they were before. initTestCase makes a scratch folder and notes a
 * reason to skip when the process is not root or the file system lacks a feature; the tests look
 * at that reason first. Each case builds its files in a numbered folder of its own, takes its
 * snapshots when the set-up is complete, and then starts the helper. Two tests disturb a save
 * midway, one by killing it and one by swapping its temporary file for a link.
 */
#include "filehelpers.h"
#include "testsupport.h"

#include <QProcess>
#include <QtTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

// What a save keeps besides the bytes: the links, owner, group, mode, ACL and
// extended attributes of the file, saved by its owner, by root or by another
// user. The files live on the build folder's own file system; each save runs
// the writer in a helper process as the saving user, with every capability
// dropped for anyone but root.
class SaveIdentityTest : public QObject
{
    Q_OBJECT

public:
    enum class Kind { Regular, Missing, Device, Fifo, Socket };
    // The folder the file is in: its owner's own (0755), a shared group's (2775 root:team),
    // a sticky one like /tmp (1777), its owner's own with a default ACL, or root's (0755).
    enum class Folder { OwnersOwn, SharedGroup, Sticky, DefaultAcl, RootsOwn };
    enum class Link { None, HardLink, SymLink, SymLinkToHardLink };
    // The outcome a row expects. Replaced means a new inode under the old name, InPlace the same
    // inode with new bytes, Created a file that was not there before, and Refused a failed save
    // that leaves everything as it was.
    enum class Path { Replaced, InPlace, Created, Refused };

private slots:
    void initTestCase();
    void identity_data();
    void identity();
    void killedMidSave_data();
    void killedMidSave();
    void swappedTemporary_data();
    void swappedTemporary();

private:
    // Empty when the tests can run. It is filled once in initTestCase, and each test turns it into
    // a skip of its own rows.
    QString skipReason;
    // Made in initTestCase rather than with the object, because its place depends on the
    // application's folder and it is not wanted without root. The folder goes away with the test
    // object.
    std::unique_ptr<QTemporaryDir> scratch;
    // Numbers the folders of all three tests, so no row meets files left by another.
    int rows = 0;
};

Q_DECLARE_METATYPE(SaveIdentityTest::Kind)
Q_DECLARE_METATYPE(SaveIdentityTest::Folder)
Q_DECLARE_METATYPE(SaveIdentityTest::Link)
Q_DECLARE_METATYPE(SaveIdentityTest::Path)

namespace {

using Kind = SaveIdentityTest::Kind;
using Folder = SaveIdentityTest::Folder;
using Link = SaveIdentityTest::Link;
using Path = SaveIdentityTest::Path;

struct User
{
    uid_t uid;
    gid_t gid;
};

// Numeric ids with no entry in the user database: nobody on the machine is them.
constexpr gid_t team = 46100;
// Names used in the tables must be keys in these maps: value() gives 0 for any other name, and 0
// is root.
const QMap<QString, User> users{{u"root"_s, {0, 0}}, {u"alice"_s, {46001, 46001}}, {u"bob"_s, {46002, 46002}}};
const QMap<QString, gid_t> groups{{u"root"_s, 0}, {u"alice"_s, 46001}, {u"bob"_s, 46002}, {u"team"_s, team}};

// Longer than the new bytes, so that a file written in place must also be cut short.
const QByteArray oldBytes = QByteArray("<p>\xf0\xe0\xed\xe5\xe9\xf8\xfb \xf2\xfd\xea\xf1\xf2</p>\r\n").repeated(40);
// Windows-1251 bytes that are not valid UTF-8, so a detour through a UTF-8 text anywhere on the
// way would change them.
const QByteArray newBytes("<p>\xcd\xee\xe2\xfb \xf2\xfd\xea\xf1\xf2</p>\r\n");

// An exit code of -1 means that the program could not be started or crashed, so it cannot be
// mistaken for an ordinary failure.
struct Ran
{
    int exitCode = -1;
    QString output;
};

Ran run(const QString &program, const QStringList &arguments, const QByteArray &input = {},
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    // Error messages land in the same output as the results. The skip reasons quote them, and a
    // successful save must leave that output empty.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted())
        return {-1, u"%1 cannot be run: %2"_s.arg(program, process.errorString())};
    process.write(input);
    // A program that reads its input to the end, as the save helper does, goes on only when it
    // sees the end of the input. Without this the wait below would run into its limit.
    process.closeWriteChannel();
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, QString::fromUtf8(process.readAll())};
}

// How a user starts a program: as root with its capabilities, as anyone else with none of them.
QStringList asUser(const QString &name, const QStringList &command)
{
    if (name == u"root"_s)
        return command;
    const User user = users.value(name);
    // The supplementary groups are replaced by team alone, so root's own groups are gone and both
    // alice and bob are members of team. Emptying the bounding and inheritable sets keeps the
    // saver from getting past permission checks with a capability. The two dashes end setpriv's
    // own options.
    return QStringList{u"setpriv"_s, u"--reuid=%1"_s.arg(user.uid), u"--regid=%1"_s.arg(user.gid),
                       u"--groups=%1"_s.arg(team), u"--inh-caps=-all"_s, u"--bounding-set=-all"_s, u"--"_s}
        + command;
}

// Root's environment would be passed on to the other user. Home and cache are pointed at a folder
// of the row instead, where left-over copies can be looked for.
Ran runAs(const QString &name, const QStringList &command, const QByteArray &input, const QString &cache)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_CACHE_HOME"_s, cache);
    environment.insert(u"HOME"_s, cache);
    const QStringList line = asUser(name, command);
    return run(line.constFirst(), line.mid(1), input, environment);
}

// The ACL in getfacl's words, the file's name left out.
QString aclOf(const QString &path)
{
    // Numeric ids are needed because alice and bob have no names in the user database. Without the
    // header the results for two different files can be compared as they are.
    return run(u"getfacl"_s, {u"-n"_s, u"--omit-header"_s, u"--absolute-names"_s, path}).output;
}

// Every extended attribute, ACLs and security ones included, with its value.
QString attributesOf(const QString &path)
{
    // The pattern "-" asks for attributes of every namespace, where getfattr would otherwise list
    // those under user. alone. Hex keeps binary values on one line each.
    const QStringList lines = run(u"getfattr"_s, {u"-d"_s, u"-m"_s, u"-"_s, u"-e"_s, u"hex"_s, u"--absolute-names"_s, path})
                                  .output.split(u'\n', Qt::SkipEmptyParts);
    QStringList values;
    for (const QString &line : lines)
        if (!line.startsWith(u'#'))
            values << line;
    return values.join(u'\n');
}

bool makeSocket(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // The name must be shorter than the field, so that at least one of the zeros from the
    // initialisation remains as its end.
    if (fd < 0 || size_t(name.size()) >= sizeof address.sun_path)
        return false;
    std::copy(name.begin(), name.end(), address.sun_path);
    // bind is what creates the socket in the file system, and the entry stays there after the
    // descriptor is closed.
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

bool own(const QString &path, const QString &owner, const QString &group, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    // chown clears setuid and setgid, so the mode comes after it.
    return ::chown(name.constData(), users.value(owner).uid, groups.value(group)) == 0 && ::chmod(name.constData(), mode) == 0;
}

// Follows symbolic links, so for a link it describes the target. Where a link must not have taken
// a file's place, the tests ask isSymLink as well.
struct stat statusOf(const QString &path)
{
    struct stat status {};
    ::stat(QFile::encodeName(path).constData(), &status);
    return status;
}

// Files anywhere under a folder: a left-over copy of the old bytes shows here.
QStringList filesUnder(const QString &folder)
{
    QStringList files;
    // The System filter brings in entries that are not regular files, and Hidden those with a
    // leading dot, so a copy under an unusual name is listed too.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

}

void SaveIdentityTest::initTestCase()
{
    if (::geteuid() != 0) {
        skipReason = u"making files of other users needs root"_s;
        return;
    }
    // The build folder's own file system, which the other users can reach.
    scratch = std::make_unique<QTemporaryDir>(QDir(QCoreApplication::applicationDirPath()).filePath(u"saveidentity-XXXXXX"_s));
    QVERIFY(scratch->isValid());
    // QTemporaryDir makes its folder for the owner alone, which here is root. With 0755 alice and
    // bob can pass through to the folders below.
    QVERIFY(QFile::setPermissions(scratch->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                       | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    const QString probe = scratch->filePath(u"probe"_s);
    QVERIFY(writeBytes(probe, "probe"));
    // Each feature the tests need is tried on a throwaway file: an ACL entry, a user attribute,
    // and bob reading the file through setpriv. The chain stops at the first that fails and keeps
    // its message. A tool that is not installed ends here too, as run gives -1 for it.
    if (const Ran acl = run(u"setfacl"_s, {u"-m"_s, u"u:46001:rw"_s, probe}); acl.exitCode != 0)
        skipReason = u"the build folder's file system takes no ACL: "_s + acl.output.trimmed();
    else if (const Ran attribute = run(u"setfattr"_s, {u"-n"_s, u"user.probe"_s, u"-v"_s, u"1"_s, probe}); attribute.exitCode != 0)
        skipReason = u"the build folder's file system takes no user attributes: "_s + attribute.output.trimmed();
    else if (const Ran reach = runAs(u"bob"_s, {u"cat"_s, probe}, {}, scratch->path()); reach.exitCode != 0)
        skipReason = u"another user cannot reach the build folder: "_s + reach.output.trimmed();
    QFile::remove(probe);
}

// Each row describes a file, its folder, who saves it and the path the writer must take. The path
// follows from one question: can the saver make a new file in the folder and give it everything
// the old one had? If not, the old file has to be written in place.
void SaveIdentityTest::identity_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("acl"); // setfacl -m, or for a default ACL of the folder setfacl -d -m
    QTest::addColumn<bool>("attribute"); // user.origin
    QTest::addColumn<Folder>("folder");
    QTest::addColumn<Link>("link");
    QTest::addColumn<QString>("saver");
    QTest::addColumn<Path>("path");

    const QString page = u"page.html"_s;
    const QString alicesEntry = u"u:46001:rw,g::r"_s;
    const QString bobsEntry = u"u:46002:rw"_s;

    // A rename would give page.html a new inode and leave the second name with the old bytes, so
    // the shared inode itself must be written.
    QTest::newRow("a second hard link, saved by the owner")
        << page << Kind::Regular << u"alice"_s << u"alice"_s << 0644 << QString() << false << Folder::OwnersOwn << Link::HardLink << u"alice"_s << Path::InPlace;
    // setfacl widens the mask to rw- for alice's entry, and stat shows the mask in place of the
    // group bits: the file appears as 0660, while its group still has r--. A save that copied the
    // mode alone would give the group more than it had.
    QTest::newRow("an ACL entry user:alice:rw and group r--, saved by the owner")
        << page << Kind::Regular << u"bob"_s << u"bob"_s << 0640 << alicesEntry << false << Folder::OwnersOwn << Link::None << u"bob"_s << Path::Replaced;
    QTest::newRow("an extended attribute user.origin, saved by the owner")
        << page << Kind::Regular << u"alice"_s << u"alice"_s << 0644 << QString() << true << Folder::OwnersOwn << Link::None << u"alice"_s << Path::Replaced;
    // Linux drops setuid when an ordinary user writes to the file or when its owner changes, so
    // the bit survives a save only if the mode is set after both.
    QTest::newRow("mode 4755, saved by the owner")
        << page << Kind::Regular << u"alice"_s << u"alice"_s << 04755 << QString() << false << Folder::OwnersOwn << Link::None << u"alice"_s << Path::Replaced;
    // alice may give her new file to team because asUser makes her a member of it; the setgid bit
    // then has to be set after the group.
    QTest::newRow("mode 2775, saved by the owner")
        << page << Kind::Regular << u"alice"_s << u"team"_s << 02775 << QString() << false << Folder::OwnersOwn << Link::None << u"alice"_s << Path::Replaced;
    // Nobody has write permission on the file, but replacing it needs permission on the folder,
    // not on the file.
    QTest::newRow("mode 0444, saved by root")
        << page << Kind::Regular << u"root"_s << u"root"_s << 0444 << QString() << false << Folder::OwnersOwn << Link::None << u"root"_s << Path::Replaced;
    // bob can make files in this folder, but they would belong to him and he cannot give them to
    // alice. The group's write permission lets him write her file instead.
    QTest::newRow("alice's alice:team 0664 in a shared group folder, saved by bob")
        << page << Kind::Regular << u"alice"_s << u"team"_s << 0664 << QString() << false << Folder::SharedGroup << Link::None << u"bob"_s << Path::InPlace;
    // The folder is alice's with 0755, so bob cannot make a file beside the page. His ACL entry is
    // what lets him write it.
    QTest::newRow("alice's 0640 shared with user:bob:rw, saved by bob")
        << page << Kind::Regular << u"alice"_s << u"alice"_s << 0640 << bobsEntry << true << Folder::OwnersOwn << Link::None << u"bob"_s << Path::InPlace;
    // Owning the file does not help bob to add one to root's folder.
    QTest::newRow("bob's own file in root's folder, saved by bob")
        << page << Kind::Regular << u"bob"_s << u"bob"_s << 0644 << QString() << true << Folder::RootsOwn << Link::None << u"bob"_s << Path::InPlace;
    // In a sticky folder an entry may be renamed over or removed by the owner of the file, the
    // owner of the folder or root. bob is none of them, though anyone may write the file.
    QTest::newRow("another user's writable file in a sticky folder, saved by bob")
        << page << Kind::Regular << u"alice"_s << u"alice"_s << 0666 << QString() << false << Folder::Sticky << Link::None << u"bob"_s << Path::InPlace;
    QTest::newRow("alice's file with an ACL and an attribute, saved by root")
        << page << Kind::Regular << u"alice"_s << u"team"_s << 0640 << bobsEntry << true << Folder::SharedGroup << Link::None << u"root"_s << Path::Replaced;
    // 243 letters and ".html" make 248 bytes, which leaves 7 up to the usual limit of 255 for a
    // name.
    QTest::newRow("a name of 248 bytes, room for the temporary name")
        << u"a"_s.repeated(243) + u".html"_s << Kind::Regular << u"alice"_s << u"alice"_s << 0644 << QString() << true << Folder::OwnersOwn << Link::None << u"alice"_s << Path::Replaced;
    // The letter б takes two bytes in UTF-8, so 125 of them and ".html" make 255. Not one more
    // byte fits, so no longer name can be made beside it.
    QTest::newRow("a name of 255 bytes, no room for the temporary name")
        << u"б"_s.repeated(125) + u".html"_s << Kind::Regular << u"alice"_s << u"alice"_s << 0644 << QString() << true << Folder::OwnersOwn << Link::None << u"alice"_s << Path::InPlace;
    QTest::newRow("a new file of 255 bytes' name")
        << u"б"_s.repeated(125) + u".html"_s << Kind::Missing << u"alice"_s << u"alice"_s << 0 << QString() << false << Folder::OwnersOwn << Link::None << u"alice"_s << Path::Created;
    // The ACL goes to the folder here, not to the file. The new file must inherit it as any other
    // file made there would.
    QTest::newRow("a new file in a folder with a default ACL")
        << page << Kind::Missing << u"alice"_s << u"alice"_s << 0 << bobsEntry << false << Folder::DefaultAcl << Link::None << u"alice"_s << Path::Created;
    QTest::newRow("a symbolic link to a file with an attribute")
        << page << Kind::Regular << u"alice"_s << u"alice"_s << 0640 << alicesEntry << true << Folder::OwnersOwn << Link::SymLink << u"alice"_s << Path::Replaced;
    // Both reasons meet: the writer has to follow the symbolic link first and then count the hard
    // links of the file it points to.
    QTest::newRow("a symbolic link to a file with a second hard link")
        << page << Kind::Regular << u"alice"_s << u"alice"_s << 0644 << QString() << false << Folder::OwnersOwn << Link::SymLinkToHardLink << u"alice"_s << Path::InPlace;
    // A rename would put a regular file where the device was. The three special files must be
    // refused before anything is written.
    QTest::newRow("a character device, saved by root")
        << u"null"_s << Kind::Device << u"root"_s << u"root"_s << 0666 << QString() << false << Folder::OwnersOwn << Link::None << u"root"_s << Path::Refused;
    // Opening a FIFO for writing waits until somebody reads from it, so a save that tried would
    // hang instead of failing.
    QTest::newRow("a FIFO")
        << u"pipe"_s << Kind::Fifo << u"alice"_s << u"alice"_s << 0666 << QString() << false << Folder::OwnersOwn << Link::None << u"alice"_s << Path::Refused;
    QTest::newRow("a socket")
        << u"socket"_s << Kind::Socket << u"alice"_s << u"alice"_s << 0666 << QString() << false << Folder::OwnersOwn << Link::None << u"alice"_s << Path::Refused;
}

// Builds the row's file as root, takes the snapshots, saves as the row's user and compares. The
// order of the set-up counts: owner and mode, then ACL and attribute, then links, then snapshots,
// so that the comparison starts from the state the helper finds.
void SaveIdentityTest::identity()
{
    if (!skipReason.isEmpty())
        QSKIP(qPrintable(skipReason));
    QFETCH(QString, name);
    QFETCH(Kind, kind);
    QFETCH(QString, owner);
    QFETCH(QString, group);
    QFETCH(int, mode);
    QFETCH(QString, acl);
    QFETCH(bool, attribute);
    QFETCH(Folder, folder);
    QFETCH(Link, link);
    QFETCH(QString, saver);
    QFETCH(Path, path);

    const QString base = scratch->filePath(QString::number(++rows));
    const QString dir = base + u"/folder"_s;
    const QString cache = base + u"/cache"_s;
    QVERIFY(QDir().mkpath(dir) && QDir().mkpath(cache));
    QVERIFY(own(base, u"root"_s, u"root"_s, 0755) && own(cache, saver, saver, 0700));
    switch (folder) {
    case Folder::OwnersOwn: QVERIFY(own(dir, owner, owner, 0755)); break;
    case Folder::SharedGroup: QVERIFY(own(dir, u"root"_s, u"team"_s, 02775)); break;
    case Folder::Sticky: QVERIFY(own(dir, u"root"_s, u"root"_s, 01777)); break;
    case Folder::RootsOwn: QVERIFY(own(dir, u"root"_s, u"root"_s, 0755)); break;
    case Folder::DefaultAcl:
        QVERIFY(own(dir, owner, owner, 0755));
        QCOMPARE(run(u"setfacl"_s, {u"-d"_s, u"-m"_s, acl, dir}).exitCode, 0);
        break;
    }

    const QString file = QDir(dir).filePath(name);
    const QByteArray fileName = QFile::encodeName(file);
    switch (kind) {
    case Kind::Regular: QVERIFY(writeBytes(file, oldBytes)); break;
    case Kind::Missing: break;
    case Kind::Device:
        // Making a device can be denied even to root, for instance in a container. That skips this
        // row and not the whole test.
        if (::mknod(fileName.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            QSKIP("a device cannot be made here");
        break;
    case Kind::Fifo: QCOMPARE(::mkfifo(fileName.constData(), 0666), 0); break;
    case Kind::Socket: QVERIFY(makeSocket(file)); break;
    }
    if (kind != Kind::Missing) {
        // This comes before setfacl because chmod on a file with an ACL changes its mask instead
        // of the group's own entry. It also puts right whatever the umask took from the mode.
        QVERIFY(own(file, owner, group, mode_t(mode)));
        if (!acl.isEmpty())
            QCOMPARE(run(u"setfacl"_s, {u"-m"_s, acl, file}).exitCode, 0);
        if (attribute)
            QCOMPARE(run(u"setfattr"_s, {u"-n"_s, u"user.origin"_s, u"-v"_s, u"https://example.by/"_s, file}).exitCode, 0);
    }
    const QString other = QDir(dir).filePath(u"other.html"_s);
    if (link == Link::HardLink || link == Link::SymLinkToHardLink)
        QCOMPARE(::link(fileName.constData(), QFile::encodeName(other).constData()), 0);
    // The link is in the folder above, so it does not appear in the listings of the page's own
    // folder.
    const QString symlink = base + u"/link.html"_s;
    const bool throughLink = link == Link::SymLink || link == Link::SymLinkToHardLink;
    if (throughLink)
        QVERIFY(QFile::link(file, symlink));
    // What a new file gets from the folder and the umask when anything else makes it.
    const QString reference = base + u"/reference"_s;
    if (kind == Kind::Missing) {
        // touch makes a file in the same folder as the same user. The rename then takes it out of
        // the listing without changing its owner, mode or ACL, as the inode stays the same.
        QCOMPARE(runAs(saver, {u"touch"_s, QDir(dir).filePath(u"reference"_s)}, {}, cache).exitCode, 0);
        QVERIFY(QFile::rename(QDir(dir).filePath(u"reference"_s), reference));
    }

    const struct stat before = statusOf(file);
    const QString aclBefore = kind == Kind::Missing ? aclOf(reference) : aclOf(file);
    const QString attributesBefore = attributesOf(file);
    if (!acl.isEmpty() && folder != Folder::DefaultAcl)
        QVERIFY2(aclBefore.contains(u"user:"_s), qPrintable(aclBefore));
    // If the attribute had not been set, the comparison after the save would find two empty lists
    // equal and pass.
    if (attribute)
        QVERIFY2(attributesBefore.contains(u"user.origin"_s), qPrintable(attributesBefore));
    const QStringList entriesBefore = folderEntries(dir);

    const Ran saved = runAs(saver, {QStringLiteral(VESKOR_SAVE_HELPER), throughLink ? symlink : file}, newBytes, cache);

    const struct stat after = statusOf(file);
    if (path == Path::Refused) {
        QCOMPARE(saved.exitCode, 1);
        // The message must name the file itself and say that it is not a regular one.
        QVERIFY2(saved.output.contains(u"«%1»"_s.arg(file)) && saved.output.contains(u"а не звычайны файл"_s), qPrintable(saved.output));
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(folderEntries(dir), entriesBefore);
        return;
    }
    QVERIFY2(saved.exitCode == 0 && saved.output.isEmpty(), qPrintable(saved.output));
    QCOMPARE(readBytes(file), newBytes);
    if (link == Link::HardLink || link == Link::SymLinkToHardLink)
        QCOMPARE(readBytes(other), newBytes);
    if (throughLink) {
        QVERIFY(QFileInfo(symlink).isSymLink());
        QCOMPARE(QFileInfo(symlink).symLinkTarget(), file);
    }
    // The writer may have kept a copy of the old bytes in the saver's cache during the save; after
    // a success none may remain.
    QVERIFY2(filesUnder(cache).isEmpty(), qPrintable(filesUnder(cache).join(u' ')));

    if (path == Path::Created) {
        const struct stat made = statusOf(reference);
        QCOMPARE(after.st_uid, made.st_uid);
        QCOMPARE(after.st_gid, made.st_gid);
        QCOMPARE(after.st_mode, made.st_mode);
        QCOMPARE(aclOf(file), aclBefore);
        // Rows that create a file start with an empty folder, so the expected list is just the new
        // name and the order does not matter.
        QCOMPARE(folderEntries(dir), QStringList(entriesBefore) << name);
        return;
    }
    // This one comparison tells the two ways of saving apart. A file made while the old one still
    // exists cannot have its inode number, so equal numbers mean that the file was written in
    // place.
    QCOMPARE(after.st_ino == before.st_ino, path == Path::InPlace);
    QCOMPARE(after.st_nlink, before.st_nlink);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    // Compared as octal strings so that a failure prints the modes in their familiar form.
    QCOMPARE(QString::number(after.st_mode, 8), QString::number(before.st_mode, 8));
    QCOMPARE(aclOf(file), aclBefore);
    QCOMPARE(attributesOf(file), attributesBefore);
    // No temporary file and no copy may be left beside the page.
    QCOMPARE(folderEntries(dir), entriesBefore);
}

void SaveIdentityTest::killedMidSave_data()
{
    QTest::addColumn<bool>("hardLink");
    QTest::newRow("replace") << false;
    QTest::newRow("in place") << true;
}

// Killed at any moment, a save leaves the old bytes or the new ones whole in the
// file, or, written in place, the old ones whole in the copy beside it.
void SaveIdentityTest::killedMidSave()
{
    if (!skipReason.isEmpty())
        QSKIP(qPrintable(skipReason));
    QFETCH(bool, hardLink);
    // 12 bytes repeated about three million times make 36 MiB, and the new text at 13 bytes a line
    // makes 39. The size gives the save enough to do for the kill to land in the middle, and the
    // lines differ in length, so a mixture matches neither text.
    const QByteArray before = QByteArray("<p>old</p>\r\n").repeated(3 * 1024 * 1024);
    const QByteArray after = QByteArray("<p>new!</p>\r\n").repeated(3 * 1024 * 1024);
    QMap<QString, int> outcomes;
    for (int delay : {0, 1, 2, 4, 8, 16, 32, 64, 128, 256, 512}) {
        const QString dir = scratch->filePath(u"killed-%1"_s.arg(++rows));
        QVERIFY(QDir().mkpath(dir));
        const QString file = QDir(dir).filePath(u"page.html"_s);
        QVERIFY(writeBytes(file, before));
        // The second name alone decides which way the writer goes: with it the file is written in
        // place, without it the file is replaced.
        if (hardLink)
            QCOMPARE(::link(QFile::encodeName(file).constData(), QFile::encodeName(file + u".link"_s).constData()), 0);

        QProcess save;
        save.start(QStringLiteral(VESKOR_SAVE_HELPER), {file});
        QVERIFY(save.waitForStarted());
        save.write(after);
        save.closeWriteChannel();
        // Closing the channel takes effect once the pending input has been sent. The helper reads
        // up to the end before it saves, so this loop has to push everything through first. It
        // also ends if the process dies.
        while (save.bytesToWrite() > 0 && save.state() == QProcess::Running)
            save.waitForBytesWritten(1000);
        // Struck once the save has begun to write: a new file beside, or the file itself.
        const QStringList entries = folderEntries(dir);
        const struct stat untouched = statusOf(file);
        const auto begun = [&] {
            // Writing in place adds no sign of its own that is sure to be in the listing, so the
            // file's changed time is watched. A replacement shows first as a new entry in the
            // folder.
            return hardLink ? statusOf(file).st_mtim.tv_nsec != untouched.st_mtim.tv_nsec : folderEntries(dir) != entries;
        };
        QElapsedTimer waited;
        waited.start();
        // The limit of ten seconds keeps the test from waiting for ever if the start of the save
        // is missed.
        while (save.state() == QProcess::Running && waited.elapsed() < 10000 && !begun())
            QTest::qSleep(0);
        QTest::qSleep(delay);
        // On Unix this is SIGKILL, which a process cannot catch, so the helper gets no chance to
        // tidy up.
        save.kill();
        QVERIFY(save.waitForFinished());

        const QByteArray now = readBytes(file);
        QString outcome = now == before ? u"old"_s : now == after ? u"new"_s : QString();
        if (outcome.isEmpty()) {
            // A file that holds neither text is allowed for the in-place save alone. There must
            // then be exactly one copy beside it, and that copy must hold all the old bytes.
            QVERIFY2(hardLink, qPrintable(u"the file was left with %1 bytes of neither text"_s.arg(now.size())));
            const QStringList copies = QDir(dir).entryList({u"page.html~*"_s}, QDir::Files | QDir::Hidden);
            QVERIFY2(copies.size() == 1, qPrintable(copies.join(u' ')));
            QVERIFY(readBytes(QDir(dir).filePath(copies.constFirst())) == before);
            outcome = u"old in the copy"_s;
        }
        ++outcomes[outcome];
    }
    // The counts are printed and not checked, because how many kills hit the middle depends on the
    // speed of the machine. Any of the outcomes is acceptable.
    for (auto it = outcomes.cbegin(); it != outcomes.cend(); ++it)
        qInfo("%s: %d", qPrintable(it.key()), it.value());
}

void SaveIdentityTest::swappedTemporary_data()
{
    QTest::addColumn<int>("step"); // FileWriterTestSeam::Step

    QTest::newRow("swapped when it was made") << 0;
    QTest::newRow("swapped once it had the identity") << 1;
    QTest::newRow("swapped once it had the bytes") << 2;
    QTest::newRow("swapped once it was flushed and closed") << 3;
    // The swap of names gives the link the page's name for a moment: swapped back at once.
    QTest::newRow("swapped after the check, before the rename") << 4;
}

// In a folder her group may write to, alice saves her page while bob, at one
// step of the save, puts a link to alice's private file in place of the
// temporary file. Nothing reaches the private file, and the save fails saying so.
void SaveIdentityTest::swappedTemporary()
{
    if (!skipReason.isEmpty())
        QSKIP(qPrintable(skipReason));
    QFETCH(int, step);

    const QString base = scratch->filePath(QString::number(++rows));
    const QString dir = base + u"/folder"_s;
    const QString home = base + u"/home"_s;
    QVERIFY(QDir().mkpath(dir) && QDir().mkpath(home));
    // The page's folder belongs to team and is not sticky, so bob may remove alice's files there.
    // Her home is 0711: others can pass through it but not list it, and the file's own 0600 is
    // what keeps it private.
    QVERIFY(own(base, u"root"_s, u"root"_s, 0755) && own(dir, u"root"_s, u"team"_s, 02775)
            && own(home, u"alice"_s, u"alice"_s, 0711));
    const QString page = dir + u"/page.html"_s;
    const QString secret = home + u"/private.txt"_s;
    const QByteArray secretBytes("alice's own\n");
    QVERIFY(writeBytes(page, oldBytes) && own(page, u"alice"_s, u"team"_s, 0664));
    QVERIFY(writeBytes(secret, secretBytes) && own(secret, u"alice"_s, u"alice"_s, 0600));
    // The new bytes are put in a file whose name goes on the command line, since standard input is
    // used for the newline sent after the swap.
    const QString input = base + u"/input"_s;
    QVERIFY(writeBytes(input, newBytes) && own(input, u"alice"_s, u"alice"_s, 0600));
    const struct stat pageBefore = statusOf(page);
    const struct stat secretBefore = statusOf(secret);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_s, home);
    environment.insert(u"XDG_CACHE_HOME"_s, home);
    const QStringList line = asUser(u"alice"_s, {QStringLiteral(VESKOR_SAVE_HELPER), page, QString::number(step), input});
    QProcess save;
    save.setProcessEnvironment(environment);
    save.start(line.constFirst(), line.mid(1));
    QVERIFY(save.waitForStarted());
    // Waits for one whole line, which is taken as the path of the temporary file. The loop also
    // ends when the process does.
    while (!save.canReadLine() && save.state() == QProcess::Running)
        save.waitForReadyRead(10000);
    const QString temporary = QFile::decodeName(save.readLine().trimmed());
    // An error message in place of a path fails here, and the rest of the output is added to the
    // failure text.
    QVERIFY2(QFileInfo(temporary).path() == dir, qPrintable(temporary + QString::fromUtf8(save.readAll())));
    // With -f ln removes the temporary file and puts the link in its place. It runs as bob, so it
    // also proves that the folder's permissions let him do this.
    const Ran swap = runAs(u"bob"_s, {u"ln"_s, u"-sfn"_s, secret, temporary}, {}, home);
    QVERIFY2(swap.exitCode == 0, qPrintable(swap.output));
    // Sent after the swap has been confirmed, so the link is surely in place before the newline
    // arrives.
    save.write("\n");
    save.closeWriteChannel();
    QVERIFY(save.waitForFinished(30000));
    const QString message = QString::fromUtf8(save.readAll());

    QCOMPARE(save.exitCode(), 1);
    QVERIFY2(message.startsWith(u"Не ўдалося запісаць файл «%1»: "_s.arg(page)), qPrintable(message));
    const struct stat secretAfter = statusOf(secret);
    // Bytes, mode, inode, owner and ACL are each compared because each could be changed through
    // the link by a different call: a write, a chmod, a chown or the setting of an ACL.
    QCOMPARE(readBytes(secret), secretBytes);
    QCOMPARE(QString::number(secretAfter.st_mode, 8), QString::number(secretBefore.st_mode, 8));
    QCOMPARE(secretAfter.st_ino, secretBefore.st_ino);
    QCOMPARE(secretAfter.st_uid, secretBefore.st_uid);
    // A file of mode 0600 without extra entries has just these three lines. getfacl ends its
    // output with an empty line, hence the two line breaks.
    QCOMPARE(aclOf(secret), u"user::rw-\ngroup::---\nother::---\n\n"_s);
    QVERIFY2(message.contains(u"часовы файл «%1» замянілі чымсьці іншым"_s.arg(temporary)), qPrintable(message));
    const struct stat pageAfter = statusOf(page);
    QCOMPARE(readBytes(page), oldBytes);
    QVERIFY(!QFileInfo(page).isSymLink());
    // The same inode shows that the page was not replaced, or, in the last row, that the original
    // came back after the names had been swapped.
    QCOMPARE(pageAfter.st_ino, pageBefore.st_ino);
    QCOMPARE(QString::number(pageAfter.st_mode, 8), QString::number(pageBefore.st_mode, 8));
    // Bob's link is his: left where he put it.
    QVERIFY(QFileInfo(temporary).isSymLink());
    // Two entries and no more: the failed save may not leave another temporary file or a copy
    // behind.
    QCOMPARE(folderEntries(dir), (QStringList{u"page.html"_s, QFileInfo(temporary).fileName()}));
}

// Creates a QCoreApplication before the tests run, which initTestCase needs to ask for the
// application's folder.
QTEST_GUILESS_MAIN(SaveIdentityTest)
#include "tst_saveidentity.moc"
