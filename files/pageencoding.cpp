#include "pageencoding.h"

#include "cp1251.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <cstring>

using PageEncoding::Encoding;

namespace {

constexpr QByteArrayView utf8Bom("\xEF\xBB\xBF", 3);

bool isLineBreak(QChar ch)
{
    return ch == u'\n' || ch == u'\r' || ch == QChar::LineSeparator || ch == QChar::ParagraphSeparator;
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

QString fromWindows1251(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : bytes)
        *out++ = Cp1251::toUnicode(static_cast<unsigned char>(byte));
    unifyLineBreaks(text);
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

PageEncoding::Encoded PageEncoding::encode(QStringView text, Encoding encoding, bool bom)
{
    Encoded result;
    if (encoding == Encoding::Windows1251) {
        qsizetype breaks = 0;
        for (const QChar ch : text)
            breaks += isLineBreak(ch);
        result.bytes.resize(text.size() + breaks);
        char *out = result.bytes.data();
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar ch = text[i];
            if (isLineBreak(ch)) {
                *out++ = '\r';
                *out++ = '\n';
                continue;
            }
            const unsigned char byte = Cp1251::fromUnicode(ch);
            // A character outside the basic plane is one surrogate pair: count it once.
            const bool endsPair = ch.isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate();
            if (byte == 0 && !endsPair && result.unencodableCount++ == 0)
                result.firstUnencodable = i;
            *out++ = static_cast<char>(byte);
        }
        return result;
    }

    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
        } else if (ch.isSurrogate() && result.unencodableCount++ == 0) {
            result.firstUnencodable = i;
        }
    }
    if (result.unencodableCount > 0)
        return result;

    // Exactly sized, so that a large text is not given three bytes per character first.
    qsizetype size = bom ? utf8Bom.size() : 0;
    for (const QChar ch : text)
        size += isLineBreak(ch) ? 2 : utf8Units(ch);
    result.bytes.resize(size);
    char *out = result.bytes.data();
    if (bom) {
        std::memcpy(out, utf8Bom.data(), utf8Bom.size());
        out += utf8Bom.size();
    }
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isLineBreak(text[i]))
            continue;
        out = encoder.appendToBuffer(out, text.sliced(start, i - start));
        if (i < text.size()) {
            *out++ = '\r';
            *out++ = '\n';
        }
        start = i + 1;
    }
    return result;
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
