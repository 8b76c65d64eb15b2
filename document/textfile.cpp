/*
 * Converts between the Windows-1251 bytes of a document file and the text in memory, and reads and
 * writes such files. A read passes checks of existence, kind and size before its bytes reach
 * decode. For a save, encode makes the bytes and counts the characters that have none; write does
 * not look at that count, so the caller must, and unencodableMessage words the refusal. Failures
 * come back in the results.
 */
#include "textfile.h"

#include "cp1251.h"
#include "fileerrors.h"
#include "filewriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace {

using FileErrors::lastReason;
using FileErrors::readError;
using FileErrors::systemReason;

// Every kind of break the editor can hold is written as CR LF.
bool isLineBreak(QChar ch)
{
    return ch == u'\n' || ch == u'\r' || ch == QChar::LineSeparator || ch == QChar::ParagraphSeparator;
}

}

QString TextFile::decode(QByteArrayView bytes)
{
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes = bytes.first(nul);

    // One character per byte is the most there can be, as CR LF shrinks to one: the four bytes of
    // a, CR, LF, b fill three places and the fourth is cut off at the end.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    const char *in = bytes.data();
    const char *end = in + bytes.size();
    while (in != end) {
        const auto byte = static_cast<unsigned char>(*in++);
        if (byte == '\r') {
            *out++ = u'\n';
            if (in != end && *in == '\n')
                ++in;
        } else {
            *out++ = Cp1251::toUnicode(byte);
        }
    }
    text.truncate(out - text.constData());
    return text;
}

TextFile::Encoded TextFile::encode(QStringView text)
{
    Encoded result;
    qsizetype breaks = 0;
    for (QChar ch : text)
        breaks += isLineBreak(ch);

    // Exact size, as a break takes one place in the text and two in the bytes: a, LF, b gives 3 +
    // 1 = 4. A CR LF left in the text would count as two breaks.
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
        // The zero is still written, to keep to the size reckoned above, so the bytes are fit to
        // save only when the count is 0.
        if (byte == 0 && !endsPair && result.unencodableCount++ == 0)
            result.firstUnencodable = i;
        *out++ = static_cast<char>(byte);
    }
    return result;
}

TextFile::ReadResult TextFile::read(const QString &path)
{
    ReadResult result;
    const QFileInfo info(path);
    if (!info.exists()) {
        result.status = ReadResult::Missing;
        result.error = readError(path, systemReason(ENOENT));
        return result;
    }
    // The status stays at its initial Failed here and in the errors below; only an absent file is
    // Missing.
    if (info.isDir()) {
        result.error = readError(path, systemReason(EISDIR));
        return result;
    }
    if (info.size() > sizeLimit) {
        result.error = readError(path, QStringLiteral("файл большы за %1 МБ, а Veskor адчыняе файлы да %2 МБ")
                                           .arg(info.size() / (1024 * 1024))
                                           .arg(sizeLimit / (1024 * 1024)));
        return result;
    }

    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = readError(path, lastReason(file));
        return result;
    }
    // Read in one go with a bound, so a file that grows after the check cannot exceed the limit.
    const QByteArray bytes = file.read(sizeLimit + 1);
    if (file.error() != QFileDevice::NoError) {
        result.error = readError(path, lastReason(file));
        return result;
    }
    // The one byte asked for beyond the limit tells a file of exactly the limit, which passes,
    // from a longer one.
    if (bytes.size() > sizeLimit) {
        result.error = readError(path, QStringLiteral("файл большы за %1 МБ").arg(sizeLimit / (1024 * 1024)));
        return result;
    }
    result.status = ReadResult::Ok;
    result.text = decode(bytes);
    return result;
}

TextFile::WriteResult TextFile::write(const QString &path, const QByteArray &bytes)
{
    return FileWriter::write(path, bytes);
}

QString TextFile::unencodableMessage(const QString &path, char32_t ch, int line, int column, qsizetype count)
{
    // The code point is padded to four hex digits: 0x3b1 shows as U+03B1, 0x1f600 as U+1F600.
    return QStringLiteral("Файл «%1» не захаваны: знак «%2» (U+%3) у радку %4, слупку %5 нельга запісаць "
                          "у кадыроўцы Windows-1251. Такіх знакаў у тэксце: %6. Замяніце іх і захавайце зноў.")
        .arg(QDir::toNativeSeparators(path), QString::fromUcs4(&ch, 1),
             QStringLiteral("%1").arg(uint(ch), 4, 16, QLatin1Char('0')).toUpper())
        .arg(line)
        .arg(column)
        .arg(count);
}
