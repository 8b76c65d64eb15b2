/*
 * Tests how journals of unsaved text are encoded, stored, claimed after a program has ended,
 * written by JournalWriter and timed by WriteSchedule. init() gives each test an empty temporary
 * directory. In it, JournalStore objects play the running programs, while leave() plants files as
 * an ended program would. A store is opened before it writes or claims, and holds a lock file
 * named after its owner() while it lives. Two tests start this same executable again with an
 * environment variable set, which turns the child into the other program that the test needs.
 */
#include "cp1251.h"
#include "filehelpers.h"
#include "journalformat.h"
#include "journalstore.h"
#include "journalwriter.h"
#include "writeschedule.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;
using JournalFormat::Fault;
using PageEncoding::Encoding;

Q_DECLARE_METATYPE(Fault)

namespace {

// The time is fixed, so that two entries differ only in what a test changes. The path stays empty,
// which is what makes an entry untitled.
JournalEntry untitled(const QString &text)
{
    JournalEntry entry;
    entry.caption = u"Без назовы"_s;
    entry.changed = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);
    entry.text = text;
    return entry;
}

// The mask keeps the set-user, set-group and sticky bits besides the nine permission bits, so
// extra bits show up in a comparison. A failed stat gives 0, which no test here expects.
mode_t modeOf(const QString &path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// The pattern has to match the whole name, so temporary files such as "0000dead-1.journal.AbCdEf"
// are not counted as journals. QDir returns the names sorted.
QStringList journalsIn(const QString &folder)
{
    return QDir(folder).entryList({u"*.journal"_s}, QDir::Files);
}

}

class JournalTest : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void formatKeepsTheWindow_data();
    void formatKeepsTheWindow();
    void stampOutlivesTheProgram();
    void unreadableJournals_data();
    void unreadableJournals();

    void folderIsTheUsersAlone();
    void journalIsTheUsersAloneAndWhole();
    void ownAndRunningJournalsAreNotOffered();
    void leftJournalsAreClaimedOnce();
    void adoptedJournalGoesOnUnderItsNewOwner();
    void discardedJournalsGo();
    void locksOfEndedProgramsGo();
    void unreadableLeftJournalsAreToldAndKept();

    void writerWritesAndRemoves();
    void writerTellsAFailedWrite();
    void killedWhileWritingLeavesAWholeJournal();

    void schedule_data();
    void schedule();

private:
    // Does not exist at the start of a test. Tests that plant files create it first; the others
    // leave that to the store.
    QString folder() const { return home->filePath(u"state/veskor/journal"_s); }
    // A journal as a program that has ended left it, with no lock of its owner.
    void leave(const QString &name, const QByteArray &bytes) const { QVERIFY(writeBytes(folder() + u'/' + name, bytes)); }

    std::unique_ptr<QTemporaryDir> home;
};

void JournalTest::init()
{
    // Assigning the new directory deletes the one of the previous test with everything in it.
    home = std::make_unique<QTemporaryDir>();
    QVERIFY(home->isValid());
}

void JournalTest::formatKeepsTheWindow_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("caption");
    // Plain ints, because the entry may have no encoding at all and -1 can say so in a row.
    QTest::addColumn<int>("encoding"); // -1: none yet
    QTest::addColumn<bool>("bom");
    QTest::addColumn<int>("declared");
    QTest::addColumn<QString>("text");

    QTest::newRow("untitled, empty") << QString() << u"Без назовы"_s << -1 << false << -1 << QString();
    // U+2029 stands for a line break in the text, and the emoji is a surrogate pair, so it takes
    // two UTF-16 units.
    QTest::newRow("untitled, lines and a character outside the basic plane")
        << QString() << u"Без назовы"_s << -1 << false << -1 << u"<p>\u2029радок 😀\u2029\u2029"_s;
    QTest::newRow("Windows-1251 file")
        << u"/home/u/старонка.html"_s << u"старонка.html"_s << int(Encoding::Windows1251) << false << -1 << u"<html>Прывітанне"_s;
    // The encoding in use and the one the page declares differ on purpose: mixing up the two
    // fields would show.
    QTest::newRow("UTF-8 file with its mark, declaring Windows-1251")
        << u"/tmp/a b.htm"_s << u"a b.htm"_s << int(Encoding::Utf8) << true << int(Encoding::Windows1251)
        << u"<meta charset=windows-1251>ўЎ"_s;
    // Kept one byte a character, or in UTF-8 where one character does not fit.
    QString codePage;
    // Gives 255 characters. Byte 0 is left out and has a row of its own, and the place of the line
    // feed is taken by U+2029.
    for (int byte = 1; byte < 0x100; ++byte)
        codePage += byte == '\n' ? QChar(0x2029) : Cp1251::toUnicode(static_cast<unsigned char>(byte));
    QTest::newRow("every character of the code page") << QString() << u"Без назовы"_s << -1 << false << -1 << codePage;
    // Byte 0x0A already stands for U+2029 in codePage, so a real line feed is one character more
    // than those 255.
    QTest::newRow("the code page and a line feed of its own")
        << QString() << u"Без назовы"_s << -1 << false << -1 << codePage + u'\n';
    QTest::newRow("the code page and a NUL") << QString() << u"Без назовы"_s << -1 << false << -1 << codePage + QChar(0);
    QTest::newRow("the code page and a character it lacks") << QString() << u"Без назовы"_s << -1 << false << -1
                                                            << codePage + u"ā"_s;
}

void JournalTest::formatKeepsTheWindow()
{
    QFETCH(QString, path);
    QFETCH(QString, caption);
    QFETCH(int, encoding);
    QFETCH(bool, bom);
    QFETCH(int, declared);
    QFETCH(QString, text);

    JournalEntry entry = untitled(text);
    entry.path = path;
    entry.caption = caption;
    // Negative values leave the field unset, and decoding must give it back unset too.
    if (encoding >= 0)
        entry.encoding = Encoding(encoding);
    entry.bom = bom;
    if (declared >= 0)
        entry.declared = Encoding(declared);
    // More than 32 bits can hold: cut to 32 bits it would come back as 705'032'704.
    entry.hiddenBytes = path.isEmpty() ? 0 : 5'000'000'000;

    const JournalFormat::Decoded decoded = JournalFormat::decode(JournalFormat::encode(entry));
    QCOMPARE(decoded.fault, Fault::None);
    QCOMPARE(decoded.entry.path, path);
    QCOMPARE(decoded.entry.isUntitled(), path.isEmpty());
    QCOMPARE(decoded.entry.caption, caption);
    QCOMPARE(decoded.entry.encoding, entry.encoding);
    QCOMPARE(decoded.entry.bom, bom);
    QCOMPARE(decoded.entry.declared, entry.declared);
    QCOMPARE(decoded.entry.changed, entry.changed);
    QCOMPARE(decoded.entry.hiddenBytes, entry.hiddenBytes);
    QCOMPARE(decoded.entry.text, text);
}

void JournalTest::stampOutlivesTheProgram()
{
    // The second run of this test, in a program of its own, as the next start would be.
    const QString kept = qEnvironmentVariable("VESKOR_KEPT_JOURNAL");
    // This branch is the child process. It decodes the journal its parent wrote, and its test
    // result becomes the exit code that the parent checks.
    if (!kept.isEmpty()) {
        const JournalFormat::Decoded decoded = JournalFormat::decode(readBytes(kept));
        QCOMPARE(decoded.fault, Fault::None);
        QVERIFY(decoded.entry.stamp.isOf(decoded.entry.path));
        QVERIFY(!decoded.entry.stamp.changedOnDisk());
        return;
    }

    // Written just now, so that the hash of the content decides: of more than one block of it.
    // The window opened it through a symbolic link, which is no change when the link is still there.
    const QString path = home->filePath(u"page.html"_s);
    // 3 MiB of spaces and the tag make 3'145'734 bytes.
    QByteArray page = "<html>" + QByteArray(3 << 20, ' ');
    // Scatters letters over the page so that its parts differ. The step is not a multiple of 26,
    // so the letter changes too: 'h' at 7, 'y' at 4106.
    for (qsizetype at = 7; at < page.size(); at += 4099)
        page[at] = char('a' + at % 26);
    QVERIFY(writeBytes(path, page));
    const QString link = home->filePath(u"link.html"_s);
    QVERIFY(QFile::link(path, link));
    JournalEntry entry = untitled(u"x"_s);
    entry.path = link;
    entry.stamp = FileStamp::of(link);
    entry.stamp.setContent(page); // as the window read it
    const QString journal = home->filePath(u"kept.journal"_s);
    QVERIFY(writeBytes(journal, JournalFormat::encode(entry)));

    // Another process hashes with a seed of its own.
    QProcess next;
    // Starts from the parent's environment and adds the variable, so the child finds its libraries
    // and platform settings as usual.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"VESKOR_KEPT_JOURNAL"_s, journal);
    next.setProcessEnvironment(environment);
    next.setProcessChannelMode(QProcess::MergedChannels);
    // Naming the function makes the child run this test alone. Its init() creates another home, so
    // the journal has to be handed over as a full path.
    next.start(QCoreApplication::applicationFilePath(), {u"stampOutlivesTheProgram"_s});
    QVERIFY(next.waitForFinished(60'000));
    // A crash and a failed check are both caught, and the merged output of the child becomes the
    // message.
    QVERIFY2(next.exitStatus() == QProcess::NormalExit && next.exitCode() == 0, next.readAll().constData());

    const JournalFormat::Decoded decoded = JournalFormat::decode(readBytes(journal));
    QVERIFY(!decoded.entry.stamp.changedOnDisk());
    // Position 9 held a space, as the letters stand at 7, 4106 and so on. The size stays the same,
    // so it cannot give the change away.
    page[9] = 'X';
    QVERIFY(writeBytes(path, page));
    // The same stamp answered the opposite two steps earlier, so it must look at the disk anew
    // when asked.
    QVERIFY(decoded.entry.stamp.changedOnDisk());
}

void JournalTest::unreadableJournals_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Fault>("fault");

    const QByteArray good = JournalFormat::encode(untitled(u"Незахаваны тэкст"_s));
    QByteArray flipped = good;
    // XOR with 0x20 is certain to change the byte while the length stays the same, so this cannot
    // pass for a cut journal.
    flipped[flipped.size() - 8] = char(flipped[flipped.size() - 8] ^ 0x20);

    // Bytes that are missing count as Cut, whereas a full-length journal with wrong or surplus
    // bytes counts as Damaged.
    QTest::newRow("empty") << QByteArray() << Fault::Cut;
    QTest::newRow("cut in the first line") << good.left(9) << Fault::Cut;
    QTest::newRow("cut in the sizes") << good.left(20) << Fault::Cut;
    QTest::newRow("cut in the text") << good.chopped(10) << Fault::Cut;
    QTest::newRow("cut before the checksum") << good.chopped(4) << Fault::Cut;
    QTest::newRow("a byte of the text changed") << flipped << Fault::Damaged;
    QTest::newRow("a byte too many") << good + 'x' << Fault::Damaged;
    // The signature appears inside the page; it must count only at the very start.
    QTest::newRow("a page") << QByteArray("<html><body>VESKOR JOURNAL 1\n</body></html>") << Fault::NotOurs;
    // The bytes after the version are unchanged, yet the answer has to be NotOurs and not Damaged.
    QTest::newRow("a later version") << QByteArray(good).replace("JOURNAL 1", "JOURNAL 2") << Fault::NotOurs;
}

void JournalTest::unreadableJournals()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Fault, fault);

    QCOMPARE(JournalFormat::decode(bytes).fault, fault);
}

void JournalTest::folderIsTheUsersAlone()
{
    // One made by someone else with more rights is taken back.
    QVERIFY(QDir().mkpath(folder()));
    // The hexadecimal digits are Qt's owner, user, group and other permissions, so group and
    // others may read and enter the folder. open() must bring it down to 0700.
    QVERIFY(QFile::setPermissions(folder(), QFileDevice::Permissions(0x7755)));
    JournalStore store(folder());
    QString reason;
    QVERIFY2(store.open(reason), qPrintable(reason));
    QCOMPARE(modeOf(folder()), mode_t(S_IRWXU));

    // A file in place of the parent folder stops the creation for root as well, which a folder
    // without write permission would not.
    const QString blocked = home->filePath(u"blocked"_s);
    QVERIFY(writeBytes(blocked, "a file where the folder would be"));
    JournalStore nowhere(blocked + u"/journal"_s);
    QVERIFY(!nowhere.open(reason));
    QVERIFY(!reason.isEmpty());
}

void JournalTest::journalIsTheUsersAloneAndWhole()
{
    JournalStore store(folder());
    QString reason;
    QVERIFY(store.open(reason));
    const QString name = store.newName();
    QVERIFY(store.write(name, JournalFormat::encode(untitled(u"адзін"_s)), reason));
    // Writing under the same name again replaces the journal, and the comparison below expects the
    // second text alone.
    QVERIFY(store.write(name, JournalFormat::encode(untitled(u"два"_s)), reason));

    QCOMPARE(modeOf(folder() + u'/' + name), mode_t(S_IRUSR | S_IWUSR));
    QCOMPARE(modeOf(folder() + u'/' + store.owner() + u".lock"_s), mode_t(S_IRUSR | S_IWUSR));
    QCOMPARE(JournalFormat::decode(readBytes(folder() + u'/' + name)).entry.text, u"два"_s);
    // Nothing but the journal and the lock: no temporary file stays.
    QCOMPARE(folderEntries(folder()), QStringList({name, store.owner() + u".lock"_s}));
    QVERIFY(store.remove(name));
    QCOMPARE(journalsIn(folder()), QStringList());
}

void JournalTest::ownAndRunningJournalsAreNotOffered()
{
    // Two stores in one process stand for two programs running at once, each with its own owner
    // name and lock.
    JournalStore running(folder());
    JournalStore starting(folder());
    QString reason;
    QVERIFY(running.open(reason));
    QVERIFY(starting.open(reason));
    QVERIFY(running.write(running.newName(), JournalFormat::encode(untitled(u"іншай праграмы"_s)), reason));
    QVERIFY(starting.write(starting.newName(), JournalFormat::encode(untitled(u"свой"_s)), reason));

    // The folder holds one journal of each program. Neither may be claimed: one is the caller's
    // own, and the lock of the other shows that its owner still runs.
    const JournalStore::Found found = starting.claimLeftJournals();
    QVERIFY(found.journals.isEmpty());
    QVERIFY(found.unreadable.isEmpty());
}

void JournalTest::leftJournalsAreClaimedOnce()
{
    QVERIFY(QDir().mkpath(folder()));
    JournalEntry older = untitled(u"раней"_s);
    JournalEntry later = untitled(u"пазней"_s);
    later.changed = older.changed.addSecs(60);
    // No lock file goes with the owner name 0000dead, so it counts as a program that has ended.
    // The later journal is planted first, so the order of creation differs from the order expected
    // below.
    leave(u"0000dead-2.journal"_s, JournalFormat::encode(later));
    leave(u"0000dead-1.journal"_s, JournalFormat::encode(older));
    leave(u"0000dead-1.journal.AbCdEf"_s, "what a write cut short left");

    JournalStore first(folder());
    JournalStore second(folder());
    QString reason;
    QVERIFY(first.open(reason));
    QVERIFY(second.open(reason));

    const JournalStore::Found found = first.claimLeftJournals();
    QCOMPARE(found.journals.size(), 2);
    // The journals come back with the oldest change first, which here is the order of their names
    // too.
    QCOMPARE(found.journals[0].entry.text, u"раней"_s);
    QCOMPARE(found.journals[1].entry.text, u"пазней"_s);
    // Claiming also clears away the remains of a cut write.
    QVERIFY(!QFile::exists(folder() + u"/0000dead-1.journal.AbCdEf"_s));
    // While the first program asks about them, a second one started meanwhile does not offer them too.
    QVERIFY(second.claimLeftJournals().journals.isEmpty());

    // Kept for the next start: offered again.
    first.releaseClaims();
    QCOMPARE(second.claimLeftJournals().journals.size(), 2);
}

void JournalTest::adoptedJournalGoesOnUnderItsNewOwner()
{
    QVERIFY(QDir().mkpath(folder()));
    leave(u"0000dead-1.journal"_s, JournalFormat::encode(untitled(u"вернуты"_s)));
    JournalStore store(folder());
    QString reason;
    QVERIFY(store.open(reason));
    const JournalStore::Found found = store.claimLeftJournals();
    QCOMPARE(found.journals.size(), 1);

    // Adopting gives the journal a name that starts with the new owner, and the returned name is
    // the one to use from then on.
    const QString name = store.adopt(found.journals[0].name);
    QVERIFY(name.startsWith(store.owner() + u'-'));
    // Releasing comes after adopting, and must leave the adopted journal in place under its new
    // name.
    store.releaseClaims();
    QCOMPARE(journalsIn(folder()), QStringList({name}));
    QCOMPARE(JournalFormat::decode(readBytes(folder() + u'/' + name)).entry.text, u"вернуты"_s);

    // store is still in scope and holds its lock, so the adopted journal belongs to a running
    // program and is not offered here.
    JournalStore later(folder());
    QVERIFY(later.open(reason));
    QVERIFY(later.claimLeftJournals().journals.isEmpty());
}

void JournalTest::discardedJournalsGo()
{
    QVERIFY(QDir().mkpath(folder()));
    leave(u"0000dead-1.journal"_s, JournalFormat::encode(untitled(u"выкінуты"_s)));
    JournalStore store(folder());
    QString reason;
    QVERIFY(store.open(reason));
    QCOMPARE(store.claimLeftJournals().journals.size(), 1);
    store.discardClaimed();
    // The journal and whatever locked it for the claim are gone; what remains is the lock of the
    // store itself.
    QCOMPARE(folderEntries(folder()), QStringList({store.owner() + u".lock"_s}));
}

void JournalTest::locksOfEndedProgramsGo()
{
    // The lock and a cut write of a program that was killed before its first journal was whole.
    QProcess ended;
    // Supplies the id of a process that did exist and has ended. waitForFinished() has to come
    // before the lock is planted, so that the id no longer names a live process.
    ended.start(u"true"_s);
    QVERIFY(ended.waitForStarted());
    const qint64 pid = ended.processId();
    QVERIFY(ended.waitForFinished());
    QVERIFY(QDir().mkpath(folder()));
    // Laid out as QLockFile writes it: process id, program name, host name. The host must be this
    // one, because the process id can be looked up only on the machine it belongs to.
    leave(u"0000dead.lock"_s, QByteArray::number(pid) + "\nveskor\n" + QSysInfo::machineHostName().toUtf8() + '\n');
    leave(u"0000dead-1.journal.AbCdEf"_s, "what a write cut short left");

    JournalStore running(folder());
    JournalStore store(folder());
    QString reason;
    QVERIFY(running.open(reason));
    QVERIFY(store.open(reason));
    QVERIFY(store.claimLeftJournals().journals.isEmpty());
    store.releaseClaims();
    // The running program's lock stays.
    QStringList locks{running.owner() + u".lock"_s, store.owner() + u".lock"_s};
    // The order of the two owner names is not known beforehand, so the expected list is sorted to
    // match the folder listing.
    locks.sort();
    QCOMPARE(folderEntries(folder()), locks);
}

void JournalTest::unreadableLeftJournalsAreToldAndKept()
{
    QVERIFY(QDir().mkpath(folder()));
    const QByteArray good = JournalFormat::encode(untitled(u"добры"_s));
    // Two different faults next to a good journal: one must not keep the other two from being
    // reported or claimed.
    leave(u"0000dead-1.journal"_s, good.chopped(3));
    leave(u"0000dead-2.journal"_s, "<html>");
    leave(u"0000dead-3.journal"_s, good);
    JournalStore store(folder());
    QString reason;
    QVERIFY(store.open(reason));

    const JournalStore::Found found = store.claimLeftJournals();
    QCOMPARE(found.journals.size(), 1);
    QCOMPARE(found.unreadable.size(), 2);
    QCOMPARE(found.unreadable[0].name, u"0000dead-1.journal"_s);
    QCOMPARE(found.unreadable[0].fault, Fault::Cut);
    QCOMPARE(found.unreadable[1].name, u"0000dead-2.journal"_s);
    QCOMPARE(found.unreadable[1].fault, Fault::NotOurs);

    // Throwing the good one away leaves the others as they were.
    store.discardClaimed();
    // discardClaimed() removes the readable journal that was claimed. The unreadable ones stay
    // byte for byte, so their content is not lost.
    QCOMPARE(readBytes(folder() + u"/0000dead-1.journal"_s), good.chopped(3));
    QCOMPARE(readBytes(folder() + u"/0000dead-2.journal"_s), QByteArray("<html>"));
    QVERIFY(!QFile::exists(folder() + u"/0000dead-3.journal"_s));
}

void JournalTest::writerWritesAndRemoves()
{
    JournalStore store(folder());
    QString reason;
    QVERIFY(store.open(reason));
    JournalWriter writer(store);
    const QString kept = store.newName();
    const QString dropped = store.newName();

    // The order counts: the second write to kept must win over the first, and the removal of
    // dropped must come after its write. The results are looked at only after flush().
    writer.write(kept, untitled(u"першы"_s));
    writer.write(dropped, untitled(u"другі"_s));
    writer.write(kept, untitled(u"першы, пазней"_s));
    writer.remove(dropped);
    writer.flush();

    QCOMPARE(journalsIn(folder()), QStringList({kept}));
    QCOMPARE(JournalFormat::decode(readBytes(folder() + u'/' + kept)).entry.text, u"першы, пазней"_s);
}

void JournalTest::writerTellsAFailedWrite()
{
    JournalStore store(folder());
    QString reason;
    QVERIFY(store.open(reason));
    JournalWriter writer(store);
    // The spies are connected before the first write, so no signal can slip past them.
    QSignalSpy failed(&writer, &JournalWriter::failed);
    QSignalSpy written(&writer, &JournalWriter::written);
    // The folder goes and a file takes its place: no journal can be written there (even by root).
    QVERIFY(QDir(folder()).removeRecursively());
    QVERIFY(writeBytes(folder(), "not a folder"));

    const QString name = store.newName();
    writer.write(name, untitled(u"тэкст"_s));
    writer.flush();
    // Read without running an event loop, so flush() must have delivered the signal by the time it
    // returns. Its arguments are the journal name and the reason.
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed[0][0].toString(), name);
    QVERIFY(!failed[0][1].toString().isEmpty());
    QCOMPARE(written.size(), 0);
    // The store is destroyed after this line, at the end of the function, and its lock file is no
    // longer there to remove. Qt Test also fails the test if the expected warning does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"Could not remove our own lock file"_s));
}

void JournalTest::schedule_data()
{
    QTest::addColumn<qint64>("firstChange");
    QTest::addColumn<qint64>("lastChange");
    // All times are milliseconds on one clock; -1 says that nothing has been written yet.
    QTest::addColumn<qint64>("lastWrite");
    QTest::addColumn<qint64>("taking"); // ms the text took to take at the last write
    QTest::addColumn<qint64>("due");

    // One second after the last change: 10'000 + 1'000.
    QTest::newRow("one key, nothing written yet") << qint64(10'000) << qint64(10'000) << qint64(-1) << qint64(0)
                                                  << qint64(11'000);
    QTest::newRow("one key long after the last write") << qint64(10'000) << qint64(10'000) << qint64(0) << qint64(0)
                                                       << qint64(11'000);
    // A second after the change would be 11'100, but the write has to wait until two seconds after
    // the last one: 10'000 + 2'000.
    QTest::newRow("a key just after a write waits for the gap") << qint64(10'100) << qint64(10'100) << qint64(10'000)
                                                                << qint64(0) << qint64(12'000);
    // Waiting a second after the last key would give 14'900. The write is due before that, at
    // 14'000, four seconds after the first change.
    QTest::newRow("typing that goes on is written now and then") << qint64(10'000) << qint64(13'900) << qint64(9'000)
                                                                 << qint64(20) << qint64(14'000);
    // With 120 ms to take the text, the write is due six seconds after the first change instead of
    // four: 16'000, still before 15'900 + 1'000.
    QTest::newRow("a text slow to take is taken less often while typing goes on")
        << qint64(10'000) << qint64(15'900) << qint64(9'000) << qint64(120) << qint64(16'000);
    // Slowness matters only while typing goes on. Here the ordinary second after the last change
    // applies: 10'500 + 1'000.
    QTest::newRow("a text slow to take, once the typing stops") << qint64(10'000) << qint64(10'500) << qint64(0)
                                                                << qint64(120) << qint64(11'500);
}

void JournalTest::schedule()
{
    QFETCH(qint64, firstChange);
    QFETCH(qint64, lastChange);
    QFETCH(qint64, lastWrite);
    QFETCH(qint64, taking);
    QFETCH(qint64, due);

    // longestFor() turns the time the last taking cost into the limit for how long continued
    // typing may put off the write.
    const qint64 at = WriteSchedule::dueAt(firstChange, lastChange, lastWrite, WriteSchedule::longestFor(taking));
    QCOMPARE(at, due);
    // Whatever came before, the journal is never more than two seconds behind the last change once it stops.
    QVERIFY(at - lastChange <= 2000);
}

// SIGKILL at random moments of a program that writes one journal over and over, in
// turn with two texts: whenever it dies, the journal holds one of them whole, and
// what a write cut short left beside it goes at the next claim.
void JournalTest::killedWhileWritingLeavesAWholeJournal()
{
    // The two texts differ in every one of their 4'194'304 characters and in the closing digit, so
    // a mixture or a cut end equals neither. Their size makes a write last long enough for a kill
    // to land in it.
    const auto textOf = [](int turn) { return QString(4 << 20, QChar(turn % 2 ? u'б' : u'a')) + QString::number(turn % 2); };
    const QString writing = qEnvironmentVariable("VESKOR_WRITE_JOURNALS");
    // This branch is the child process. It writes to the parent's folder and not to its own home,
    // and the loop has no end of its own: the parent kills it, or a failed write ends the test.
    if (!writing.isEmpty()) {
        JournalStore store(writing);
        QString reason;
        QVERIFY(store.open(reason));
        const QString name = store.newName();
        for (int turn = 0;; ++turn)
            QVERIFY(store.write(name, JournalFormat::encode(untitled(textOf(turn))), reason));
    }

    QRandomGenerator random(QRandomGenerator::global()->generate());
    int midWrite = 0;
    for (int round = 0; round < 8; ++round) {
        QProcess writer;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"VESKOR_WRITE_JOURNALS"_s, folder());
        writer.setProcessEnvironment(environment);
        writer.start(QCoreApplication::applicationFilePath(), {u"killedWhileWritingLeavesAWholeJournal"_s});
        QVERIFY(writer.waitForStarted());
        // Waits for the first whole journal, since a kill before that would leave nothing to
        // check. It relies on the round before having discarded its journal.
        QTRY_VERIFY_WITH_TIMEOUT(journalsIn(folder()).size() == 1, 20'000);
        QTest::qWait(int(random.bounded(300)));
        ::kill(pid_t(writer.processId()), SIGKILL);
        // Waits until the process is really gone, so nothing changes in the folder any more and
        // its lock can be recognised as left over.
        QVERIFY(writer.waitForFinished());

        const QStringList left = journalsIn(folder());
        // The child writes under a single name, and a half-written temporary file does not match
        // the pattern of journalsIn().
        QCOMPARE(left.size(), 1);
        const JournalFormat::Decoded decoded = JournalFormat::decode(readBytes(folder() + u'/' + left[0]));
        QCOMPARE(decoded.fault, Fault::None);
        QVERIFY(decoded.entry.text == textOf(0) || decoded.entry.text == textOf(1));
        // The journal and the dead writer's lock make two entries; a third means the kill came
        // during a write. The comparison adds 1 or 0.
        midWrite += folderEntries(folder()).size() > 2; // a temporary beside the journal and the lock

        JournalStore next(folder());
        QString reason;
        QVERIFY(next.open(reason));
        QCOMPARE(next.claimLeftJournals().journals.size(), 1);
        next.discardClaimed();
        // Claiming and discarding must also take away the temporary file and the dead writer's
        // lock, which leaves the folder ready for the next round.
        QCOMPARE(folderEntries(folder()), QStringList({next.owner() + u".lock"_s}));
    }
    // Reported and not checked, because how many kills land inside a write is a matter of chance.
    qInfo("killed in the middle of a write %d times of 8", midWrite);
}

// Needs no display: a QCoreApplication is enough, and it also provides the path with which two
// tests start this program again.
QTEST_GUILESS_MAIN(JournalTest)
#include "tst_journal.moc"
