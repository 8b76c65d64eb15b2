#include "filehelpers.h"
#include "filewriter.h"
#include "textfile.h"

#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

// Reading a file through the file layer: what it refuses before a byte is read, and what it lets through.
class TextFileTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sizeLimit_data();
    void sizeLimit();
    void fitsUnderAddressSpaceLimit_data();
    void fitsUnderAddressSpaceLimit();
    void reasons_data();
    void reasons();
    void stampOfAWrite_data();
    void stampOfAWrite();
    void savedInParts_data();
    void savedInParts();

private:
    QTemporaryDir dir;
};

namespace {

// An address-space limit this much above what the process uses now, lifted again when it goes.
class AddressSpaceLimit
{
public:
    explicit AddressSpaceLimit(qint64 headroom)
    {
        ok = ::getrlimit(RLIMIT_AS, &saved) == 0;
        QFile status(u"/proc/self/status"_s);
        qint64 used = -1;
        if (ok && status.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : status.readAll().split('\n')) {
                if (line.startsWith("VmSize:"))
                    used = line.mid(7).trimmed().split(' ').constFirst().toLongLong() * 1024;
            }
        }
        rlimit limit = saved;
        limit.rlim_cur = rlim_t(used + headroom);
        ok = used > 0 && ::setrlimit(RLIMIT_AS, &limit) == 0;
    }
    ~AddressSpaceLimit()
    {
        if (ok)
            ::setrlimit(RLIMIT_AS, &saved);
    }
    bool ok = false;

private:
    rlimit saved{};
};

}

void TextFileTest::initTestCase()
{
    QVERIFY(dir.isValid());
}

void TextFileTest::sizeLimit_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("tooLarge");

    QTest::newRow("exactly the limit is not refused for its size") << TextFile::sizeLimit << false;
    QTest::newRow("a byte over the limit is refused for its size") << TextFile::sizeLimit + 1 << true;
}

// Sparse files of the size, which take no room on disk; the address-space limit keeps the one the
// size lets through from being read into memory, and says so in its own words.
void TextFileTest::sizeLimit()
{
    QFETCH(qint64, size);
    QFETCH(bool, tooLarge);
    const QString path = dir.filePath(u"large.html"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(size));
    file.close();

    TextFile::ReadResult result;
    {
        const AddressSpaceLimit limit(qint64(512) * 1024 * 1024);
        QVERIFY(limit.ok);
        result = TextFile::read(path);
    }

    QCOMPARE(result.status, TextFile::ReadResult::Failed);
    QVERIFY(result.text.isEmpty());
    const QString sizeRefusal = u"Не ўдалося прачытаць файл «%1»: файл большы за 256 МБ, а Veskor адчыняе файлы да 256 МБ."_s.arg(path);
    if (tooLarge) {
        QCOMPARE(result.error, sizeRefusal);
    } else {
        QVERIFY2(result.error.startsWith(u"Не ўдалося прачытаць файл «%1»: не хапае памяці: файлу трэба каля 3328 МБ"_s.arg(path)),
                 qPrintable(result.error));
    }
}

void TextFileTest::fitsUnderAddressSpaceLimit_data()
{
    QTest::addColumn<qint64>("size");

    QTest::newRow("13 bytes") << qint64(13);
    // 13 bytes of memory per byte of the file: some 104 MiB of the 200 MiB the limit leaves.
    QTest::newRow("8 MiB") << qint64(8) * 1024 * 1024;
}

// A file the memory check lets through under an address-space limit is read: the read takes what the
// file's size needs, not what the size limit would.
void TextFileTest::fitsUnderAddressSpaceLimit()
{
    QFETCH(qint64, size);
    const QString path = dir.filePath(u"page.html"_s);
    const QByteArray bytes = QByteArray("<p>\r\n").repeated(int(size / 6)) + QByteArray(int(size % 6), 'x');
    QVERIFY(writeBytes(path, bytes));

    TextFile::ReadResult result;
    {
        const AddressSpaceLimit limit(qint64(200) * 1024 * 1024);
        QVERIFY(limit.ok);
        result = TextFile::read(path);
    }

    QVERIFY2(result.status == TextFile::ReadResult::Ok, qPrintable(result.error));
    QCOMPARE(PageEncoding::encode(result.text, result.encoding).bytes, bytes);
}

void TextFileTest::reasons_data()
{
    QTest::addColumn<QByteArray>("onDisk"); // the file's name in bytes, empty for none
    QTest::addColumn<QString>("asked"); // the name it is read by, in the folder
    QTest::addColumn<bool>("leased"); // another program holds a write lease on it
    QTest::addColumn<int>("status"); // TextFile::ReadResult::Status
    QTest::addColumn<QString>("reason");

    const QString missing = u"няма такога файла або папкі"_s;
    const QString tooLong = u"назва файла або шлях да яго даўжэйшыя, чым дазваляе сістэма"_s;
    const QString notUtf8 = u"яго назва на дыску запісана не ў UTF-8"_s;
    const QString held = u"файл цяпер трымае іншая праграма"_s;
    using R = TextFile::ReadResult;
    QTest::newRow("missing") << QByteArray() << u"новы.html"_s << false << int(R::Missing) << missing;
    QTest::newRow("missing, another name in Windows-1251 there") << QByteArray("\xcd\xe5.html") << u"новы.html"_s << false << int(R::Missing) << missing;
    QTest::newRow("there under its Windows-1251 name") << QByteArray("\xcd\xee\xe2\xfb.html") << u"Новы.html"_s << false << int(R::Failed) << notUtf8;
    // As Qt reads such a name from the command line or a drop: each wrong byte a U+FFFD.
    const QByteArray wrong("\xcd\xee\xe2\xfb.html");
    QTest::newRow("there under a name Qt read as U+FFFD") << wrong << QString::fromUtf8(wrong) << false << int(R::Failed) << notUtf8;
    QTest::newRow("U+FFFD in a name that is not there") << QByteArray("\xcd\xe5.html") << QString::fromUtf8("x\xcd.html") << false << int(R::Missing) << missing;
    QTest::newRow("a name longer than the system allows") << QByteArray() << QString(300, u'a') << false << int(R::Failed) << tooLong;
    QTest::newRow("a path longer than the system allows") << QByteArray() << (QString(200, u'a') + u'/').repeated(25) + u"x.html"_s << false << int(R::Failed) << tooLong;
    QTest::newRow("under another program's lease") << QByteArray("page.html") << u"page.html"_s << true << int(R::Failed) << held;
}

// Why a file cannot be read, in the user's words, and whether the window may take the name for a new file.
void TextFileTest::reasons()
{
    QFETCH(QByteArray, onDisk);
    QFETCH(QString, asked);
    QFETCH(bool, leased);
    QFETCH(int, status);
    QFETCH(QString, reason);
    QTemporaryDir folder(dir.filePath(u"reasons-XXXXXX"_s));
    QVERIFY(folder.isValid());
    const QByteArray bytes("<p>\r\n");
    const QByteArray onDiskPath = QFile::encodeName(folder.path()) + '/' + onDisk;
    // By its bytes: Qt sees no name that is not UTF-8, so the folder could not remove it.
    const auto removed = qScopeGuard([&] { ::unlink(onDiskPath.constData()); });
    if (!onDisk.isEmpty()) {
        const int fd = ::open(onDiskPath.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        QVERIFY(fd >= 0 && ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size() && ::close(fd) == 0);
    }
    int leaseFd = -1;
    if (leased) {
        ::signal(SIGIO, SIG_IGN); // the holder is this process: told of each try to open
        leaseFd = ::open(onDiskPath.constData(), O_RDONLY);
        QVERIFY(leaseFd >= 0);
        if (::fcntl(leaseFd, F_SETLEASE, F_WRLCK) != 0) {
            ::close(leaseFd);
            QSKIP("No leases on this file system");
        }
    }
    const QString path = folder.filePath(asked);
    const TextFile::ReadResult result = TextFile::read(path);
    const FileWriter::Result written = leased ? FileWriter::write(path, "changed") : FileWriter::Result();
    if (leaseFd >= 0)
        ::close(leaseFd);

    QCOMPARE(int(result.status), status);
    QVERIFY2(result.error.startsWith(u"Не ўдалося прачытаць файл «%1»: "_s.arg(path)), qPrintable(result.error));
    QVERIFY2(result.error.contains(reason), qPrintable(result.error));
    QVERIFY(result.text.isEmpty());
    if (leased) {
        QVERIFY(!written.ok);
        QVERIFY2(written.error.contains(reason), qPrintable(written.error));
    }
    if (!onDisk.isEmpty()) {
        QFile kept;
        const int fd = ::open(onDiskPath.constData(), O_RDONLY);
        QVERIFY(fd >= 0 && kept.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
        QCOMPARE(kept.readAll(), bytes);
    }
}

void TextFileTest::stampOfAWrite_data()
{
    QTest::addColumn<QString>("after"); // what happens to the name between the write and its stamp
    QTest::addColumn<bool>("changed");

    QTest::newRow("nothing") << QString() << false;
    QTest::newRow("a link to another file put in its place") << u"link"_s << true;
    QTest::newRow("another file of the same size renamed over it") << u"file"_s << true;
}

// A save's stamp is of the file written, whatever the name stands for when it is taken: the next save asks.
void TextFileTest::stampOfAWrite()
{
    QFETCH(QString, after);
    QFETCH(bool, changed);
    QTemporaryDir folder(dir.filePath(u"stamp-XXXXXX"_s));
    QVERIFY(folder.isValid());
    const QString page = folder.filePath(u"page.html"_s);
    const QString other = folder.filePath(u"private.txt"_s);
    QVERIFY(writeBytes(page, "old\r\n") && writeBytes(other, "theirs"));

    const TextFile::SaveResult saved = TextFile::save(page, u"<p>"_s, PageEncoding::Encoding::Windows1251, false);
    QCOMPARE(saved.status, TextFile::SaveResult::Saved);
    QVERIFY(!saved.stamp.changedOnDisk());
    struct stat written {};
    QVERIFY(::stat(QFile::encodeName(page).constData(), &written) == 0);
    // Files of an hour ago, whose times leave no doubt: only who they are can tell them from the one written.
    const auto age = [](const QString &path) {
        const struct timespec times[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
        return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
    };
    if (after == u"link"_s)
        QVERIFY(age(other) && QFile::remove(page) && QFile::link(other, page));
    if (after == u"file"_s) {
        QVERIFY(writeBytes(page + u".new"_s, "<q>") && age(page + u".new"_s));
        QVERIFY(::rename(QFile::encodeName(page + u".new"_s).constData(), QFile::encodeName(page).constData()) == 0);
    }

    FileStamp::ContentHash content;
    content.add("<p>");
    const FileStamp stamp = FileStamp::ofWritten(page, content, quint64(written.st_dev), quint64(written.st_ino));
    QCOMPARE(stamp.changedOnDisk(), changed);
    QCOMPARE(readBytes(other), QByteArray("theirs"));
}

void TextFileTest::savedInParts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<PageEncoding::Encoding>("encoding");
    QTest::addColumn<bool>("bom");
    QTest::addColumn<int>("partLength");
    QTest::addColumn<bool>("inPlace"); // a second hard link keeps the file from being replaced

    // Some 3 MiB of bytes, whose hash blocks the parts' bytes end inside of.
    const QString page = u"<p>Прывітанне, свет!</p>\n"_s.repeated(120000);
    const auto win = PageEncoding::Encoding::Windows1251;
    const auto utf = PageEncoding::Encoding::Utf8;
    QTest::newRow("Windows-1251, small parts") << page << win << false << 1000 << false;
    QTest::newRow("Windows-1251, small parts, in place") << page << win << false << 1000 << true;
    QTest::newRow("UTF-8 with BOM, big parts") << page << utf << true << (1 << 16) << false;
    QTest::newRow("UTF-8 with BOM, big parts, in place") << page << utf << true << (1 << 16) << true;
    QTest::newRow("UTF-8, one part") << page << utf << false << int(page.size()) << false;
    QTest::newRow("within one hash block") << u"<p>ў</p>"_s << win << false << 3 << false;
}

// Bytes written part after part are the bytes of the whole, and the stamp hashes them as a read of the file
// does: right after the write the time is in doubt, so only the hash tells the file unchanged, and then a
// byte changed with the time put back.
void TextFileTest::savedInParts()
{
    QFETCH(QString, text);
    QFETCH(PageEncoding::Encoding, encoding);
    QFETCH(bool, bom);
    QFETCH(int, partLength);
    QFETCH(bool, inPlace);
    QTemporaryDir folder(dir.filePath(u"parts-XXXXXX"_s));
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(u"page.html"_s);
    QVERIFY(writeBytes(path, "old\r\n"));
    if (inPlace)
        QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(path + u".link"_s).constData()) == 0);
    struct stat before {};
    QVERIFY(::stat(QFile::encodeName(path).constData(), &before) == 0);

    const PageEncoding::TextParts parts = [&text, partLength](const PageEncoding::TakePart &take) {
        for (qsizetype at = 0; at < text.size(); at += partLength)
            take(QStringView(text).sliced(at, qMin<qsizetype>(partLength, text.size() - at)));
    };
    const TextFile::SaveResult saved = TextFile::save(path, parts, encoding, bom);
    QCOMPARE(saved.status, TextFile::SaveResult::Saved);
    const QByteArray bytes = PageEncoding::encode(text, encoding, bom).bytes;
    QCOMPARE(readBytes(path), bytes);
    struct stat after {};
    QVERIFY(::stat(QFile::encodeName(path).constData(), &after) == 0);
    QCOMPARE(after.st_ino == before.st_ino, inPlace);
    QVERIFY(!saved.stamp.changedOnDisk());

    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY);
    QVERIFY(fd >= 0);
    const bool changed = ::pwrite(fd, bytes[bytes.size() / 2] == 'x' ? "y" : "x", 1, bytes.size() / 2) == 1;
    const struct timespec times[2] = {after.st_atim, after.st_mtim};
    QVERIFY(::close(fd) == 0 && changed && ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0);
    QVERIFY(saved.stamp.changedOnDisk());
}

QTEST_GUILESS_MAIN(TextFileTest)
#include "tst_textfile.moc"
