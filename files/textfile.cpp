/*
 * Turns a file on disk into decoded text and back, and words the Belarusian messages for what goes
 * wrong. A read checks existence, kind, size and memory in that order before it takes the bytes,
 * then hashes them into the stamp and decodes them; a check that fails returns early. A save goes
 * the other way: it looks for characters the encoding lacks, asks the caller, then streams encoded
 * bytes to the writer and hashes them on the way. Nothing is kept here between calls: the stamps
 * in the results carry what a later comparison needs.
 */
#include "textfile.h"

#include "fileaccess.h"
#include "fileerrors.h"
#include "filewriter.h"
#include "memorybudget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace {

using FileErrors::lastReason;
using FileErrors::notRegularReason;
using FileErrors::readError;
using FileErrors::systemReason;

qint64 memoryNeeded(qint64 size)
{
    return size * TextFile::memoryPerByte;
}

qint64 megabytesUp(qint64 bytes)
{
    constexpr qint64 megabyte = 1024 * 1024;
    return (bytes + megabyte - 1) / megabyte;
}

// What a user short of memory can do, after the reason.
QString memoryAdvice()
{
    return QStringLiteral("зачыніце непатрэбныя вокны або праграмы і паспрабуйце зноў");
}

// Empty when the document of a file of this size fits into what the system can give.
QString memoryShortage(qint64 size)
{
    const qint64 available = MemoryBudget::available();
    // A negative amount refuses nothing, and a need exactly equal to what is available still fits.
    if (available < 0 || memoryNeeded(size) <= available)
        return {};
    return QStringLiteral("не хапае памяці: файлу трэба каля %1 МБ, а праграма можа атрымаць толькі %2 МБ; %3")
        .arg(megabytesUp(memoryNeeded(size)))
        .arg(available / (1024 * 1024))
        .arg(memoryAdvice());
}

// The offset counts from 0, and the hidden bytes include the NUL itself.
QString cutMessage(const QString &path, qsizetype nul, qsizetype hidden)
{
    return QStringLiteral("Файл «%1» паказаны не ўвесь: чытанне спынілася на нулявым байце (NUL). Зрух гэтага байта "
                          "ад пачатку файла: %2; не паказана байтаў: %3. Каб захаванне не абрэзала файл, акно не "
                          "звязана з ім; каб захаваць тэкст, выберыце «Захаваць як».")
        .arg(QDir::toNativeSeparators(path))
        .arg(nul)
        .arg(hidden);
}

// For a file that said it is UTF-8 and is not: where its first wrong byte is, and how it was read instead.
QString malformedNotice(const QString &path, QByteArrayView bytes, qsizetype at, bool underBom)
{
    // Turns the byte offset into the line and column the message shows.
    const PageEncoding::Place place = PageEncoding::placeOf(bytes, at);
    const QString claim = underBom ? QStringLiteral("пачынаецца з меткі кадыроўкі UTF-8")
                                   : QStringLiteral("абвяшчае кадыроўку UTF-8");
    // The byte goes through unsigned char because a plain char may be signed: 0xE0 would widen to
    // FFFFFFE0 instead of E0.
    return QStringLiteral("Файл «%1» %2, але не ўвесь запісаны ў ёй: першы няправільны байт, 0x%3, стаіць "
                          "у радку %4, слупку %5. Каб ніводзін байт не згубіўся, файл адчынены ў кадыроўцы Windows-1251.")
        .arg(QDir::toNativeSeparators(path), claim,
             QStringLiteral("%1").arg(uint(static_cast<unsigned char>(bytes[at])), 2, 16, QLatin1Char('0')).toUpper())
        .arg(place.line)
        .arg(place.column);
}

}

// The result starts as Failed, so the early returns only fill in the error; Missing, Ok and Cut
// are set explicitly.
TextFile::ReadResult TextFile::read(const QString &path)
{
    ReadResult result;
    result.stamp = FileStamp::of(path);
    const QFileInfo info(path);
    if (!info.exists()) {
        const int absence = FileAccess::absenceReason(path);
        // Anything but plain absence leaves the window unbound: a save there would not make this file.
        if (absence != ENOENT && absence != ENOTDIR) {
            result.error = readError(path, systemReason(absence));
        } else if (FileAccess::existsUnderNonUtf8Name(path)) {
            // The file is there under a name that is not UTF-8, so it must not count as Missing;
            // the status stays Failed.
            result.error = readError(path, FileErrors::nonUtf8NameReason());
        } else {
            result.status = ReadResult::Missing;
            result.error = readError(path, systemReason(ENOENT));
        }
        return result;
    }
    // Checked by name before opening, and again on the opened file below, since the name may point
    // to something else by then.
    if (const QString kind = notRegularReason(FileAccess::kindOf(info)); !kind.isEmpty()) {
        result.error = readError(path, kind);
        return result;
    }

    QFile file;
    // Cleared so that a value left by an earlier call is not taken for the reason this open
    // failed.
    errno = 0;
    if (!FileAccess::openWithoutWaiting(file, path)) {
        result.error = readError(path, lastReason(file));
        return result;
    }
    if (const QString kind = notRegularReason(FileAccess::kindOf(file)); !kind.isEmpty()) {
        result.error = readError(path, kind);
        return result;
    }
    const qint64 size = file.size(); // of what was opened, which the name may no longer stand for
    // Comes before the memory check, which therefore multiplies at most 256 MiB by 13, or 3328
    // MiB.
    if (size > sizeLimit) {
        // The size is rounded down, which keeps "larger than" true: 300.7 MiB reads as larger than
        // 300.
        result.error = readError(path, QStringLiteral("файл большы за %1 МБ, а Veskor адчыняе файлы да %2 МБ")
                                           .arg(size / (1024 * 1024))
                                           .arg(sizeLimit / (1024 * 1024)));
        return result;
    }
    if (const QString shortage = memoryShortage(size); !shortage.isEmpty()) {
        result.error = readError(path, shortage);
        return result;
    }
    // As much as the size says and a byte more, so that the memory is what was checked; a file that grew
    // since is read on in blocks, up to a byte over the limit.
    QByteArray bytes = file.read(size + 1);
    constexpr qint64 block = 1 << 20;
    // Entered only if the extra byte arrived, that is, if the file has grown since its size was
    // taken.
    while (bytes.size() > size && bytes.size() <= sizeLimit && file.error() == QFileDevice::NoError) {
        // The second bound is at least 1 here, because the loop runs only up to sizeLimit bytes.
        // At exactly sizeLimit it asks for one byte more, and that byte is what the check after
        // the loop refuses.
        const QByteArray more = file.read(qMin(block, sizeLimit + 1 - bytes.size()));
        if (more.isEmpty())
            break;
        bytes += more;
    }
    // An error partway drops the bytes already read: a partial text shown as whole could later be
    // saved over the full file.
    if (file.error() != QFileDevice::NoError) {
        result.error = readError(path, lastReason(file));
        return result;
    }
    if (bytes.size() > sizeLimit) {
        result.error = readError(path, QStringLiteral("файл большы за %1 МБ").arg(sizeLimit / (1024 * 1024)));
        return result;
    }
    // Hashes the raw bytes, all of them even when the text is cut at a NUL, so the stamp describes
    // the file and not the text.
    result.stamp.setContent(bytes);
    PageEncoding::Decoded decoded = PageEncoding::decode(bytes);
    result.text = std::move(decoded.text);
    result.encoding = decoded.encoding;
    result.bom = decoded.bom;
    result.declared = decoded.declared;
    // A negative offset means none was found, here and for nulAt. A malformed file still has its
    // text, so this sets a notice and leaves the error alone.
    if (decoded.malformedAt >= 0)
        result.notice = malformedNotice(path, bytes, decoded.malformedAt, decoded.malformedUnderBom);
    result.status = decoded.nulAt < 0 ? ReadResult::Ok : ReadResult::Cut;
    if (decoded.nulAt >= 0) {
        // For 10 bytes with the NUL at offset 4, 6 are hidden: the NUL and the 5 after it.
        result.hiddenBytes = bytes.size() - decoded.nulAt;
        result.error = cutMessage(path, decoded.nulAt, result.hiddenBytes);
    }
    return result;
}

// Estimates the need with the same factor as the check before reading, so both messages give the
// same figure for a file of the same size.
QString TextFile::outOfMemoryError(const QString &path, qint64 size)
{
    return readError(path, QStringLiteral("не хапіла памяці: файлу трэба каля %1 МБ; %2")
                               .arg(megabytesUp(memoryNeeded(size)))
                               .arg(memoryAdvice()));
}

TextFile::SaveResult TextFile::save(const QString &path, const PageEncoding::TextParts &text,
                                    PageEncoding::Encoding encoding, bool bom, const std::function<bool()> &mayWrite)
{
    SaveResult result;
    // Goes through the whole text before mayWrite is called, so the caller is not asked about a
    // save that would be refused anyway.
    result.unencodable = PageEncoding::unencodable(text, encoding);
    if (result.unencodable.count > 0) {
        result.status = SaveResult::Refused;
        return result;
    }
    // An empty function counts as consent.
    if (mayWrite && !mayWrite()) {
        result.status = SaveResult::Kept;
        return result;
    }
    FileStamp::ContentHash content;
    // The writer may run this callback more than once, so each run must produce the whole file
    // from its start. The hash lives outside it because the stamp needs it after the write.
    const FileWriter::Result written = FileWriter::write(path, [&](const FileWriter::Write &write) {
        content = FileStamp::ContentHash(); // of the last attempt's bytes, the ones in the file
        PageEncoding::encode(text, encoding, bom, [&](QByteArrayView bytes) {
            // The hash takes the same encoded pieces that go to the file, byte-order mark included
            // if encode emits one, so no second reading is needed.
            content.add(bytes);
            write(bytes);
        });
    });
    // After a failure the stamp stays at its default. After success it is built from the device
    // and inode the writer reports, together with the hash.
    result.status = written.ok ? SaveResult::Saved : SaveResult::Failed;
    result.error = written.error;
    if (written.ok)
        result.stamp = FileStamp::ofWritten(path, content, written.device, written.inode);
    return result;
}

TextFile::SaveResult TextFile::save(const QString &path, QStringView text, PageEncoding::Encoding encoding, bool bom,
                                    const std::function<bool()> &mayWrite)
{
    // Wraps the single view as parts, so both overloads share one path and the same rules.
    return save(path, PageEncoding::whole(text), encoding, bom, mayWrite);
}

QString TextFile::unencodableMessage(const QString &path, const Unencodable &character, int line, int column,
                                     PageEncoding::Encoding encoding)
{
    // UTF-8 holds every character; only half of a surrogate pair, which no encoding holds, stops it.
    if (encoding == PageEncoding::Encoding::Utf8)
        return QStringLiteral("Файл «%1» не захаваны: у радку %2, слупку %3 стаіць палова пары сурагатаў (U+%4), "
                              "якую нельга запісаць ні ў якой кадыроўцы. Такіх знакаў у тэксце: %5. "
                              "Выдаліце іх і захавайце зноў.")
            .arg(QDir::toNativeSeparators(path))
            .arg(line)
            .arg(column)
            .arg(QStringLiteral("%1").arg(uint(character.codePoint), 4, 16, QLatin1Char('0')).toUpper())
            .arg(character.count);
    // The Windows-1251 case. fromUcs4 turns a code point above U+FFFF into a surrogate pair, so
    // the character shows whole. The hex code is padded to four digits and grows when needed:
    // 0x3b1 gives U+03B1, 0x1f600 gives U+1F600.
    return QStringLiteral("Файл «%1» не захаваны: знак «%2» (U+%3) у радку %4, слупку %5 нельга запісаць "
                          "у кадыроўцы Windows-1251. Такіх знакаў у тэксце: %6. Замяніце іх і захавайце зноў.")
        .arg(QDir::toNativeSeparators(path), QString::fromUcs4(&character.codePoint, 1),
             QStringLiteral("%1").arg(uint(character.codePoint), 4, 16, QLatin1Char('0')).toUpper())
        .arg(line)
        .arg(column)
        .arg(character.count);
}
