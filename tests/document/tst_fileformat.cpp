/*
 * Checks the conversion between a page's bytes and the text the editor holds, in both directions.
 * The two table-driven tests call PageEncoding directly: one decodes a file and encodes the
 * expected text again, the other encodes characters that can turn up in the editor. The
 * byte-by-byte test takes its expected characters from a decoder outside PageEncoding, so a wrong
 * table entry cannot confirm itself. The last test sends the bytes through a real TEditForm,
 * loading and saving a file. The settings folder is prepared once, before any of them runs.
 */
#include "mdiedit.h"
#include "sourceeditor.h"
#include "testhelpers.h"
#include "testsupport.h"
#include "textfile.h"

#include <QAction>
#include <QProcess>
#include <QSet>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

class FileFormatTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls this before each test function and again before each data row, while
    // initTestCase runs a single time at the start.
    void init() { failOnQtWarnings(); }

    void readAndWrite_data();
    void readAndWrite();
    void editorText_data();
    void editorText();
    void everyByteMatchesTheSystemCodePage();
    void everyByteSurvivesTheWindow();

private:
    QTemporaryDir settings;
};

void FileFormatTest::initTestCase()
{
    QVERIFY(settings.isValid());
    keepQtSettingsIn(settings.path());
}

void FileFormatTest::readAndWrite_data()
{
    // file is decoded to text, and text is encoded to written. The first and last differ where the
    // breaks were not CR LF: text holds a plain LF for a break, and encoding writes CR LF for it.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("written");

    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << u"a\nb\n"_s << QByteArray("a\r\nb\r\n");
    QTest::newRow("lone CR") << QByteArray("a\rb\r") << u"a\nb\n"_s << QByteArray("a\r\nb\r\n");
    QTest::newRow("lone LF") << QByteArray("a\nb\n") << u"a\nb\n"_s << QByteArray("a\r\nb\r\n");
    // Only CR followed by LF makes one break. Here LF ends a line, and the CR after it stands
    // before b, so it ends another.
    QTest::newRow("LF CR is two breaks") << QByteArray("a\n\rb") << u"a\n\nb"_s << QByteArray("a\r\n\r\nb");
    QTest::newRow("CR CR LF is two breaks") << QByteArray("a\r\r\nb") << u"a\n\nb"_s << QByteArray("a\r\n\r\nb");
    QTest::newRow("no final break") << QByteArray("<p>\r\nend") << u"<p>\nend"_s << QByteArray("<p>\r\nend");
    QTest::newRow("only a break") << QByteArray("\n") << u"\n"_s << QByteArray("\r\n");
    QTest::newRow("empty file") << QByteArray("") << QString() << QByteArray("");
    // The length has to be given, or the array would stop at the first NUL and the row would hold
    // just "ab\r\n". The 12 bytes are the eleven spelled out and the literal's own terminator.
    QTest::newRow("bytes after the first NUL dropped")
        << QByteArray("ab\r\n\0cd\0e\r\n", 12) << u"ab\n"_s << QByteArray("ab\r\n");
    QTest::newRow("NUL first") << QByteArray("\0abc", 4) << QString() << QByteArray("");
    QTest::newRow("Cyrillic")
        << QByteArray("\xcf\xf0\xfb\xe2\xb3\xf2\xe0\xed\xed\xe5 \xb8\xa8\xa2\xa1\r\n")
        << u"Прывітанне ёЁўЎ\n"_s
        << QByteArray("\xcf\xf0\xfb\xe2\xb3\xf2\xe0\xed\xed\xe5 \xb8\xa8\xa2\xa1\r\n");
}

void FileFormatTest::readAndWrite()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, text);
    QFETCH(QByteArray, written);

    QCOMPARE(PageEncoding::decode(file).text, text);
    // Encodes the expected text, not the result of decode, so each direction is measured against
    // the table.
    const PageEncoding::Encoded encoded = PageEncoding::encode(text, PageEncoding::Encoding::Windows1251);
    QCOMPARE(encoded.bytes, written);
    QCOMPARE(encoded.unencodableCount, 0);
}

void FileFormatTest::editorText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<qsizetype>("firstUnencodable");
    QTest::addColumn<qsizetype>("unencodableCount");

    // firstUnencodable is an index in UTF-16 units, with -1 when everything can be written. Both
    // separators and a lone CR become CR LF, as a plain LF does.
    QTest::newRow("editor's line break") << u"a\u2029b"_s << QByteArray("a\r\nb") << qsizetype(-1) << qsizetype(0);
    QTest::newRow("line separator") << u"a\u2028b"_s << QByteArray("a\r\nb") << qsizetype(-1) << qsizetype(0);
    QTest::newRow("CR") << u"a\rb"_s << QByteArray("a\r\nb") << qsizetype(-1) << qsizetype(0);
    QTest::newRow("Polish letter") << u"abł ł"_s << QByteArray() << qsizetype(2) << qsizetype(2);
    // An emoji takes two UTF-16 units but counts as one character: the first starts at index 1,
    // and the two together give 2, not 4.
    QTest::newRow("emoji counted once") << u"x😀y😀"_s << QByteArray() << qsizetype(1) << qsizetype(2);
    QTest::newRow("lone high surrogate") << QString(QChar(0xD800)) + u'a' << QByteArray() << qsizetype(0) << qsizetype(1);
    QTest::newRow("lone low surrogate") << u'a' + QString(QChar(0xDC00)) << QByteArray() << qsizetype(1) << qsizetype(1);
}

void FileFormatTest::editorText()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, written);
    QFETCH(qsizetype, firstUnencodable);
    QFETCH(qsizetype, unencodableCount);

    const PageEncoding::Encoded encoded = PageEncoding::encode(text, PageEncoding::Encoding::Windows1251);
    QCOMPARE(encoded.unencodableCount, unencodableCount);
    QCOMPARE(encoded.firstUnencodable, firstUnencodable);
    // The bytes are compared only when nothing was refused; the empty arrays in the other rows are
    // placeholders, not expectations.
    if (unencodableCount == 0)
        QCOMPARE(encoded.bytes, written);
}

namespace {

// The characters of bytes as the system decodes Windows-1251, or a null string.
QString systemDecoding(const QByteArray &bytes)
{
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("CP1251"), QStringLiteral("-t"), QStringLiteral("UTF-8")});
    if (iconv.waitForStarted()) {
        iconv.write(bytes);
        // Closing the channel marks the end of input; without it iconv would go on waiting and
        // never finish.
        iconv.closeWriteChannel();
        // A non-zero exit code means iconv met something it could not convert, so partial output
        // is never taken as the reference.
        if (iconv.waitForFinished() && iconv.exitStatus() == QProcess::NormalExit && iconv.exitCode() == 0)
            return QString::fromUtf8(iconv.readAllStandardOutput());
    }
    QStringDecoder icu("windows-1251");
    if (!icu.isValid())
        return {};
    // Storing the result in a QString is what runs the decoding, so hasError must be asked after
    // this line.
    QString text = icu.decode(bytes);
    return icu.hasError() ? QString() : text;
}

QString codePoint(char16_t u)
{
    return QStringLiteral("U+%1").arg(uint(u), 4, 16, QLatin1Char('0')).toUpper();
}

}

void FileFormatTest::everyByteMatchesTheSystemCodePage()
{
    // 0x98 is undefined in the code page, so the system has no character for it.
    QByteArray bytes;
    // Zero is left out because decoding ends at a NUL. That leaves 254 bytes once 0x98 is skipped.
    for (int b = 0x01; b <= 0xFF; ++b) {
        if (b != 0x98)
            bytes += char(b);
    }
    const QString reference = systemDecoding(bytes);
    if (reference.isNull())
        QSKIP("Neither iconv nor Qt's ICU codecs can decode Windows-1251 here");
    // Equal sizes let one index serve both: reference[i] is the character of bytes[i].
    QCOMPARE(reference.size(), bytes.size());

    // 0x98 starts in the set because it is not among bytes, yet PageEncoding maps it to U+0098 and
    // back, as checked after the loop.
    QSet<char16_t> inCodePage{0x98};
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const QByteArray byte = bytes.mid(i, 1);
        const QChar ch = reference[i];
        inCodePage.insert(ch.unicode());
        // CR and LF both decode to a plain LF, which encodes as two bytes, so neither can come
        // back as the single byte it was.
        if (ch == u'\n' || ch == u'\r') {
            QCOMPARE(PageEncoding::decode(byte).text, u"\n"_s);
            continue;
        }
        QCOMPARE(PageEncoding::decode(byte).text, QString(ch));
        QCOMPARE(PageEncoding::encode(QString(ch), PageEncoding::Encoding::Windows1251).bytes, byte);
    }
    QCOMPARE(PageEncoding::decode("\x98").text, QString(QChar(0x98)));
    QCOMPARE(PageEncoding::encode(QString(QChar(0x98)), PageEncoding::Encoding::Windows1251).bytes, QByteArray("\x98"));

    // No other character of the basic plane may slip through as some byte.
    for (char16_t u = 1; u != 0; ++u) {
        // The two separators are outside the code page but are written as line breaks, so they are
        // not refused.
        if (inCodePage.contains(u) || u == QChar::LineSeparator || u == QChar::ParagraphSeparator)
            continue;
        if (PageEncoding::encode(QString(QChar(u)), PageEncoding::Encoding::Windows1251).unencodableCount != 1)
            QFAIL(qPrintable(codePoint(u) + QStringLiteral(" is not in the code page, yet it was not refused")));
    }
}

void FileFormatTest::everyByteSurvivesTheWindow()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QByteArray bytes;
    for (int b = 0x01; b <= 0xFF; ++b) {
        // A lone CR or LF would be saved as CR LF and spoil the comparison, so breaks go in as
        // pairs, after 32, 64 and so on up to 224. The last bytes have no break after them.
        if (b != '\n' && b != '\r')
            bytes += char(b);
        if (b % 32 == 0)
            bytes += "\r\n";
    }
    const QString path = dir.filePath(QStringLiteral("all.txt"));
    QVERIFY(writeBytes(path, bytes));

    TEditForm form;
    form.LoadFile(path);
    const QString held = form.editor()->rawText();
    // Bytes 0xA0 and 0xAD are looked for in the editor itself, since a no-break space turned into
    // a plain one would already be lost before saving.
    QVERIFY(held.contains(QChar(QChar::Nbsp)));
    QVERIFY(held.contains(QChar(0x00AD)));

    // With the file gone, the bytes read back below can only come from the save.
    QVERIFY(QFile::remove(path));
    form.findChild<QAction *>(QStringLiteral("Save1"))->trigger();
    QCOMPARE(readBytes(path), bytes);
    QVERIFY(!form.isModified());
}

QTEST_MAIN(FileFormatTest)
#include "tst_fileformat.moc"
