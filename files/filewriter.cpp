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

// The file a save writes: a symbolic link's target, so that the link stays.
struct Target
{
    QString path;
    QString folder;
    QString name;
    bool exists = false;
    struct stat status {};
};

Target resolve(const QString &path)
{
    const QFileInfo info(path);
    Target target;
    target.path = info.exists() ? info.canonicalFilePath() : info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath();
    const QFileInfo resolved(target.path);
    target.folder = resolved.absolutePath();
    target.name = resolved.fileName();
    target.exists = ::stat(QFile::encodeName(target.path).constData(), &target.status) == 0;
    return target;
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

// A new file beside the old, renamed over it once it is whole and has the old one's identity.
Replaced replace(const QString &shownPath, const Target &target, const QByteArray &bytes, FileWriter::Result &result)
{
    QString temporary;
    // A new file takes the folder's default ACL and the umask, as any new file does.
    Descriptor fd(PosixIo::createUnique(target.folder, temporaryStem(target), target.exists ? S_IRUSR | S_IWUSR : 0666, temporary));
    if (!fd.isValid()) {
        result.error = writeError(shownPath, systemReason(errno));
        return Replaced::Done;
    }
    const QByteArray temporaryName = QFile::encodeName(temporary);
    const auto discard = [&](Replaced outcome, const QString &reason) {
        const int error = errno;
        fd.close();
        ::unlink(temporaryName.constData());
        if (outcome == Replaced::Done)
            result.error = writeError(shownPath, reason.isEmpty() ? systemReason(error) : reason);
        return outcome;
    };
    // Tried on the empty file, so that nothing is written twice when it cannot be kept.
    if (target.exists && !FileIdentity::carry(QFile::encodeName(target.path), target.status, temporaryName, fd.get()))
        return discard(Replaced::NotKept, {});
    errno = 0;
    const qint64 written = PosixIo::writeAll(fd.get(), bytes, 0);
    if (written != bytes.size())
        return discard(Replaced::Done, errno != 0 ? QString() : FileErrors::shortWriteReason(written, bytes.size()));
    if (target.exists && !FileIdentity::keepMode(fd.get(), target.status))
        return discard(Replaced::NotKept, {});
    if (::fsync(fd.get()) != 0 || !fd.close())
        return discard(Replaced::Done, {});
    if (::rename(temporaryName.constData(), QFile::encodeName(target.path).constData()) != 0)
        return discard(Replaced::Done, {});
    PosixIo::syncFolder(target.folder);
    result.ok = true;
    return Replaced::Done;
}

// A new file whose name leaves no room for a temporary one beside it.
FileWriter::Result createDirectly(const QString &shownPath, const Target &target, const QByteArray &bytes)
{
    FileWriter::Result result;
    const QByteArray name = QFile::encodeName(target.path);
    Descriptor fd(::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!fd.isValid()) {
        result.error = writeError(shownPath, systemReason(errno));
        return result;
    }
    errno = 0;
    const qint64 written = PosixIo::writeAll(fd.get(), bytes, 0);
    if (written == bytes.size() && ::fsync(fd.get()) == 0 && fd.close()) {
        PosixIo::syncFolder(target.folder);
        result.ok = true;
        return result;
    }
    const QString reason = errno != 0 ? systemReason(errno) : FileErrors::shortWriteReason(written, bytes.size());
    fd.close();
    ::unlink(name.constData());
    result.error = writeError(shownPath, reason);
    return result;
}

FileWriter::Result writeFile(const QString &path, const QByteArray &bytes)
{
    FileWriter::Result result;
    const Target target = resolve(path);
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

FileWriter::Result writeFile(const QString &path, const QByteArray &bytes)
{
    FileWriter::Result result;
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        result.error = writeError(path, FileErrors::lastReason(file));
        return result;
    }
    errno = 0;
    const qint64 written = file.write(bytes);
    QString reason;
    // QSaveFile would commit the truncated file.
    if (written != bytes.size()) {
        reason = errno != 0 ? systemReason(errno) : FileErrors::shortWriteReason(written, bytes.size());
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

FileWriter::Result FileWriter::write(const QString &path, const QByteArray &bytes)
{
    if (const QString obstacle = writeObstacle(path); !obstacle.isEmpty()) {
        FileWriter::Result result;
        result.error = writeError(path, obstacle);
        return result;
    }
    return writeFile(path, bytes);
}
