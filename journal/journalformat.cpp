#include "journalformat.h"

#include "cp1251.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <array>

#include <zlib.h>

namespace {

constexpr QByteArrayView magic = "VESKOR JOURNAL 1\n";
constexpr qsizetype sizesLength = 4 + 8;
constexpr qsizetype checksumLength = 4;

// zlib's crc32 takes at most 4 GiB at a time.
quint32 checksum(QByteArrayView bytes)
{
    uLong crc = ::crc32(0, nullptr, 0);
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype piece = qMin<qsizetype>(bytes.size() - at, qsizetype(1) << 30);
        crc = ::crc32(crc, reinterpret_cast<const Bytef *>(bytes.data() + at), uInt(piece));
        at += piece;
    }
    return quint32(crc);
}

// How the text is kept: one byte a character where the code page holds every one of them, which
// is as many bytes as such a page on disk and quick to make, else UTF-8. The editor's raw text
// parts its lines with U+2029 and holds no LF, so LF stands for U+2029 in the code page.
enum class TextForm : qint8 { Utf8 = 0, Windows1251 = 1 };

// The byte of every character of the basic plane, 0 for those the code page lacks (and for LF and NUL):
// a lookup with no branch to mispredict on a text of letters and markup.
struct CodePageTable
{
    std::array<unsigned char, 0x10000> bytes{};

    CodePageTable()
    {
        for (unsigned b = 1; b < 0x100; ++b) {
            if (b != '\n')
                bytes[Cp1251::toUnicode(static_cast<unsigned char>(b)).unicode()] = static_cast<unsigned char>(b);
        }
        bytes[0x2029] = '\n';
    }
};

bool toCodePage(QStringView text, char *out)
{
    static const CodePageTable table;
    const char16_t *in = text.utf16();
    bool fits = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const unsigned char byte = table.bytes[in[i]];
        fits &= byte != 0;
        out[i] = static_cast<char>(byte);
    }
    return fits;
}

QString fromCodePage(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : bytes)
        *out++ = byte == '\n' ? QChar(0x2029) : Cp1251::toUnicode(static_cast<unsigned char>(byte));
    return text;
}

qint8 encodingCode(const std::optional<PageEncoding::Encoding> &encoding)
{
    return encoding ? qint8(*encoding) : qint8(-1);
}

bool decodeEncoding(qint8 code, std::optional<PageEncoding::Encoding> &encoding)
{
    if (code == -1)
        encoding.reset();
    else if (code == qint8(PageEncoding::Encoding::Windows1251) || code == qint8(PageEncoding::Encoding::Utf8))
        encoding = PageEncoding::Encoding(code);
    else
        return false;
    return true;
}

QByteArray fieldsOf(const JournalEntry &entry, TextForm form)
{
    QByteArray fields;
    QDataStream out(&fields, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << entry.path << entry.caption << encodingCode(entry.encoding) << encodingCode(entry.declared) << entry.bom
        << entry.stamp.toBytes() << qint64(entry.changed.toMSecsSinceEpoch()) << entry.hiddenBytes << qint8(form);
    return fields;
}

bool readFields(QByteArrayView bytes, JournalEntry &entry, TextForm &form)
{
    const QByteArray copy = bytes.toByteArray();
    QDataStream in(copy);
    in.setVersion(QDataStream::Qt_6_4);
    qint8 encoding = 0;
    qint8 declared = 0;
    QByteArray stamp;
    qint64 changed = 0;
    qint8 textForm = 0;
    in >> entry.path >> entry.caption >> encoding >> declared >> entry.bom >> stamp >> changed >> entry.hiddenBytes
        >> textForm;
    if (in.status() != QDataStream::Ok || !in.atEnd() || entry.hiddenBytes < 0 || !decodeEncoding(encoding, entry.encoding)
        || !decodeEncoding(declared, entry.declared)
        || (textForm != qint8(TextForm::Utf8) && textForm != qint8(TextForm::Windows1251)))
        return false;
    form = TextForm(textForm);
    const std::optional<FileStamp> fileStamp = FileStamp::fromBytes(stamp);
    if (!fileStamp)
        return false;
    entry.stamp = *fileStamp;
    entry.changed = QDateTime::fromMSecsSinceEpoch(changed, Qt::UTC);
    return true;
}

}

QByteArray JournalFormat::encode(const JournalEntry &entry)
{
    // Made in place: the text is the most of the journal, and the journal is written every few seconds.
    const auto assemble = [&entry](TextForm form, qsizetype textSize, QByteArray &bytes) {
        const QByteArray fields = fieldsOf(entry, form);
        bytes.resize(magic.size() + sizesLength + fields.size() + textSize + checksumLength);
        char *out = bytes.data();
        out = std::copy(magic.begin(), magic.end(), out);
        qToBigEndian(quint32(fields.size()), out);
        qToBigEndian(quint64(textSize), out + 4);
        out = std::copy(fields.begin(), fields.end(), out + sizesLength);
        return out;
    };
    QByteArray bytes;
    char *text = assemble(TextForm::Windows1251, entry.text.size(), bytes);
    if (!toCodePage(entry.text, text)) {
        const QByteArray utf8 = entry.text.toUtf8();
        text = assemble(TextForm::Utf8, utf8.size(), bytes);
        std::copy(utf8.begin(), utf8.end(), text);
    }
    const qsizetype body = magic.size() + sizesLength;
    qToBigEndian(checksum(QByteArrayView(bytes).sliced(body, bytes.size() - body - checksumLength)),
                 bytes.data() + bytes.size() - checksumLength);
    return bytes;
}

JournalFormat::Decoded JournalFormat::decode(const QByteArray &bytes)
{
    Decoded result;
    const QByteArrayView all(bytes);
    if (!all.startsWith(magic)) {
        // A journal cut within its first line (or empty) is still ours.
        const bool cutInMagic = all.size() < magic.size() && magic.startsWith(all);
        result.fault = cutInMagic ? Fault::Cut : Fault::NotOurs;
        return result;
    }
    if (all.size() < magic.size() + sizesLength + checksumLength) {
        result.fault = Fault::Cut;
        return result;
    }
    const quint64 fieldsSize = qFromBigEndian<quint32>(all.data() + magic.size());
    const quint64 textSize = qFromBigEndian<quint64>(all.data() + magic.size() + 4);
    const quint64 available = quint64(all.size() - magic.size() - sizesLength - checksumLength);
    if (fieldsSize > available || textSize > available - fieldsSize) {
        result.fault = Fault::Cut;
        return result;
    }
    if (fieldsSize + textSize != available) {
        result.fault = Fault::Damaged;
        return result;
    }
    const QByteArrayView body = all.sliced(magic.size() + sizesLength, qsizetype(fieldsSize + textSize));
    const quint32 crc = qFromBigEndian<quint32>(all.data() + all.size() - checksumLength);
    TextForm form = TextForm::Utf8;
    if (checksum(body) != crc || !readFields(body.first(qsizetype(fieldsSize)), result.entry, form)) {
        result.fault = Fault::Damaged;
        return result;
    }
    const QByteArrayView text = body.sliced(qsizetype(fieldsSize));
    result.entry.text = form == TextForm::Windows1251 ? fromCodePage(text) : QString::fromUtf8(text);
    result.fault = Fault::None;
    return result;
}
