/*
 * Checks the conversion between a page's bytes and its text in UTF-8 and Windows-1251, in both
 * directions. Each test has a partner ending in _data that fills a table; Qt Test then runs the
 * test once per row, and it fetches the columns by name, so names and types must agree on both
 * sides. Bytes go through decode into a text whose lines end in LF, and encode turns such a text
 * back into bytes with CR LF, which several tests compare with the file they started from. The
 * helpers at the top build input and expected bytes from one Belarusian string.
 */
#include "cp1251.h"
#include "pageencoding.h"
#include "testsupport.h"

#include <QStringDecoder>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using PageEncoding::Encoding;

namespace {

// Gives one byte for each UTF-16 unit, so a position in the text is also a position in the bytes.
// Pass it characters that Windows-1251 has.
QByteArray cp1251(const QString &text)
{
    QByteArray bytes;
    for (const QChar ch : text)
        bytes += char(Cp1251::fromUnicode(ch));
    return bytes;
}

QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

// In Windows-1251 the first letter, Б, is the byte C1, which no valid UTF-8 contains. The legacy
// form is therefore malformed from its very first byte, and rows that put it after a head expect
// malformedAt to equal the head's size.
const QString belarusian = u"Беларусь і ўсё, што ёсць"_s;
// The tests have local variables of the same name, which is why one of them has to write ::bom to
// reach this one.
const QByteArray bom("\xEF\xBB\xBF");

// A comment that fills the file up to the given size.
QByteArray paddingTo(qsizetype size)
{
    // The comment's delimiters take 4 + 3 = 7 bytes, so the size must be at least 7. For 1024
    // there are 1017 letters x between them.
    return "<!--" + QByteArray(size - 7, 'x') + "-->";
}

}

Q_DECLARE_METATYPE(Encoding)

class PageEncodingTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init before every data row, so the setting is renewed for each of them.
    void init() { failOnQtWarnings(); }

    void sniffing_data();
    void sniffing();
    void lineBreaks_data();
    void lineBreaks();
    void malformedUtf8_data();
    void malformedUtf8();
    void labels_data();
    void labels();
    void declarationOfTheText_data();
    void declarationOfTheText();
    void encoding_data();
    void encoding();
    void charactersTheDocumentBreaksAt_data();
    void charactersTheDocumentBreaksAt();
};

// Each row gives a whole file and what decode must make of it. The columns are streamed in the
// order they are declared here, so a new one also needs its place in the add lambda below.
void PageEncodingTest::sniffing_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Encoding>("encoding");
    QTest::addColumn<bool>("bom");
    QTest::addColumn<qsizetype>("malformedAt"); // -1: the user is told nothing
    QTest::addColumn<QString>("text");

    const auto utf = Encoding::Utf8;
    const auto win = Encoding::Windows1251;
    const QByteArray valid = utf8(belarusian);      // valid UTF-8 with multi-byte sequences
    const QByteArray legacy = cp1251(belarusian);   // not valid UTF-8
    QString mojibake; // the UTF-8 bytes as Windows-1251 shows them
    // The cast matters where char is signed: without it a byte above 7F would reach the table as a
    // negative number.
    for (const char byte : valid)
        mojibake += Cp1251::toUnicode(static_cast<unsigned char>(byte));
    const auto add = [](const char *name, const QByteArray &file, Encoding encoding, bool bom, qsizetype malformedAt,
                        const QString &text) { QTest::newRow(name) << file << encoding << bom << malformedAt << text; };

    // A byte-order mark
    add("BOM, UTF-8", bom + valid, utf, true, -1, belarusian);
    // The same kind of content without a mark is read as Windows-1251 (see the pure ASCII row), so
    // here the mark alone decides.
    add("BOM, ASCII only", bom + "<p>a</p>", utf, true, -1, u"<p>a</p>"_s);
    add("BOM, nothing after it", bom, utf, true, -1, QString());
    // One mark is taken off; the second stays in the text as U+FEFF and is written out again as EF
    // BB BF, which keeps the round trip exact.
    add("BOM twice: the second is text", bom + bom + "a", utf, true, -1, u"\uFEFFa"_s);
    // The mark outranks a declaration that contradicts it, and the declaration stays in the text
    // as it was written.
    add("BOM over a Windows-1251 declaration", bom + "<meta charset=windows-1251>" + valid, utf, true, -1,
        u"<meta charset=windows-1251>"_s + belarusian);
    // C3 needs a continuation byte and "(" is none, so the file is malformed at byte 4, counted
    // from the start with the three mark bytes and the "a" included. The fallback drops the bom
    // flag and shows the mark as the letters п»ї; otherwise writing back would lose it or write it
    // twice.
    add("BOM, malformed: every byte as Windows-1251", bom + "a\xC3(", win, false, 4, u"п»їaГ("_s);

    // A declaration, each form
    const auto declared = [&](const char *name, const QByteArray &head, Encoding encoding) {
        // The body follows the declared encoding, so declaration and bytes agree and malformedAt
        // is -1 in all these rows. The heads are plain ASCII, which lets fromLatin1 give their
        // expected text.
        const QByteArray body = encoding == utf ? valid : legacy;
        add(name, head + body, encoding, false, -1, QString::fromLatin1(head).replace(u"\r\n"_s, u"\n"_s) + belarusian);
    };
    declared("charset, double quotes", "<meta charset=\"utf-8\">", utf);
    declared("charset, single quotes, upper case", "<META CharSet='UTF-8'>", utf);
    declared("charset, no quotes", "<meta charset=utf8>", utf);
    declared("charset, spaces around = and inside quotes", "<meta  charset = \" utf-8 \" >", utf);
    declared("charset, after another attribute", "<meta name=x charset=utf-8>", utf);
    declared("charset, self-closing", "<meta charset=\"utf-8\"/>", utf);
    declared("charset, slash before it", "<meta/charset=utf-8>", utf);
    // This head has CR LF inside the tag. It is the reason why the lambda replaces line breaks in
    // the expected text.
    declared("charset, line breaks between attributes", "<meta\r\ncharset=\"utf-8\"\r\n>", utf);
    declared("http-equiv then content", "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">", utf);
    declared("content then http-equiv", "<meta content='text/html;charset=UTF-8' http-equiv=content-type>", utf);
    declared("content, quoted label", "<meta http-equiv=content-type content=\"text/html; charset='utf-8'\">", utf);
    declared("content, spaces around =", "<meta http-equiv=content-type content=\"text/html; charset = utf-8\">", utf);
    declared("content, a word charset before the real one",
             "<meta http-equiv=content-type content=\"nocharset; charset=utf-8\">", utf);
    declared("after a doctype, a comment and other tags",
             "<!DOCTYPE html><!-- x --><html lang=\"be\"><head><title>a</title><meta charset=utf-8>", utf);
    // A tag that can be read byte by byte shows that the file is not UTF-16, whatever its label
    // says.
    declared("UTF-16 declared means UTF-8", "<meta charset=\"utf-16\">", utf);
    declared("unknown label skipped, the next declaration counts", "<meta charset=koi8-r><meta charset=utf-8>", utf);
    // The charset attribute wins although it comes after content, so the order of the two does not
    // matter. For the same attribute given twice, a few rows below, the order does.
    declared("the charset attribute overrides content",
             "<meta http-equiv=content-type content=\"text/html; charset=windows-1251\" charset=utf-8>", utf);
    declared("Windows-1251 declared", "<meta charset=\"windows-1251\">", win);
    declared("cp1251 in content", "<meta http-equiv=\"content-type\" content=\"text/html; charset=cp1251\">", win);
    declared("the first of two declarations counts", "<meta charset=x-cp1251><meta charset=utf-8>", win);
    declared("a repeated attribute: the first counts", "<meta charset=windows-1251 charset=utf-8>", win);
    // Declaration and bytes disagree here: the bytes alone would pass as UTF-8, yet the
    // declaration wins. Every byte becomes a character of its own, as collected in mojibake.
    add("Windows-1251 declared over valid UTF-8", "<meta charset=cp1251>" + valid, win, false, -1,
        u"<meta charset=cp1251>"_s + mojibake);
    // The tag takes 20 bytes and the CR LF two, so the first bad byte is at 22. The position
    // counts bytes of the file, not characters of the text, where the break has shrunk to one LF.
    add("declared UTF-8, malformed: every byte as Windows-1251", "<meta charset=utf-8>\r\n" + legacy, win, false, 22,
        u"<meta charset=utf-8>\n"_s + belarusian);
    // The comment takes 5 bytes and the tag 20. A malformedAt of 25 rather than -1 shows that the
    // tag was found after the comment and its UTF-8 was tried.
    add("<!--> is a whole comment", "<!--><meta charset=utf-8>" + legacy, win, false, 25,
        u"<!--><meta charset=utf-8>"_s + belarusian);

    // What is not a declaration: the file's bytes decide (this text is not valid UTF-8)
    const auto notDeclared = [&](const char *name, const QByteArray &head) {
        // The -1 is what proves the point. Had the head counted as a declaration of UTF-8, the
        // legacy text after it would be reported as malformed at the head's size, as in the rows
        // above.
        add(name, head + legacy, win, false, -1, QString::fromLatin1(head) + belarusian);
    };
    notDeclared("content without http-equiv", "<meta content=\"text/html; charset=utf-8\">");
    notDeclared("http-equiv other than Content-Type", "<meta http-equiv=refresh content=\"0; charset=utf-8\">");
    notDeclared("in a comment", "<!-- <meta charset=\"utf-8\"> -->");
    notDeclared("in another tag's attribute", "<p title=\"<meta charset=utf-8>\">");
    notDeclared("in a processing instruction", "<?x <meta charset=utf-8> ?>");
    notDeclared("no space after meta", "<metacharset=utf-8>");
    notDeclared("unknown label", "<meta charset=\"utf-9\">");
    // An unquoted value runs on to the next space or >, so the label here is "utf-8/", which is
    // unknown. In the self-closing row above the closing quote ends the value before the slash.
    notDeclared("a label with a slash glued on", "<meta charset=utf-8/>");
    const QByteArray late = "<meta charset=utf-8>";
    // The tag starts at offset 1024, just behind the part that is searched.
    notDeclared("past the first 1024 bytes", paddingTo(1024) + late);
    // The padding is 1005 bytes and the tag 20, which makes 1025: the closing > is one byte too
    // far, and a tag that is cut off does not count.
    notDeclared("across the 1024th byte", paddingTo(1024 - late.size() + 1) + late);
    // With 1004 bytes of padding the tag ends exactly at 1024 and counts. The legacy text starts
    // right after it, so its first byte, at offset 1024, is the malformed one.
    add("ending at the 1024th byte", paddingTo(1024 - late.size()) + late + legacy, win, false, 1024,
        QString::fromLatin1(paddingTo(1024 - late.size()) + late) + belarusian);

    // No mark, no declaration
    add("valid UTF-8 Belarusian", valid + "\r\n", utf, false, -1, belarusian + u'\n');
    // Bytes below 80 read the same in both encodings. Without a mark or a declaration such a file
    // is taken as Windows-1251.
    add("pure ASCII", "<html>\r\n</html>", win, false, -1, u"<html>\n</html>"_s);
    add("Windows-1251 Belarusian", legacy, win, false, -1, belarusian);
    // "Рў" is D0 A2, a valid UTF-8 pair; the rest of the text is not UTF-8.
    add("Windows-1251 with UTF-8-like pairs", cp1251(u"Рўсь ўРў"_s), win, false, -1, u"Рўсь ўРў"_s);
    // A Windows-1251 text that is all valid UTF-8 reads as UTF-8, and writes back the same bytes.
    add("Windows-1251 that is valid UTF-8 throughout", cp1251(u"Рў"_s), utf, false, -1, u"Т"_s);
    // C0 AF would be "/" in a longer form than needed, which UTF-8 forbids. Nothing declared
    // UTF-8, so the file is simply Windows-1251 and the user is told nothing.
    add("overlong UTF-8", "a\xC0\xAF", win, false, -1, u"aАЇ"_s);
    // FF would make the file malformed if it were looked at. The length 2 is given because the
    // constructor would otherwise stop at the NUL and leave both bytes out.
    add("a NUL ends the file, also for the sniffing", valid + QByteArray("\0\xFF", 2), utf, false, -1, belarusian);
    add("empty file", "", win, false, -1, QString());
}

// Decodes the row's file, compares every field, then encodes the result with the encoding and mark
// that decode reported. The second half checks that opening and saving a page changes nothing, so
// the table's files use no line break but CR LF.
void PageEncodingTest::sniffing()
{
    QFETCH(QByteArray, file);
    QFETCH(Encoding, encoding);
    QFETCH(bool, bom);
    QFETCH(qsizetype, malformedAt);
    QFETCH(QString, text);

    const PageEncoding::Decoded decoded = PageEncoding::decode(file);
    QCOMPARE(decoded.encoding, encoding);
    QCOMPARE(decoded.bom, bom);
    QCOMPARE(decoded.malformedAt, malformedAt);
    // The fetched bom is the expected flag, and it is false when a marked file is malformed. The
    // file's own first bytes have to be asked instead.
    QCOMPARE(decoded.malformedUnderBom, malformedAt >= 0 && file.startsWith(::bom));
    QCOMPARE(decoded.text, text);
    QVERIFY(!decoded.text.contains(QChar::ReplacementCharacter));

    // Written back in the encoding it was read with: the same bytes, up to the NUL, with CR LF.
    const PageEncoding::Encoded encoded = PageEncoding::encode(decoded.text, decoded.encoding, decoded.bom);
    QCOMPARE(encoded.unencodableCount, 0);
    // The text ends at the first NUL, so the bytes from there on cannot come back and are left out
    // of the comparison.
    const qsizetype nul = file.indexOf('\0');
    QCOMPARE(encoded.bytes, nul < 0 ? file : file.first(nul));
}

void PageEncodingTest::lineBreaks_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("text");

    // Every way a line can end becomes one LF, in both encodings.
    const QByteArray breaks = "a\r\nb\rc\nd\n\re\r\r\nf\r";
    const QString unified = u"a\nb\nc\nd\n\ne\n\nf\n"_s;
    QTest::newRow("Windows-1251") << cp1251(belarusian) + breaks << belarusian + unified;
    QTest::newRow("UTF-8") << utf8(belarusian) + breaks << belarusian + unified;
    QTest::newRow("only a CR") << QByteArray("\r") << u"\n"_s;
}

void PageEncodingTest::lineBreaks()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, text);
    // Read in one direction only: a lone CR or LF would be written as CR LF, so these files do not
    // come back byte for byte.
    QCOMPARE(PageEncoding::decode(file).text, text);
}

// The index is the byte where the broken sequence starts, not the one where it breaks. Line and
// column count from 1, and the column counts bytes: after the two bytes of "б" a bad byte is in
// column 3. Valid rows have index -1, and their zeros are not used.
void PageEncodingTest::malformedUtf8_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qsizetype>("index");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");

    QTest::newRow("lone continuation byte") << QByteArray("ab\x80") << qsizetype(2) << 1 << 3;
    QTest::newRow("lead byte not followed") << QByteArray("\xD0\xB1\xD0z") << qsizetype(2) << 1 << 3;
    QTest::newRow("cut at the end") << QByteArray("a\r\nb\xE2\x82") << qsizetype(4) << 2 << 2;
    QTest::newRow("overlong two bytes") << QByteArray("\xC1\xBF") << qsizetype(0) << 1 << 1;
    QTest::newRow("overlong three bytes") << QByteArray("\xE0\x80\xAF") << qsizetype(0) << 1 << 1;
    // These bytes would spell U+D800, half of a surrogate pair, which UTF-8 may not encode.
    QTest::newRow("surrogate") << QByteArray("x\xED\xA0\x80") << qsizetype(1) << 1 << 2;
    QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << qsizetype(0) << 1 << 1;
    QTest::newRow("F5 never occurs") << QByteArray("\xF5\x80\x80\x80") << qsizetype(0) << 1 << 1;
    QTest::newRow("after lone CR and lone LF") << QByteArray("a\rb\nc\r\n\xFF") << qsizetype(7) << 4 << 1;
    QTest::newRow("after a valid four-byte sequence") << QByteArray("\xF0\x9F\x98\x80\xFE") << qsizetype(4) << 1 << 5;
    // U+FFFD can be part of a good file, so finding it in a decoded text would not prove that the
    // bytes were malformed.
    QTest::newRow("valid: U+FFFD itself") << QByteArray("\xEF\xBF\xBD") << qsizetype(-1) << 0 << 0;
    QTest::newRow("valid: highest code point") << QByteArray("\xF4\x8F\xBF\xBF") << qsizetype(-1) << 0 << 0;
}

void PageEncodingTest::malformedUtf8()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qsizetype, index);
    QFETCH(int, line);
    QFETCH(int, column);

    QCOMPARE(PageEncoding::firstMalformedUtf8(bytes), index);
    // Qt's decoder serves as a second opinion on each row. Stateless makes it report a sequence
    // cut off at the end as an error instead of waiting for more bytes.
    QStringDecoder qt(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode hands back a proxy and the work is done on conversion to QString, so the text must be
    // stored before hasError is asked.
    const QString decodedByQt = qt.decode(bytes);
    QVERIFY(!decodedByQt.isNull());
    QCOMPARE(qt.hasError(), index >= 0);

    const QByteArray declared = "<meta charset=utf-8>" + bytes;
    const PageEncoding::Decoded decoded = PageEncoding::decode(declared);
    if (index < 0) {
        QCOMPARE(decoded.encoding, Encoding::Utf8);
        return;
    }
    QCOMPARE(decoded.encoding, Encoding::Windows1251);
    // The declaration in front takes 20 bytes. The place below is looked up in the undecorated
    // bytes instead, so the table's line and column hold as they are.
    QCOMPARE(decoded.malformedAt, index + 20);
    const PageEncoding::Place place = PageEncoding::placeOf(bytes, index);
    QCOMPARE(place.line, line);
    QCOMPARE(place.column, column);
    // Every byte survives.
    QByteArray expected = declared;
    // The order matters: pairs become LF first, or their CR would count as a break of its own, and
    // the last step widens each LF again.
    expected.replace("\r\n", "\n").replace('\r', '\n').replace("\n", "\r\n");
    QCOMPARE(PageEncoding::encode(decoded.text, decoded.encoding).bytes, expected);
}

// The encoding is an int here so that -1 can stand for no match, which the enum cannot express.
void PageEncodingTest::labels_data()
{
    QTest::addColumn<QByteArray>("label");
    QTest::addColumn<int>("encoding"); // -1: not one of ours

    const int utf = int(Encoding::Utf8);
    const int win = int(Encoding::Windows1251);
    for (const char *label : {"utf-8", "utf8", "unicode-1-1-utf-8", "unicode11utf8", "unicode20utf8", "x-unicode20utf8"})
        QTest::newRow(label) << QByteArray(label) << utf;
    for (const char *label : {"windows-1251", "cp1251", "x-cp1251"})
        QTest::newRow(label) << QByteArray(label) << win;
    for (const char *label : {"utf-16", "utf-16le", "utf-16be", "unicode", "ucs-2"})
        QTest::newRow(label) << QByteArray(label) << utf;
    // White space around a label is ignored, form feed included, but the next row shows that a
    // space inside it is not.
    QTest::newRow("case and whitespace") << QByteArray(" \tWindows-1251\f\r\n") << win;
    QTest::newRow("inner space") << QByteArray("utf- 8") << -1;
    QTest::newRow("another encoding") << QByteArray("koi8-r") << -1;
    QTest::newRow("Latin-1") << QByteArray("iso-8859-1") << -1;
    QTest::newRow("a prefix of a label") << QByteArray("utf") << -1;
    QTest::newRow("empty") << QByteArray() << -1;
}

void PageEncodingTest::labels()
{
    QFETCH(QByteArray, label);
    QFETCH(int, encoding);

    const std::optional<Encoding> found = PageEncoding::fromLabel(label);
    QCOMPARE(found ? int(*found) : -1, encoding);
}

void PageEncodingTest::declarationOfTheText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("encoding"); // -1: none

    const QString meta = u"<meta charset=\"utf-8\">"_s;
    QTest::newRow("none") << u"<p>Беларусь</p>"_s << -1;
    QTest::newRow("typed into a page") << u"<head>\u2029"_s + meta + u"\u2029</head>"_s << int(Encoding::Utf8);
    QTest::newRow("Windows-1251") << u"<meta charset=cp1251>"_s << int(Encoding::Windows1251);
    // Each letter is one byte of Windows-1251, each line break two bytes.
    QTest::newRow("after 1000 letters") << QString(1000, u'ж') + meta << int(Encoding::Utf8);
    // The tag has 22 characters. After 1000 letters it ends at byte 1022, within the first 1024;
    // here it would end at 1032.
    QTest::newRow("after 1010 letters") << QString(1010, u'ж') + meta << -1;
    QTest::newRow("after 500 line breaks") << QString(500, QChar::ParagraphSeparator) + meta << int(Encoding::Utf8);
    // 510 breaks of two bytes and the tag make 1042 bytes, while 500 breaks leave it ending at
    // 1022.
    QTest::newRow("after 510 line breaks") << QString(510, QChar::ParagraphSeparator) + meta << -1;
}

void PageEncodingTest::declarationOfTheText()
{
    QFETCH(QString, text);
    QFETCH(int, encoding);

    const std::optional<Encoding> found = PageEncoding::declaredIn(text);
    QCOMPARE(found ? int(*found) : -1, encoding);
}

// firstUnencodable is a UTF-16 index into the text, while the count takes a surrogate pair as one
// character. Rows with something to refuse leave bytes empty, and that column is then not
// compared.
void PageEncodingTest::encoding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Encoding>("encoding");
    QTest::addColumn<bool>("bom");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qsizetype>("firstUnencodable");
    QTest::addColumn<qsizetype>("unencodableCount");

    const auto utf = Encoding::Utf8;
    const auto win = Encoding::Windows1251;
    const QString emoji = u"x😀y"_s;
    // U+2029, LF and CR each become CR LF, but U+2028 is kept as a character of its own in three
    // bytes.
    QTest::newRow("UTF-8, line breaks") << u"a\u2029b\nc\rd\u2028"_s << utf << false << QByteArray("a\r\nb\r\nc\r\nd\xE2\x80\xA8")
                                        << qsizetype(-1) << qsizetype(0);
    QTest::newRow("UTF-8, with BOM") << u"ў"_s << utf << true << QByteArray("\xEF\xBB\xBF\xD1\x9E") << qsizetype(-1)
                                     << qsizetype(0);
    QTest::newRow("UTF-8, with BOM, empty") << QString() << utf << true << QByteArray("\xEF\xBB\xBF") << qsizetype(-1)
                                            << qsizetype(0);
    QTest::newRow("UTF-8, any character") << u"łž€"_s + emoji << utf << false << utf8(u"łž€"_s + emoji) << qsizetype(-1)
                                          << qsizetype(0);
    // The halves are at 2 and 5 with a break and a letter between them, so they form no pair and
    // are counted separately.
    QTest::newRow("UTF-8, lone high surrogate") << u"ab"_s + QChar(0xD83D) + u"\u2029c"_s + QChar(0xDE00) << utf << false
                                                << QByteArray() << qsizetype(2) << qsizetype(2);
    QTest::newRow("UTF-8, lone low surrogate first") << QString(QChar(0xDC00)) + emoji << utf << false << QByteArray()
                                                     << qsizetype(0) << qsizetype(1);
    QTest::newRow("Windows-1251, Belarusian") << u"Ўў Ёё Іі"_s << win << false << cp1251(u"Ўў Ёё Іі"_s) << qsizetype(-1)
                                              << qsizetype(0);
    QTest::newRow("Windows-1251, a letter it lacks") << u"abł"_s << win << false << QByteArray() << qsizetype(2) << qsizetype(1);
    QTest::newRow("Windows-1251, emoji counted once") << emoji + emoji << win << false << QByteArray() << qsizetype(1)
                                                      << qsizetype(2);
    QTest::newRow("Windows-1251, U+2028 is no line break") << u"a\u2028"_s << win << false << QByteArray() << qsizetype(1)
                                                           << qsizetype(1);
    QTest::newRow("Windows-1251, lone surrogate") << u"a"_s + QChar(0xD800) << win << false << QByteArray() << qsizetype(1)
                                                  << qsizetype(1);
    // The break takes one place in the text though it is written as two bytes, so the emoji after
    // а, б, the break, в and x is at 5.
    QTest::newRow("Windows-1251, the first it lacks late") << u"аб\u2029в"_s + emoji + u"ł"_s << win << false << QByteArray()
                                                          << qsizetype(5) << qsizetype(2);
    // The mark belongs to UTF-8: with Windows-1251 the flag is ignored and nothing is written.
    QTest::newRow("Windows-1251, empty") << QString() << win << true << QByteArray() << qsizetype(-1) << qsizetype(0);
}

namespace {

// The text in parts cut at the given places.
PageEncoding::TextParts cutAt(QStringView text, const QList<qsizetype> &cuts)
{
    // The view is captured without its characters, so the text must outlive the returned function.
    // The list of cuts is copied.
    return [text, cuts](const PageEncoding::TakePart &take) {
        qsizetype from = 0;
        // The text's end is added as a last cut so that the remainder is handed over too. A cut at
        // 0 or a repeated one gives no empty part, and a false from take ends the walk.
        for (const qsizetype cut : cuts + QList<qsizetype>{text.size()}) {
            if (cut > from && !take(text.sliced(from, cut - from)))
                return;
            from = qMax(from, cut);
        }
    };
}

}

void PageEncodingTest::encoding()
{
    QFETCH(QString, text);
    QFETCH(Encoding, encoding);
    QFETCH(bool, bom);
    QFETCH(QByteArray, bytes);
    QFETCH(qsizetype, firstUnencodable);
    QFETCH(qsizetype, unencodableCount);

    const PageEncoding::Encoded encoded = PageEncoding::encode(text, encoding, bom);
    QCOMPARE(encoded.firstUnencodable, firstUnencodable);
    QCOMPARE(encoded.unencodableCount, unencodableCount);
    // In parts, cut at any place but inside a pair, alone or together: the same, counted in the whole text.
    QList<qsizetype> everyPlace;
    for (qsizetype cut = 0; cut <= text.size(); ++cut) {
        // The tests for both ends come first because there is no unit before the start or after
        // the end to look at. For "x😀y" the places are 0, 1, 3 and 4.
        if (cut == 0 || cut == text.size() || !(text[cut - 1].isHighSurrogate() && text[cut].isLowSurrogate()))
            everyPlace.append(cut);
    }
    // The first list cuts at all places at once, which makes every character a part; the lists
    // added after it hold one cut each.
    QList<QList<qsizetype>> cuts{everyPlace};
    for (const qsizetype cut : std::as_const(everyPlace))
        cuts.append(QList<qsizetype>{cut});
    for (const QList<qsizetype> &at : std::as_const(cuts)) {
        const PageEncoding::TextParts parts = cutAt(text, at);
        const PageEncoding::Unencodable found = PageEncoding::unencodable(parts, encoding);
        QCOMPARE(found.position, firstUnencodable);
        QCOMPARE(found.count, unencodableCount);
        if (firstUnencodable >= 0) {
            QCOMPARE(found.codePoint, PageEncoding::codePointAt(text, firstUnencodable));
            QCOMPARE(found.length, PageEncoding::codePointAt(text, firstUnencodable) > 0xFFFF ? 2 : 1);
            // The bytes are not asked for when the text cannot be encoded, so only the report is
            // compared.
            continue;
        }
        QByteArray written;
        PageEncoding::encode(parts, encoding, bom, [&written](QByteArrayView part) { written += part; });
        QCOMPARE(written, bytes);
    }
    if (unencodableCount == 0) {
        QCOMPARE(encoded.bytes, bytes);
        // And read back the same.
        QString expected = text;
        expected.replace(QChar::ParagraphSeparator, u'\n').replace(u'\r', u'\n');
        // decode is not told the encoding and has to find it from the bytes alone.
        QCOMPARE(PageEncoding::decode(encoded.bytes).text, expected);
    }
}

void PageEncodingTest::charactersTheDocumentBreaksAt_data()
{
    QTest::addColumn<char32_t>("character");

    QTest::newRow("U+2028, line separator") << char32_t(0x2028);
    QTest::newRow("U+2029, paragraph separator") << char32_t(0x2029);
    QTest::newRow("U+FDD0, Qt's beginning of a frame") << char32_t(0xFDD0);
    QTest::newRow("U+FDD1, Qt's end of a frame") << char32_t(0xFDD1);
}

// What a UTF-8 file holds of these comes back byte for byte, and the text never holds a character that a
// text document takes for a break of its own; Windows-1251 refuses them where they are.
void PageEncodingTest::charactersTheDocumentBreaksAt()
{
    QFETCH(char32_t, character);
    const QString one = QString::fromUcs4(&character, 1);
    // The character stands once inside a line and once at the start of the next, so a break made
    // of it would show in either place. The final ў exists in Windows-1251 and must not be counted
    // as refused.
    const QByteArray file = u"<script>s = \"a"_s.toUtf8() + one.toUtf8() + u"b\";</script>\r\n"_s.toUtf8() + one.toUtf8()
                            + u"ў"_s.toUtf8();

    const PageEncoding::Decoded decoded = PageEncoding::decode(file);
    QCOMPARE(decoded.encoding, Encoding::Utf8);
    for (const QChar broken : {QChar(QChar::ParagraphSeparator), QChar(0xFDD0), QChar(0xFDD1)})
        QVERIFY(!decoded.text.contains(broken));
    const qsizetype at = decoded.text.indexOf(u'a') + 1;
    // The text may not hold the character itself when a document would break at it, yet
    // codePointAt must still name the original. Code that reports characters to the user has to go
    // through that function rather than read the text directly.
    QCOMPARE(PageEncoding::codePointAt(decoded.text, at), character);
    const PageEncoding::Encoded utf8 = PageEncoding::encode(decoded.text, Encoding::Utf8);
    QCOMPARE(utf8.unencodableCount, 0);
    QCOMPARE(utf8.bytes, file);

    const PageEncoding::Encoded windows1251 = PageEncoding::encode(decoded.text, Encoding::Windows1251);
    QCOMPARE(windows1251.firstUnencodable, at);
    QCOMPARE(windows1251.unencodableCount, 2);
}

QTEST_GUILESS_MAIN(PageEncodingTest)
#include "tst_pageencoding.moc"
