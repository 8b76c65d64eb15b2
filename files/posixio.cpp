/*
 * Wraps system calls that may do less than asked, or be interrupted, into loops that finish the
 * job or report failure through errno. Reads and writes carry explicit offsets, so a descriptor's
 * own position does not matter and one descriptor can serve as source and later as destination.
 * Copying tries the kernel first and falls back to a buffer filled and written out by writeAll().
 */
#include "posixio.h"

#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <unistd.h>

bool PosixIo::Descriptor::close()
{
    if (fd < 0)
        return true;
    // Forgotten before the call, so a second close() or the destructor cannot close a number the
    // system has since given to another file.
    const int closing = fd;
    fd = -1;
    return ::close(closing) == 0;
}

qint64 PosixIo::writeAll(int fd, QByteArrayView bytes, off_t offset)
{
    qint64 done = 0;
    // A short write goes on where it stopped: if 6 of 10 bytes are taken, the next call writes 4
    // at offset + 6.
    while (done < bytes.size()) {
        const ssize_t written = ::pwrite(fd, bytes.data() + done, size_t(bytes.size() - done), offset + done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // A return of 0 sets no errno, and callers build their message from it.
            if (written == 0)
                errno = ENOSPC;
            break;
        }
        done += written;
    }
    return done;
}

qint64 PosixIo::writeAll(int fd, const FileWriter::Bytes &bytes, qint64 &total)
{
    return FileWriter::writeInParts(bytes, [fd](QByteArrayView part, qint64 offset) {
        return writeAll(fd, part, off_t(offset));
    }, total);
}

bool PosixIo::copyAll(int from, int to, qint64 size)
{
    off_t in = 0;
    off_t out = 0;
    // The kernel copies without a round trip through memory where it can, and may share the blocks.
    while (in < size) {
        const ssize_t copied = ::copy_file_range(from, &in, to, &out, size_t(size - in), 0);
        if (copied < 0 && errno == EINTR)
            continue;
        // The kernel cannot copy between these two files. The loop below continues from in and
        // out, so nothing already copied is repeated; other errors, such as a full disk, end the
        // copy.
        if (copied < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP))
            break;
        if (copied <= 0) {
            if (copied == 0)
                errno = EIO; // the file shrank while it was copied
            return false;
        }
    }
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    while (in < size) {
        // At most 1 MiB a turn: 2,500,000 bytes go as two reads of 1,048,576 and one of 402,848
        // when none is short.
        const ssize_t got = ::pread(from, chunk.data(), size_t(std::min<qint64>(chunk.size(), size - in)), in);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            if (got == 0)
                errno = EIO;
            return false;
        }
        if (writeAll(to, QByteArrayView(chunk.constData(), got), out) != got)
            return false;
        in += got;
        out += got;
    }
    return true;
}

bool PosixIo::syncFolder(const QString &folder)
{
    Descriptor fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.isValid() && ::fsync(fd.get()) == 0 && fd.close();
}

qint64 PosixIo::nameMax(const QString &folder)
{
    const long max = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    // pathconf gives -1 both on failure and where there is no limit.
    return max > 0 ? max : NAME_MAX;
}

int PosixIo::createUnique(const QString &folder, const QByteArray &stem, mode_t mode, QString &path)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const QByteArray prefix = QFile::encodeName(folder) + '/' + stem;
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = prefix;
        for (int i = 0; i < 6; ++i)
            name += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
        // O_EXCL makes the check and the creation one step: a taken name, even a dangling link,
        // fails with EEXIST and another is drawn.
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            path = QFile::decodeName(name);
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}
