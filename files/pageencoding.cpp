#include "pageencoding.h"

#include "cp1251.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <array>
#include <cstring>

using PageEncoding::Encoding;

namespace {

constexpr QByteArrayView utf8Bom("\xEF\xBB\xBF", 3);

// LF, and the editor's own break. U+2028 is a character of the text: a line break inside a JavaScript
// string breaks the script.
bool isLineBreak(QChar ch)
{
    return ch == u'\n' || ch == u'\r' || ch == QChar::ParagraphSeparator;
}

// Characters a UTF-8 page may hold and the editor's document cannot, as it takes U+2029 and Qt's two frame
// marks for breaks of its own. In the text they stand as lone low surrogates, which no decoded file holds.
struct HeldApart
{
    char16_t character;
    char16_t standIn;
};
constexpr HeldApart heldApart[] = {{0x2029, 0xDFFD}, {0xFDD0, 0xDFFE}, {0xFDD1, 0xDFFF}};

void holdApart(QString &text)
{
    for (const HeldApart &held : heldApart)
        text.replace(QChar(held.character), QChar(held.standIn));
}

// The character a stand-in stands for, or 0.
char16_t heldFor(QChar ch)
{
    for (const HeldApart &held : heldApart) {
        if (ch.unicode() == held.standIn)
            return held.character;
    }
    return 0;
}

// CR LF and lone CR become LF, in place.
void unifyLineBreaks(QString &text)
{
    QChar *out = text.data();
    const QChar *in = out;
    const QChar *end = in + text.size();
    while (in != end) {
        const QChar ch = *in++;
        if (ch == u'\r' && in != end && *in == u'\n')
            continue;
        *out++ = ch == u'\r' ? QChar(u'\n') : ch;
    }
    text.truncate(out - text.constData());
}

// One pass over the bytes: each becomes its character, and CR LF or a lone CR becomes LF.
QString fromWindows1251(QByteArrayView bytes)
{
    static const std::array<char16_t, 256> characters = [] {
        std::array<char16_t, 256> table{};
        for (unsigned byte = 0; byte < table.size(); ++byte)
            table[byte] = Cp1251::toUnicode(static_cast<unsigned char>(byte)).unicode();
        return table;
    }();
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t *const start = reinterpret_cast<char16_t *>(text.data());
    char16_t *out = start;
    const auto *in = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *const end = in + bytes.size();
    while (in != end) {
        const unsigned char byte = *in++;
        if (byte == '\r') {
            *out++ = u'\n';
            if (in != end && *in == '\n')
                ++in;
            continue;
        }
        *out++ = characters[byte];
    }
    text.truncate(out - start);
    return text;
}

// Bytes of a UTF-16 unit in UTF-8: a surrogate pair is four.
int utf8Units(QChar ch)
{
    const char16_t u = ch.unicode();
    return u < 0x80 ? 1 : u < 0x800 || ch.isSurrogate() ? 2 : 3;
}

qsizetype utf8Length(QStringView text)
{
    qsizetype length = 0;
    for (const QChar ch : text)
        length += utf8Units(ch);
    return length;
}

// Qt's decoder, with a malformed sequence as NUL instead of U+FFFD so that it
// can be found: the bytes hold no NUL of their own.
std::optional<QString> fromUtf8(QByteArrayView bytes, qsizetype &malformedAt)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless
                                                     | QStringDecoder::Flag::ConvertInvalidToNull
                                                     | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        const qsizetype nul = text.indexOf(QChar(0));
        malformedAt = utf8Length(nul < 0 ? QStringView(text) : QStringView(text).first(nul));
        return std::nullopt;
    }
    unifyLineBreaks(text);
    holdApart(text);
    return text;
}

// Whether the bytes hold one byte that is not ASCII; eight at a time.
bool hasNonAscii(QByteArrayView bytes)
{
    qsizetype i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        quint64 word;
        std::memcpy(&word, bytes.data() + i, 8);
        if (word & 0x8080808080808080ull)
            return true;
    }
    for (; i < bytes.size(); ++i) {
        if (bytes[i] & 0x80)
            return true;
    }
    return false;
}

// The text of bytes that hold no NUL, with the encoding they are found in.
void decodeInto(PageEncoding::Decoded &result, QByteArrayView bytes)
{
    result.bom = bytes.startsWith(utf8Bom);
    const std::optional<Encoding> declared = result.bom ? std::nullopt : PageEncoding::prescan(bytes);
    const bool saysUtf8 = result.bom || declared == Encoding::Utf8;
    const QByteArrayView body = result.bom ? bytes.sliced(utf8Bom.size()) : bytes;
    // A page in Windows-1251 is hardly ever valid UTF-8 past its first letters, so this check ends early.
    if (saysUtf8 || (!declared && hasNonAscii(body))) {
        qsizetype malformedAt = PageEncoding::firstMalformedUtf8(body);
        if (malformedAt < 0) {
            if (std::optional<QString> text = fromUtf8(body, malformedAt)) {
                result.text = std::move(*text);
                result.encoding = Encoding::Utf8;
                return;
            }
        }
        if (saysUtf8) {
            result.malformedAt = malformedAt + (result.bom ? utf8Bom.size() : 0);
            result.malformedUnderBom = result.bom;
        }
        result.bom = false; // three bytes of the text now, as every other byte
    }
    result.text = fromWindows1251(bytes);
}

}

QString PageEncoding::name(Encoding encoding)
{
    return encoding == Encoding::Utf8 ? QStringLiteral("UTF-8") : QStringLiteral("Windows-1251");
}

qsizetype PageEncoding::firstMalformedUtf8(QByteArrayView bytes)
{
    // The well-formed sequences of the Unicode standard: no overlong forms,
    // no surrogates, nothing above U+10FFFF.
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (i < size) {
        const unsigned char lead = data[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        int trailing = 0;
        unsigned char low = 0x80, high = 0xBF; // the range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            trailing = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            trailing = 2;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            trailing = 3;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return i;
        }
        if (i + trailing >= size || data[i + 1] < low || data[i + 1] > high)
            return i;
        for (int k = 2; k <= trailing; ++k) {
            if (data[i + k] < 0x80 || data[i + k] > 0xBF)
                return i;
        }
        i += trailing + 1;
    }
    return -1;
}

PageEncoding::Decoded PageEncoding::decode(QByteArrayView bytes)
{
    Decoded result;
    result.nulAt = bytes.indexOf('\0');
    if (result.nulAt >= 0)
        bytes = bytes.first(result.nulAt);
    decodeInto(result, bytes);
    result.declared = declaredIn(result.text);
    return result;
}

namespace {

// Every UTF-16 unit's byte in Windows-1251; 0 for the line breaks and what the code page lacks.
using Windows1251Bytes = std::array<unsigned char, 0x10000>;
const Windows1251Bytes &windows1251Bytes()
{
    static const Windows1251Bytes bytes = [] {
        Windows1251Bytes table{};
        for (unsigned u = 0; u < table.size(); ++u)
            table[u] = isLineBreak(QChar(char16_t(u))) ? 0 : Cp1251::fromUnicode(QChar(char16_t(u)));
        return table;
    }();
    return bytes;
}

// Counts the unit at `at` of a part that starts at `offset` of the text as a character the encoding cannot hold.
void countUnencodable(QStringView part, qsizetype at, qsizetype offset, PageEncoding::Unencodable &found)
{
    // A character outside the basic plane is one surrogate pair: counted once.
    if (part[at].isLowSurrogate() && at > 0 && part[at - 1].isHighSurrogate())
        return;
    if (found.count++ > 0)
        return;
    const bool pair = part[at].isHighSurrogate() && at + 1 < part.size() && part[at + 1].isLowSurrogate();
    found = {PageEncoding::codePointAt(part, at), offset + at, pair ? 2 : 1, 1};
}

// The part's bytes after those of `bytes`, with a 0 for each character the code page lacks, which is counted.
void appendWindows1251(QStringView part, qsizetype offset, QByteArray &bytes, PageEncoding::Unencodable &found)
{
    qsizetype breaks = 0;
    for (const QChar ch : part)
        breaks += isLineBreak(ch);
    const qsizetype before = bytes.size();
    bytes.resize(before + part.size() + breaks);
    char *out = bytes.data() + before;
    const Windows1251Bytes &table = windows1251Bytes();
    for (qsizetype i = 0; i < part.size(); ++i) {
        const QChar ch = part[i];
        const unsigned char byte = table[ch.unicode()];
        if (byte != 0) {
            *out++ = static_cast<char>(byte);
            continue;
        }
        if (isLineBreak(ch)) {
            *out++ = '\r';
            *out++ = '\n';
            continue;
        }
        countUnencodable(part, i, offset, found);
        *out++ = 0;
    }
}

// UTF-8 holds every character but half of a surrogate pair.
void countLoneSurrogates(QStringView part, qsizetype offset, PageEncoding::Unencodable &found)
{
    for (qsizetype i = 0; i < part.size(); ++i) {
        const QChar ch = part[i];
        if (ch.isHighSurrogate() && i + 1 < part.size() && part[i + 1].isLowSurrogate())
            ++i;
        else if (ch.isSurrogate() && !heldFor(ch))
            countUnencodable(part, i, offset, found);
    }
}

// The bytes of a part without lone surrogates after those of `bytes`.
void appendUtf8(QStringView part, QByteArray &bytes)
{
    // Exactly sized, so that a large text is not given three bytes per character first.
    qsizetype size = 0;
    for (const QChar ch : part)
        size += isLineBreak(ch) ? 2 : heldFor(ch) ? 3 : utf8Units(ch);
    const qsizetype before = bytes.size();
    bytes.resize(before + size);
    char *out = bytes.data() + before;
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    qsizetype start = 0;
    for (qsizetype i = 0; i <= part.size(); ++i) {
        if (i < part.size() && !isLineBreak(part[i]) && !heldFor(part[i]))
            continue;
        out = encoder.appendToBuffer(out, part.sliced(start, i - start));
        if (i < part.size() && isLineBreak(part[i])) {
            *out++ = '\r';
            *out++ = '\n';
        } else if (i < part.size()) {
            const QChar held(heldFor(part[i]));
            out = encoder.appendToBuffer(out, QStringView(&held, 1));
        }
        start = i + 1;
    }
}

}

PageEncoding::TextParts PageEncoding::whole(QStringView text)
{
    return [text](const TakePart &take) {
        if (!text.isEmpty())
            take(text);
    };
}

PageEncoding::Encoded PageEncoding::encode(QStringView text, Encoding encoding, bool bom)
{
    Encoded result;
    Unencodable found;
    if (encoding == Encoding::Windows1251) {
        appendWindows1251(text, 0, result.bytes, found);
    } else {
        countLoneSurrogates(text, 0, found);
        if (found.count == 0) {
            if (bom)
                result.bytes = utf8Bom.toByteArray();
            appendUtf8(text, result.bytes);
        }
    }
    result.firstUnencodable = found.position;
    result.unencodableCount = found.count;
    return result;
}

PageEncoding::Unencodable PageEncoding::unencodable(const TextParts &text, Encoding encoding)
{
    Unencodable found;
    qsizetype offset = 0;
    text([&](QStringView part) {
        if (encoding == Encoding::Utf8) {
            countLoneSurrogates(part, offset, found);
        } else {
            const Windows1251Bytes &table = windows1251Bytes();
            for (qsizetype i = 0; i < part.size(); ++i) {
                if (table[part[i].unicode()] == 0 && !isLineBreak(part[i]))
                    countUnencodable(part, i, offset, found);
            }
        }
        offset += part.size();
        return true;
    });
    return found;
}

void PageEncoding::encode(const TextParts &text, Encoding encoding, bool bom,
                          const std::function<void(QByteArrayView bytes)> &write)
{
    QByteArray bytes = encoding == Encoding::Utf8 && bom ? utf8Bom.toByteArray() : QByteArray();
    Unencodable none;
    text([&](QStringView part) {
        if (encoding == Encoding::Utf8)
            appendUtf8(part, bytes);
        else
            appendWindows1251(part, 0, bytes, none);
        write(bytes);
        bytes.resize(0);
        return true;
    });
    if (!bytes.isEmpty())
        write(bytes);
}

char32_t PageEncoding::codePointAt(QStringView text, qsizetype at)
{
    if (const char16_t held = heldFor(text[at]))
        return held;
    if (text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(text[at], text[at + 1]);
    return text[at].unicode();
}

PageEncoding::Place PageEncoding::placeOf(QByteArrayView bytes, qsizetype index)
{
    Place place;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < index; ++i) {
        if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n'))) {
            ++place.line;
            lineStart = i + 1;
        }
    }
    place.column = int(index - lineStart) + 1;
    return place;
}
