// Any bytes: reading never fails, and writing what was read gives the same
// bytes back up to the first NUL, with every line break as CR LF.
#include "textfile.h"

#include <QByteArray>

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

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const TextFile::Encoded encoded = TextFile::encode(TextFile::decode(bytes));
    if (encoded.unencodableCount != 0 || encoded.bytes != normalised(bytes))
        std::abort();
    return 0;
}
