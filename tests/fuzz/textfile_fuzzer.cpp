// Any bytes: reading never fails, and writing what was read, in the encoding it
// was read with, gives the same bytes back up to the first NUL, with every line
// break as CR LF. So valid UTF-8 comes back as it was, and so does every other
// file, as Windows-1251.
#include "pageencoding.h"

#include <QByteArray>
#include <QStringDecoder>

#include <cstdint>
#include <cstdlib>

namespace {

QByteArray normalised(QByteArrayView bytes)
{
    QByteArray result;
    result.reserve(bytes.size() * 2);
    for (qsizetype i = 0; i < bytes.size() && bytes[i] != '\0'; ++i) {
        if (bytes[i] == '\r' || bytes[i] == '\n') {
            if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
            result += "\r\n";
        } else {
            result += bytes[i];
        }
    }
    return result;
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray expected = normalised(bytes);

    const PageEncoding::Decoded decoded = PageEncoding::decode(bytes);
    const PageEncoding::Encoded encoded = PageEncoding::encode(decoded.text, decoded.encoding, decoded.bom);
    check(encoded.unencodableCount == 0 && encoded.bytes == expected);

    // Our check of UTF-8 and Qt's decoder agree, on the bytes a reading sees.
    const qsizetype nul = bytes.indexOf('\0');
    const QByteArrayView kept = nul < 0 ? bytes : bytes.first(nul);
    QStringDecoder qt(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString byQt = qt.decode(kept); // decoding is lazy: only a QString runs it
    const qsizetype malformed = PageEncoding::firstMalformedUtf8(kept);
    check(qt.hasError() == (malformed >= 0));
    if (decoded.encoding == PageEncoding::Encoding::Utf8)
        check(malformed < 0);
    // No malformed byte ever becomes U+FFFD.
    check(!decoded.text.contains(QChar::ReplacementCharacter) || kept.contains("\xEF\xBF\xBD"));
    if (decoded.malformedAt >= 0)
        check(decoded.encoding == PageEncoding::Encoding::Windows1251 && decoded.malformedAt == malformed);
    return 0;
}
