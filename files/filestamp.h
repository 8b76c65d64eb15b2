#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// What a window knows of its file from the moment it last read or wrote it,
// so that a save can tell whether someone changed the file since: another
// program, or another window on the same file. The file's device, inode, size
// and modification time say so; where the time was too close to that moment
// to show a later change within the file system's time steps, a hash of the
// content decides.
class FileStamp
{
public:
    // Nothing known: there is no file to compare with.
    FileStamp() = default;

    // The file as it is now (or its absence).
    static FileStamp of(const QString &path);
    // The file just written with these bytes, which stand for its content.
    static FileStamp ofWritten(const QString &path, QByteArrayView written);

    // Whether path is the file this stamp describes: the same name, or the same file under another name.
    bool isOf(const QString &path) const;

    // Whether the file is no longer the one recorded: written, replaced, or created where there was none,
    // or unreadable where only its content could tell.
    // A file that has gone since is not changed: writing it again loses nothing. Neither is a path that
    // now holds a folder or another kind of node, which the writer refuses with its own message.
    bool changedOnDisk() const;

    // The stamp as bytes and back, for a record that outlives the program; none for bytes that are no stamp.
    QByteArray toBytes() const;
    static std::optional<FileStamp> fromBytes(const QByteArray &bytes);

private:
    enum class Kind { Unknown, Absent, File, Other };
    struct Status
    {
        Kind kind = Kind::Unknown;
        quint64 device = 0;
        quint64 inode = 0; // 0 where the system gives none
        qint64 size = 0;
        qint64 modifiedNs = 0; // since the epoch
    };

    FileStamp(const QString &path, const Status &status);
    static Status statusOf(const QString &path);
    static bool inDoubt(const Status &status);
    static std::optional<size_t> hashOf(const QString &path, qint64 size);
    static size_t hashOf(QByteArrayView bytes);

    QString path;
    Status status;
    std::optional<size_t> contentHash;
};
