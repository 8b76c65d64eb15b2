#include "filestamp.h"

#include "textfile.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/stat.h>
#endif

namespace {

// The coarsest steps of file times in use: 2 s on FAT, 1 s on ext3 and HFS+,
// a kernel tick on the others, which also lags the clock by up to a tick. A
// write within this much after a file's time may leave that time as it was.
constexpr qint64 timeStepsNs = qint64(3) * 1000 * 1000 * 1000;

// The fastest of Qt's hashes here; a change is told by chance, not by an adversary.
constexpr QCryptographicHash::Algorithm hashAlgorithm = QCryptographicHash::Blake2b_256;

}

FileStamp::FileStamp(const QString &path, const Status &status)
    : path(path)
    , status(status)
{
}

FileStamp FileStamp::of(const QString &path)
{
    FileStamp stamp(path, statusOf(path));
    if (inDoubt(stamp.status))
        stamp.contentHash = hashOf(path, stamp.status.size);
    return stamp;
}

FileStamp FileStamp::ofWritten(const QString &path, QByteArrayView written)
{
    FileStamp stamp(path, statusOf(path));
    if (inDoubt(stamp.status))
        stamp.contentHash = hashOf(written);
    return stamp;
}

FileStamp::Status FileStamp::statusOf(const QString &path)
{
    Status status;
#ifdef Q_OS_UNIX
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        status.kind = errno == ENOENT || errno == ENOTDIR ? Kind::Absent : Kind::Unknown;
        return status;
    }
    status.kind = S_ISREG(info.st_mode) ? Kind::File : Kind::Other;
    status.device = quint64(info.st_dev);
    status.inode = quint64(info.st_ino);
    status.size = qint64(info.st_size);
    status.modifiedNs = qint64(info.st_mtim.tv_sec) * 1000 * 1000 * 1000 + info.st_mtim.tv_nsec;
#else
    const QFileInfo info(path);
    if (!info.exists()) {
        status.kind = Kind::Absent;
        return status;
    }
    status.kind = info.isFile() ? Kind::File : Kind::Other;
    status.size = info.size();
    status.modifiedNs = info.lastModified().toMSecsSinceEpoch() * 1000 * 1000;
#endif
    return status;
}

// Whether a later write could leave the recorded size and time as they are:
// the file's time is within the time steps of now, or ahead of our clock. An
// empty file's size says all of its content (and a kernel's pseudo-file, which
// says it is empty, is never read here: some of them block).
bool FileStamp::inDoubt(const Status &status)
{
    const qint64 nowNs = QDateTime::currentMSecsSinceEpoch() * 1000 * 1000;
    return status.kind == Kind::File && status.size > 0 && status.size <= TextFile::sizeLimit
           && nowNs - status.modifiedNs < timeStepsNs;
}

// Empty when the file cannot be read or does not hold as many bytes as its status said.
QByteArray FileStamp::hashOf(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(hashAlgorithm);
    QByteArray piece(1 << 20, Qt::Uninitialized);
    qint64 total = 0;
    while (total <= size) {
        const qint64 read = file.read(piece.data(), qMin<qint64>(piece.size(), size + 1 - total));
        if (read < 0)
            return {};
        if (read == 0)
            break;
        hash.addData(QByteArrayView(piece.constData(), read));
        total += read;
    }
    return total == size ? hash.result() : QByteArray();
}

QByteArray FileStamp::hashOf(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, hashAlgorithm);
}

bool FileStamp::isOf(const QString &other) const
{
    if (path.isEmpty())
        return false;
    if (QFileInfo(other).absoluteFilePath() == QFileInfo(path).absoluteFilePath())
        return true;
    const Status now = statusOf(other);
    return status.kind == Kind::File && now.kind == Kind::File && status.inode != 0 && now.device == status.device
           && now.inode == status.inode;
}

bool FileStamp::changedOnDisk() const
{
    if (status.kind != Kind::File && status.kind != Kind::Absent)
        return false;
    const Status now = statusOf(path);
    if (now.kind != Kind::File)
        return false;
    if (status.kind == Kind::Absent)
        return true;
    if (now.device != status.device || now.inode != status.inode || now.size != status.size
        || now.modifiedNs != status.modifiedNs)
        return true;
    if (contentHash.isEmpty())
        return false;
    // A file that can no longer be read cannot be confirmed, so it counts as changed.
    return hashOf(path, now.size) != contentHash;
}
