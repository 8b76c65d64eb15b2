#pragma once

#include "filewriter.h"

#include <QByteArray>
#include <QString>

#include <sys/types.h>

#include <utility>

// Small helpers over the system's file calls for the writer: whole reads and
// writes, flushing a folder, and new files beside a given one.
namespace PosixIo {

// Closes its descriptor when it goes.
class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : fd(fd) {}
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    Descriptor(Descriptor &&other) noexcept : fd(std::exchange(other.fd, -1)) {}
    Descriptor &operator=(Descriptor &&other) noexcept
    {
        if (this != &other) {
            close();
            fd = std::exchange(other.fd, -1);
        }
        return *this;
    }
    ~Descriptor() { close(); }

    int get() const { return fd; }
    bool isValid() const { return fd >= 0; }
    // False with errno set when the system reports a late write error.
    bool close();

private:
    int fd;
};

// Writes all of `bytes` at `offset`; returns how many were written, errno set when short.
qint64 writeAll(int fd, QByteArrayView bytes, off_t offset);
// The same for bytes in parts, from the file's start; total is set to how many there are.
qint64 writeAll(int fd, const FileWriter::Bytes &bytes, qint64 &total);

// Copies the first `size` bytes of `from` to the start of `to`; false with errno set when fewer go.
bool copyAll(int from, int to, qint64 size);

// Makes the entries of a folder (a new name, a rename) last through a power cut.
bool syncFolder(const QString &folder);

// The longest name the folder's file system takes, in bytes.
qint64 nameMax(const QString &folder);

// Creates a new file `<stem><six random letters>` in `folder` with `mode`, open for reading and writing;
// returns the descriptor (or -1 with errno) and its path.
int createUnique(const QString &folder, const QByteArray &stem, mode_t mode, QString &path);

}
