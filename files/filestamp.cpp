#include "filestamp.h"

#include "fileaccess.h"
#include "textfile.h"

#include <QDataStream>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/stat.h>
#endif

namespace {

// The coarsest steps of file times in use: 2 s on FAT, 1 s on ext3 and HFS+,
// a kernel tick on the others, which also lags the clock by up to a tick. A
// write within this much after a file's time may leave that time as it was.
constexpr qint64 timeStepsNs = qint64(3) * 1000 * 1000 * 1000;

// A change is told by chance, not by an adversary, so Qt's own 64-bit hash does
// (some seven times faster here than the fastest of QCryptographicHash). It is
// chained over whole blocks, so that bytes in memory and a file read in pieces
// hash alike. Each block is hashed with the seed 0: with any other, Qt mixes in
// a seed of the process, and a stamp kept in a journal would not match the
// same file in the next program.
constexpr qint64 hashBlock = 1 << 20;

size_t chained(size_t hash, QByteArrayView block)
{
    return qHashMulti(0, hash, qHashBits(block.data(), size_t(block.size()), 0));
}

}

FileStamp::FileStamp(const QString &path, const Status &status)
    : path(path)
    , status(status)
{
}

FileStamp FileStamp::of(const QString &path)
{
    return FileStamp(path, statusOf(path));
}

void FileStamp::ContentHash::add(QByteArrayView bytes)
{
    if (!pending.isEmpty()) {
        const qsizetype taken = qMin<qsizetype>(bytes.size(), hashBlock - pending.size());
        pending.append(bytes.first(taken));
        bytes = bytes.sliced(taken);
        if (pending.size() < hashBlock)
            return;
        hash = chained(hash, pending);
        pending.resize(0);
    }
    for (; bytes.size() >= hashBlock; bytes = bytes.sliced(hashBlock))
        hash = chained(hash, bytes.first(hashBlock));
    pending.append(bytes);
}

size_t FileStamp::ContentHash::value() const
{
    return pending.isEmpty() ? hash : chained(hash, pending);
}

void FileStamp::setContent(QByteArrayView bytes)
{
    ContentHash content;
    content.add(bytes);
    contentHash = content.value();
}

FileStamp FileStamp::ofWritten(const QString &path, const ContentHash &written, quint64 device, quint64 inode)
{
    FileStamp stamp(path, statusOf(path));
    // Someone may have put another file or a link in its place since it was written.
    if (inode != 0) {
        stamp.status.device = device;
        stamp.status.inode = inode;
    }
    stamp.contentHash = written.value();
    return stamp;
}

FileStamp::Status FileStamp::statusOf(const QString &path)
{
    Status status;
#ifdef Q_OS_UNIX
    struct stat info;
    const QByteArray name = QFile::encodeName(path);
    status.link = ::lstat(name.constData(), &info) == 0 && S_ISLNK(info.st_mode);
    if (::stat(name.constData(), &info) != 0) {
        status.kind = errno == ENOENT || errno == ENOTDIR ? Kind::Absent : Kind::Unknown;
        return status;
    }
    status.kind = S_ISREG(info.st_mode) ? Kind::File : Kind::Other;
    status.device = quint64(info.st_dev);
    status.inode = quint64(info.st_ino);
    status.size = qint64(info.st_size);
    status.modifiedNs = qint64(info.st_mtim.tv_sec) * 1000 * 1000 * 1000 + info.st_mtim.tv_nsec;
    status.changedNs = qint64(info.st_ctim.tv_sec) * 1000 * 1000 * 1000 + info.st_ctim.tv_nsec;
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

// None when the file cannot be read or does not hold as many bytes as its status said.
std::optional<size_t> FileStamp::hashOf(const QString &path, qint64 size)
{
    // What was a file at the stat may be a FIFO by now, whose plain open would wait for a writer.
    QFile file;
    if (!FileAccess::openWithoutWaiting(file, path) || FileAccess::kindOf(file) != FileAccess::Kind::Regular)
        return std::nullopt;
    ContentHash hash;
    QByteArray block(hashBlock, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        // Each block filled whole, however the reads come, up to one byte more than the size.
        qint64 filled = 0;
        const qint64 wanted = qMin(hashBlock, size + 1 - total);
        while (filled < wanted) {
            const qint64 read = file.read(block.data() + filled, wanted - filled);
            if (read < 0)
                return std::nullopt;
            if (read == 0)
                break;
            filled += read;
        }
        total += filled;
        hash.add(QByteArrayView(block.constData(), filled));
        if (filled < hashBlock || total > size)
            break;
    }
    return total == size ? std::optional(hash.value()) : std::nullopt;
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

bool FileStamp::becameLink() const
{
    return (status.kind == Kind::File || status.kind == Kind::Absent) && !status.link && statusOf(path).link;
}

bool FileStamp::changedOnDisk() const
{
    if (status.kind != Kind::File && status.kind != Kind::Absent)
        return false;
    const Status now = statusOf(path);
    // Never followed unasked: whoever can put a link there can lead the save to any file of the saver's.
    if (!status.link && now.link)
        return true;
    if (now.kind != Kind::File)
        return false;
    if (status.kind == Kind::Absent)
        return true;
    if (now.device != status.device || now.inode != status.inode || now.size != status.size
        || now.modifiedNs != status.modifiedNs)
        return true;
    return contentChanged(now);
}

// Only for a file of the same name, inode, size and time.
bool FileStamp::contentChanged(const Status &now) const
{
    const bool doubt = inDoubt(status);
    if (now.changedNs == status.changedNs && !doubt)
        return false;
    const std::optional<size_t> hash = contentHash ? hashOf(path, now.size) : std::nullopt;
    if (hash)
        return hash != contentHash;
    // A file that can no longer be read cannot be confirmed: changed where its time is in doubt.
    return doubt;
}

QByteArray FileStamp::toBytes() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << path << quint8(status.kind) << status.link << status.device << status.inode << status.size
        << status.modifiedNs << status.changedNs << bool(contentHash) << quint64(contentHash.value_or(0));
    return bytes;
}

std::optional<FileStamp> FileStamp::fromBytes(const QByteArray &bytes)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_4);
    FileStamp stamp;
    quint8 kind = 0;
    bool hashed = false;
    quint64 hash = 0;
    in >> stamp.path >> kind >> stamp.status.link >> stamp.status.device >> stamp.status.inode >> stamp.status.size
        >> stamp.status.modifiedNs >> stamp.status.changedNs >> hashed >> hash;
    if (in.status() != QDataStream::Ok || !in.atEnd() || kind > quint8(Kind::Other))
        return std::nullopt;
    stamp.status.kind = Kind(kind);
    if (hashed)
        stamp.contentHash = size_t(hash);
    return stamp;
}
