#include "filewriter.h"

#include "fileerrors.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

#ifdef Q_OS_UNIX
#include "fileidentity.h"
#include "inplacewriter.h"
#include "posixio.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#else
#include <QSaveFile>
#endif

using FileErrors::systemReason;
using FileErrors::writeError;

namespace {

// The failures a user can do something about are named before the system is asked.
QString writeObstacle(const QString &path)
{
    const QFileInfo target(path);
    if (target.isDir())
        return systemReason(EISDIR);
    const QFileInfo folder(target.absolutePath());
    if (!folder.exists())
        return QStringLiteral("папкі «%1» няма").arg(QDir::toNativeSeparators(folder.filePath()));
    if (!folder.isDir())
        return QStringLiteral("«%1» — файл, а не папка").arg(QDir::toNativeSeparators(folder.filePath()));
    return {};
}

#ifdef Q_OS_UNIX

using PosixIo::Descriptor;

FileWriterTestSeam::StepHook stepHook = nullptr;

void reached(FileWriterTestSeam::Step step, const QString &temporary)
{
    if (stepHook)
        stepHook(step, temporary);
}

// Whether the name, not followed if it is a link, stands for the file whose status is `file`.
bool namesFile(const QByteArray &name, const struct stat &file)
{
    struct stat now {};
    return ::lstat(name.constData(), &now) == 0 && S_ISREG(now.st_mode) && now.st_dev == file.st_dev
        && now.st_ino == file.st_ino;
}

bool namesNothing(const QByteArray &name)
{
    struct stat now {};
    return ::lstat(name.constData(), &now) != 0 && errno == ENOENT;
}

// In a folder others may write to, any name can change between two calls: a
// name is looked at, and the file it stands for opened, once; every later step
// works on the open file, and a name is only trusted again after it was checked.
QString swappedFileReason()
{
    return QStringLiteral("пакуль ішло захаванне, файл пад гэтай назвай замянілі іншым; ён не зменены");
}

QString swappedTemporaryReason(const QString &temporary)
{
    return QStringLiteral("пакуль ішло захаванне, часовы файл «%1» замянілі чымсьці іншым (у гэтую папку можа пісаць "
                          "хтосьці яшчэ); файл не зменены")
        .arg(QDir::toNativeSeparators(temporary));
}

QString swappedResultReason()
{
    return QStringLiteral("часовы файл замянілі чымсьці іншым у момант, калі ён ставіўся на месца файла (у гэтую папку "
                          "можа пісаць хтосьці яшчэ), і пад назвай файла цяпер не тое, што запісана; праверце, што там "
                          "ляжыць");
}

// The file a save writes: a symbolic link's target, so that the link stays.
struct Target
{
    QString path;
    QString folder;
    QString name;
    bool exists = false;
    struct stat status {}; // of what the name stood for when it was looked at
    Descriptor fd; // that file, open to read its identity from
};

// Empty when the target was found, else why not.
QString resolve(const QString &path, Target &target)
{
    const QFileInfo info(path);
    target.path = info.exists() ? info.canonicalFilePath() : info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath();
    const QFileInfo resolved(target.path);
    target.folder = resolved.absolutePath();
    target.name = resolved.fileName();
    const QByteArray name = QFile::encodeName(target.path);
    target.exists = ::lstat(name.constData(), &target.status) == 0;
    if (!target.exists || !S_ISREG(target.status.st_mode))
        return {}; // a device is never opened: opening some of them already does something
    // Write-only for a file the saver may write and not read: an ACL or attribute can be read through either.
    constexpr int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    target.fd = Descriptor(::open(name.constData(), O_RDONLY | flags));
    if (!target.fd.isValid() && errno == EACCES)
        target.fd = Descriptor(::open(name.constData(), O_WRONLY | flags));
    if (!target.fd.isValid())
        return errno == ELOOP ? swappedFileReason() : systemReason(errno);
    struct stat opened {};
    if (::fstat(target.fd.get(), &opened) != 0)
        return systemReason(errno);
    if (opened.st_dev != target.status.st_dev || opened.st_ino != target.status.st_ino)
        return swappedFileReason();
    target.status = opened;
    return {};
}

QByteArray temporaryStem(const Target &target)
{
    return QFile::encodeName(target.name) + '.';
}

bool roomForTemporaryName(const Target &target)
{
    return temporaryStem(target).size() + 6 <= PosixIo::nameMax(target.folder);
}

// In a sticky folder only the owner of the file or of the folder may rename over the file.
bool stickyFolderForbidsRename(const Target &target)
{
    struct stat folder {};
    const uid_t saver = ::geteuid();
    return ::stat(QFile::encodeName(target.folder).constData(), &folder) == 0 && (folder.st_mode & S_ISVTX)
        && folder.st_uid != saver && target.status.st_uid != saver;
}

// Root's right to give files away is tried on the new file; anyone else may keep
// only their own user and give only a group they are in.
bool ownerCanBeGiven(const Target &target)
{
    const uid_t saver = ::geteuid();
    if (saver == 0)
        return true;
    if (target.status.st_uid != saver)
        return false;
    if (target.status.st_gid == ::getegid())
        return true;
    const int count = ::getgroups(0, nullptr);
    std::vector<gid_t> groups(size_t(std::max(count, 0)));
    return count > 0 && ::getgroups(count, groups.data()) == count
        && std::find(groups.begin(), groups.end(), target.status.st_gid) != groups.end();
}

bool replaceLosesSomething(const Target &target)
{
    return target.status.st_nlink > 1 || !ownerCanBeGiven(target) || stickyFolderForbidsRename(target)
        || !roomForTemporaryName(target);
}

enum class Replaced { Done, NotKept };

enum class Exchanged { Swapped, Renamed, Failed };

// Gives the target's name to the temporary file and, where the target exists, the temporary name to the
// target: Swapped. Where the file system cannot swap, or there is no target, a plain rename (Renamed) that
// never takes a name someone gave to a file meanwhile.
Exchanged exchange(const QByteArray &temporary, const QByteArray &target, bool targetExists)
{
#ifdef RENAME_EXCHANGE
    if (targetExists) {
        if (::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, target.constData(), RENAME_EXCHANGE) == 0)
            return Exchanged::Swapped;
        if (errno != EINVAL && errno != ENOSYS)
            return Exchanged::Failed;
    } else {
        if (::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
            return Exchanged::Renamed;
        if (errno != EINVAL && errno != ENOSYS)
            return Exchanged::Failed;
    }
#endif
    return ::rename(temporary.constData(), target.constData()) == 0 ? Exchanged::Renamed : Exchanged::Failed;
}

// A new file beside the old, renamed over it once it is whole and has the old one's identity.
Replaced replace(const QString &shownPath, const Target &target, const FileWriter::Bytes &bytes, FileWriter::Result &result)
{
    using FileWriterTestSeam::Step;
    QString temporary;
    // A new file takes the folder's default ACL and the umask, as any new file does.
    Descriptor fd(PosixIo::createUnique(target.folder, temporaryStem(target), target.exists ? S_IRUSR | S_IWUSR : 0666, temporary));
    if (!fd.isValid()) {
        // A file the saver may write in a folder they may not: written in place, as no new name can be made.
        if (target.exists && (errno == EACCES || errno == EPERM))
            return Replaced::NotKept;
        result.error = writeError(shownPath, systemReason(errno));
        return Replaced::Done;
    }
    const QByteArray temporaryName = QFile::encodeName(temporary);
    const QByteArray targetName = QFile::encodeName(target.path);
    struct stat made {};
    if (::fstat(fd.get(), &made) != 0) {
        result.error = writeError(shownPath, systemReason(errno));
        ::unlink(temporaryName.constData());
        return Replaced::Done;
    }
    const auto discard = [&](Replaced outcome, const QString &reason) {
        const int error = errno;
        fd.close();
        // What someone put in its place is theirs.
        if (namesFile(temporaryName, made))
            ::unlink(temporaryName.constData());
        if (outcome == Replaced::Done)
            result.error = writeError(shownPath, reason.isEmpty() ? systemReason(error) : reason);
        return outcome;
    };
    reached(Step::Created, temporary);
    // Tried on the empty file, so that nothing is written twice when it cannot be kept.
    if (target.exists
        && !FileIdentity::carry(targetName, target.fd.get(), target.status, temporaryName, fd.get()))
        return discard(Replaced::NotKept, {});
    reached(Step::Carried, temporary);
    qint64 total = 0;
    const qint64 written = PosixIo::writeAll(fd.get(), bytes, total);
    if (written != total)
        return discard(Replaced::Done, errno != 0 ? QString() : FileErrors::shortWriteReason(written, total));
    if (target.exists && !FileIdentity::keepMode(fd.get(), target.status))
        return discard(Replaced::NotKept, {});
    reached(Step::Written, temporary);
    if (::fsync(fd.get()) != 0 || !fd.close())
        return discard(Replaced::Done, {});
    reached(Step::Flushed, temporary);
    // Both names as they were: the temporary one still the file written, the file's still the one looked at.
    if (!namesFile(temporaryName, made))
        return discard(Replaced::Done, swappedTemporaryReason(temporary));
    if (target.exists ? !namesFile(targetName, target.status) : !namesNothing(targetName))
        return discard(Replaced::Done, swappedFileReason());
    reached(Step::Checked, temporary);
    // Between the check and the rename the temporary name may still change hands: the old file is exchanged
    // with what the name holds, so that it can be put back, never renamed over.
    const Exchanged exchanged = exchange(temporaryName, targetName, target.exists);
    if (exchanged == Exchanged::Failed)
        return discard(Replaced::Done, errno == EEXIST ? swappedFileReason() : QString());
    if (!namesFile(targetName, made)) {
        const bool putBack = exchanged == Exchanged::Swapped && exchange(temporaryName, targetName, true) == Exchanged::Swapped
            && namesFile(targetName, target.status);
        result.error = writeError(shownPath, putBack ? swappedTemporaryReason(temporary) : swappedResultReason());
        return Replaced::Done;
    }
    // The old file, unless someone put something else in its place since.
    if (exchanged == Exchanged::Swapped && namesFile(temporaryName, target.status))
        ::unlink(temporaryName.constData());
    PosixIo::syncFolder(target.folder);
    result.ok = true;
    result.device = quint64(made.st_dev);
    result.inode = quint64(made.st_ino);
    return Replaced::Done;
}

// A new file whose name leaves no room for a temporary one beside it.
FileWriter::Result createDirectly(const QString &shownPath, const Target &target, const FileWriter::Bytes &bytes)
{
    FileWriter::Result result;
    const QByteArray name = QFile::encodeName(target.path);
    Descriptor fd(::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!fd.isValid()) {
        result.error = writeError(shownPath, systemReason(errno));
        return result;
    }
    struct stat made {};
    errno = 0;
    qint64 total = 0;
    const qint64 written = ::fstat(fd.get(), &made) == 0 ? PosixIo::writeAll(fd.get(), bytes, total) : -1;
    if (written == total && ::fsync(fd.get()) == 0 && fd.close()) {
        PosixIo::syncFolder(target.folder);
        result.ok = true;
        result.device = quint64(made.st_dev);
        result.inode = quint64(made.st_ino);
        return result;
    }
    const QString reason = errno != 0 ? systemReason(errno) : FileErrors::shortWriteReason(written, total);
    fd.close();
    ::unlink(name.constData());
    result.error = writeError(shownPath, reason);
    return result;
}

FileWriter::Result writeFile(const QString &path, const FileWriter::Bytes &bytes)
{
    FileWriter::Result result;
    Target target;
    if (const QString reason = resolve(path, target); !reason.isEmpty()) {
        result.error = writeError(path, reason);
        return result;
    }
    if (!target.exists) {
        if (!roomForTemporaryName(target))
            return createDirectly(path, target, bytes);
        replace(path, target, bytes, result);
        return result;
    }
    if (!S_ISREG(target.status.st_mode)) {
        result.error = writeError(path, FileErrors::notRegularReason(FileAccess::kindOf(target.status.st_mode)));
        return result;
    }
    // As with QSaveFile, a file the saver may not write is not replaced behind its back.
    if (::faccessat(AT_FDCWD, QFile::encodeName(target.path).constData(), W_OK, AT_EACCESS) != 0) {
        result.error = writeError(path, systemReason(errno));
        return result;
    }
    if (replaceLosesSomething(target) || replace(path, target, bytes, result) == Replaced::NotKept)
        return InPlaceWriter::write(path, target.path, bytes);
    return result;
}

#else

FileWriter::Result writeFile(const QString &path, const FileWriter::Bytes &bytes)
{
    FileWriter::Result result;
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        result.error = writeError(path, FileErrors::lastReason(file));
        return result;
    }
    errno = 0;
    qint64 total = 0;
    const qint64 written = FileWriter::writeInParts(bytes, [&file](QByteArrayView part, qint64) {
        return file.write(part.data(), part.size());
    }, total);
    QString reason;
    // QSaveFile would commit the truncated file.
    if (written != total) {
        reason = errno != 0 ? systemReason(errno) : FileErrors::shortWriteReason(written, total);
    } else {
        // Qt 6.4's commit() replaces the file even when flushing its write buffer fails, as on a full disk.
        errno = 0;
        if (!file.flush())
            reason = FileErrors::lastReason(file);
    }
    if (!reason.isEmpty()) {
        file.cancelWriting();
        result.error = writeError(path, reason);
        return result;
    }
    errno = 0;
    if (!file.commit()) {
        result.error = writeError(path, FileErrors::lastReason(file));
        return result;
    }
    result.ok = true;
    return result;
}

#endif

}

FileWriter::Result FileWriter::write(const QString &path, const Bytes &bytes)
{
    if (const QString obstacle = writeObstacle(path); !obstacle.isEmpty()) {
        FileWriter::Result result;
        result.error = writeError(path, obstacle);
        return result;
    }
    return writeFile(path, bytes);
}

FileWriter::Result FileWriter::write(const QString &path, const QByteArray &bytes)
{
    return write(path, [&bytes](const Write &take) { take(bytes); });
}

qint64 FileWriter::writeInParts(const Bytes &bytes, const std::function<qint64(QByteArrayView part, qint64 offset)> &writeAt,
                                qint64 &total)
{
    qint64 written = 0;
    total = 0;
    bool failed = false;
    int error = 0;
    bytes([&](QByteArrayView part) {
        if (!failed) {
            errno = 0;
            const qint64 done = writeAt(part, total);
            written += qMax<qint64>(done, 0);
            failed = done != part.size();
            error = errno;
        }
        total += part.size();
    });
    if (failed)
        errno = error;
    return written;
}

void FileWriterTestSeam::setStepHook(StepHook hook)
{
#ifdef Q_OS_UNIX
    stepHook = hook;
#else
    Q_UNUSED(hook);
#endif
}
