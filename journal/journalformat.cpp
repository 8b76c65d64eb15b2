#include "journalformat.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>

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

QByteArray fieldsOf(const JournalEntry &entry)
{
    QByteArray fields;
    QDataStream out(&fields, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << entry.path << entry.caption << encodingCode(entry.encoding) << encodingCode(entry.declared) << entry.bom
        << entry.stamp.toBytes() << qint64(entry.changed.toMSecsSinceEpoch());
    return fields;
}

bool readFields(QByteArrayView bytes, JournalEntry &entry)
{
    const QByteArray copy = bytes.toByteArray();
    QDataStream in(copy);
    in.setVersion(QDataStream::Qt_6_4);
    qint8 encoding = 0;
    qint8 declared = 0;
    QByteArray stamp;
    qint64 changed = 0;
    in >> entry.path >> entry.caption >> encoding >> declared >> entry.bom >> stamp >> changed;
    if (in.status() != QDataStream::Ok || !in.atEnd() || !decodeEncoding(encoding, entry.encoding)
        || !decodeEncoding(declared, entry.declared))
        return false;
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
    const QByteArray fields = fieldsOf(entry);
    const QByteArray text = entry.text.toUtf8();
    QByteArray bytes;
    bytes.reserve(magic.size() + sizesLength + fields.size() + text.size() + checksumLength);
    bytes.append(magic);
    const quint32 fieldsSize = qToBigEndian(quint32(fields.size()));
    const quint64 textSize = qToBigEndian(quint64(text.size()));
    bytes.append(reinterpret_cast<const char *>(&fieldsSize), sizeof fieldsSize);
    bytes.append(reinterpret_cast<const char *>(&textSize), sizeof textSize);
    bytes.append(fields);
    bytes.append(text);
    const quint32 crc = qToBigEndian(checksum(QByteArrayView(bytes).sliced(magic.size() + sizesLength)));
    bytes.append(reinterpret_cast<const char *>(&crc), sizeof crc);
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
    if (checksum(body) != crc || !readFields(body.first(qsizetype(fieldsSize)), result.entry)) {
        result.fault = Fault::Damaged;
        return result;
    }
    result.entry.text = QString::fromUtf8(body.sliced(qsizetype(fieldsSize)));
    result.fault = Fault::None;
    return result;
}
