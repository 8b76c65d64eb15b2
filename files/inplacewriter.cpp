/*
 * Overwrites a file through one open descriptor, so its inode stays the same. The target is opened
 * and checked to be a regular file, its old bytes are copied beside it or into the cache folder,
 * and only then is it written, cut to length and flushed. Success removes the copy; failure puts
 * the old bytes back from it and leaves it on disk. Leftover copies are found later by the shape
 * of their names alone, so naming and matching must change together.
 */
#include "inplacewriter.h"

#include "fileerrors.h"
#include "fileidentity.h"
#include "posixio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using FileErrors::systemReason;
using FileErrors::writeError;
using PosixIo::Descriptor;

namespace {

struct Copy
{
    // Stays open until the write is over, so putBack() can read the copy even if its name is gone.
    Descriptor fd;
    QString path;
    QString failure; // why no copy could be made, when fd is not valid

    // Only while the name still stands for the copy: what someone put in its place is theirs.
    void remove() const
    {
        struct stat made {};
        struct stat named {};
        const QByteArray name = QFile::encodeName(path);
        // An inode number is unique only within its device, so both must match. lstat looks at a
        // link itself, not at what it points to.
        if (::fstat(fd.get(), &made) == 0 && ::lstat(name.constData(), &named) == 0 && made.st_dev == named.st_dev
            && made.st_ino == named.st_ino)
            ::unlink(name.constData());
    }
};

// "<name>~" cut to leave room for six random letters, at a character's boundary.
QByteArray copyStem(const QString &name, qint64 nameMax)
{
    QString stem = name;
    // The limit counts encoded bytes, not characters, and 7 is the tilde plus six letters. With a
    // limit of 255 and UTF-8 names, 130 Cyrillic letters take 260 bytes and are cut to 124: 248 +
    // 7 = 255.
    while (!stem.isEmpty() && QFile::encodeName(stem).size() + 7 > nameMax)
        stem.chop(stem.size() >= 2 && stem.at(stem.size() - 1).isLowSurrogate() ? 2 : 1);
    return QFile::encodeName(stem) + '~';
}

bool copyInto(const QString &folder, const QString &name, int from, qint64 size, Copy &copy)
{
    copy.fd = Descriptor();
    // Readable by its owner only, whatever mode the target has.
    Descriptor fd(PosixIo::createUnique(folder, copyStem(name, PosixIo::nameMax(folder)), S_IRUSR | S_IWUSR, copy.path));
    if (!fd.isValid())
        return false;
    // The bytes are flushed first, then the folder entry that names them; the copy counts as made
    // only when both are on disk.
    if (PosixIo::copyAll(from, fd.get(), size) && ::fsync(fd.get()) == 0 && PosixIo::syncFolder(folder)) {
        copy.fd = std::move(fd);
        return true;
    }
    // unlink may overwrite errno, which copyOldBytes() puts into its message.
    const int error = errno;
    ::unlink(QFile::encodeName(copy.path).constData());
    errno = error;
    return false;
}

// Beside the file where its folder lets us, otherwise in the user's cache folder.
Copy copyOldBytes(const QString &target, int fd, qint64 size)
{
    Copy copy;
    const QFileInfo info(target);
    if (copyInto(info.absolutePath(), info.fileName(), fd, size, copy))
        return copy;
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (!cache.isEmpty() && QDir().mkpath(cache) && copyInto(cache, info.fileName(), fd, size, copy))
        return copy;
    copy.failure = QStringLiteral("не ўдалося захаваць копію ранейшага зместу ні побач з ім, ні ў «%1» (%2); файл не зменены")
                       .arg(QDir::toNativeSeparators(cache), systemReason(errno));
    return copy;
}

// For the stem "a.html~", "a.html~Ab3dE9" matches: 7 + 6 = 13 bytes, the last six alphanumeric.
// The length and letters must stay those createUnique() produces.
bool isCopyName(const QByteArray &name, const QByteArray &stem)
{
    constexpr qsizetype randomLetters = 6;
    if (name.size() != stem.size() + randomLetters || !name.startsWith(stem))
        return false;
    const QByteArrayView letters = QByteArrayView(name).sliced(stem.size());
    return std::all_of(letters.begin(), letters.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// Cutting comes after copying: if 7000 new bytes went over 5000 old ones, the copy restores the
// first 5000 and ftruncate drops the other 2000.
bool putBack(int fd, const Copy &copy, qint64 size)
{
    return PosixIo::copyAll(copy.fd.get(), fd, size) && ::ftruncate(fd, size) == 0 && ::fsync(fd) == 0;
}

}

FileWriter::Result InPlaceWriter::write(const QString &shownPath, const QString &target, const FileWriter::Bytes &bytes)
{
    FileWriter::Result result;
    // Not blocking on a FIFO put in the file's place since it was looked at.
    // Nor following a link put there: the name was resolved to the file already.
    Descriptor fd(::open(QFile::encodeName(target).constData(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
    struct stat original {};
    if (!fd.isValid() || ::fstat(fd.get(), &original) != 0) {
        result.error = writeError(shownPath, systemReason(errno));
        return result;
    }
    if (!S_ISREG(original.st_mode)) {
        result.error = writeError(shownPath, FileErrors::notRegularReason(FileAccess::kindOf(original.st_mode)));
        return result;
    }

    // Nothing has been written to the target yet, so a failure here can return with the file as it
    // was.
    const Copy copy = copyOldBytes(target, fd.get(), original.st_size);
    if (!copy.fd.isValid()) {
        result.error = writeError(shownPath, copy.failure);
        return result;
    }

    qint64 total = 0;
    const qint64 written = PosixIo::writeAll(fd.get(), bytes, total);
    // A shorter text leaves the old tail until the cut: 8000 bytes over 10000 would keep the last
    // 2000. The flush must precede copy.remove(), or a power cut could lose both versions.
    if (written == total && ::ftruncate(fd.get(), off_t(total)) == 0 && ::fsync(fd.get()) == 0) {
        // Writing drops setuid and setgid; who may set them again does.
        FileIdentity::keepMode(fd.get(), original);
        copy.remove();
        result.ok = true;
        result.device = quint64(original.st_dev);
        result.inode = quint64(original.st_ino);
        return result;
    }
    // Taken before putBack(), whose own calls can change errno.
    const QString reason = errno != 0 ? systemReason(errno) : FileErrors::shortWriteReason(written, total);
    const QString copyPath = QDir::toNativeSeparators(copy.path);
    const QString after = putBack(fd.get(), copy, original.st_size)
        ? QStringLiteral(" Ранейшы змест вернуты ў файл; яго копія захоўваецца ў «%1».").arg(copyPath)
        : QStringLiteral(" Ранейшы змест вярнуць у файл не ўдалося: ён захоўваецца ў «%1».").arg(copyPath);
    result.error = writeError(shownPath, reason) + after;
    return result;
}

QStringList InPlaceWriter::copiesLeftBeside(const QString &target)
{
    const QFileInfo info(target);
    const QString folder = info.absolutePath();
    const QByteArray stem = copyStem(info.fileName(), PosixIo::nameMax(folder));
    QStringList copies;
    // Hidden is needed because the copy of a dot file starts with a dot too. Copies that went to
    // the cache folder are not looked for.
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &name : names) {
        if (isCopyName(QFile::encodeName(name), stem))
            copies << QDir(folder).filePath(name);
    }
    return copies;
}
