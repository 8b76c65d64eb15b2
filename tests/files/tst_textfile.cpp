#include "filehelpers.h"
#include "textfile.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>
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

QTEST_GUILESS_MAIN(TextFileTest)
#include "tst_textfile.moc"
