#include "dialogfixture.h"

#include <QFileSystemModel>
#include <QScopeGuard>

#ifdef Q_OS_LINUX
#include <sys/inotify.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

// The details Qt's file dialog lists for each entry, in Belarusian, gathered
// without opening any of the files.
class FileDetailsTest : public DialogFixture
{
    Q_OBJECT

private slots:
    void fileDetails_data();
    void fileDetails();
    void listingOpensNoFile();
};

void FileDetailsTest::fileDetails_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("bytes"); // -1: a folder
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("type");

    QTest::newRow("empty code file") << u"код.dll"_s << qint64(0) << u"0 Б"_s << u"Файл DLL"_s;
    QTest::newRow("bytes below a kilobyte") << u"кароткая.htm"_s << qint64(1023) << u"1023 Б"_s << u"HTML-старонка"_s;
    QTest::newRow("kilobytes, two decimals") << u"старонка.HTML"_s << qint64(6000) << u"5,86 КБ"_s << u"HTML-старонка"_s;
    QTest::newRow("megabytes") << u"нататкі.txt"_s << qint64(3 << 20) << u"3,00 МБ"_s << u"Тэкставы файл"_s;
    QTest::newRow("kind the program does not write") << u"малюнак.png"_s << qint64(1024) << u"1,00 КБ"_s << u"Файл"_s;
    QTest::newRow("folder: no size") << u"тэчка"_s << qint64(-1) << QString() << u"Тэчка"_s;
}

void FileDetailsTest::fileDetails()
{
    QFETCH(QString, name);
    QFETCH(qint64, bytes);
    QFETCH(QString, size);
    QFETCH(QString, type);

    QTemporaryDir folder(root.filePath(u"XXXXXX"_s));
    const QString path = folder.filePath(name);
    if (bytes < 0) {
        QVERIFY(QDir().mkdir(path));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(bytes));
    }
    const auto dialog = fileDialog(QFileDialog::AcceptOpen, folder.path());
    dialog->selectNameFilter(u"Усе файлы (*.*)"_s);
    const QModelIndex entry = shownEntry(dialog.get(), name);
    QVERIFY(entry.isValid());
    QCOMPARE(entry.siblingAtColumn(1).data().toString(), size);
    QCOMPARE(entry.siblingAtColumn(2).data().toString(), type);
}

void FileDetailsTest::listingOpensNoFile()
{
#ifdef Q_OS_LINUX
    // Names that do not settle a type, which Qt's own provider would look inside
    // for; in a folder such as /proc that reading never ends.
    QTemporaryDir folder(root.filePath(u"XXXXXX"_s));
    const QStringList names{u"нататкі"_s, u"README"_s, u"data.bin"_s, u"page.html"_s};
    for (const QString &name : names) {
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("<html>\r\n") > 0);
    }
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(watch >= 0);
    const auto closeWatch = qScopeGuard([watch] { ::close(watch); });
    QVERIFY(inotify_add_watch(watch, QFile::encodeName(folder.path()).constData(), IN_OPEN | IN_ACCESS) >= 0);

    const auto dialog = fileDialog(QFileDialog::AcceptOpen, folder.path());
    dialog->setNameFilter(u"*"_s); // names without a dot, too
    auto *files = dialog->findChild<QFileSystemModel *>();
    QVERIFY(files);
    for (const QString &name : names) {
        QVERIFY2(shownEntry(dialog.get(), name).isValid(), qPrintable(name));
        // Type and icon come with the details the model gathers for each entry.
        const QModelIndex entry = files->index(folder.filePath(name));
        QVERIFY2(QTest::qWaitFor([&] { return !files->type(entry).isEmpty(); }), qPrintable(name));
        QVERIFY(!files->fileIcon(entry).isNull());
    }
    dialog->hide();

    QStringList opened;
    char events[4096] __attribute__((aligned(alignof(inotify_event))));
    for (ssize_t length; (length = ::read(watch, events, sizeof events)) > 0;) {
        for (const char *at = events; at < events + length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(at);
            if (event->len > 0) // the folder itself is read to list it; an entry must not be
                opened << QString::fromUtf8(event->name);
            at += sizeof(inotify_event) + event->len;
        }
    }
    QVERIFY2(opened.isEmpty(), qPrintable(opened.join(u", "_s)));
#else
    QSKIP("needs inotify");
#endif
}

QTEST_MAIN(FileDetailsTest)
#include "tst_filedetails.moc"
