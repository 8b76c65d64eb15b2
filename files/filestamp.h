#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// What a window knows of its file from the moment it last read or wrote it,
// so that a save can tell whether someone changed the file since: another
// program, or another window on the same file. The file's device, inode, size
// and modification time say so. A hash of the content read or written decides
// where they cannot: when the change time moved since (the modification time
// may have been put back, or only the permissions, owner or links changed), or
// when the time was too close to that moment to show a later change within the
// file system's time steps.
class FileStamp
{
public:
    // Nothing known: there is no file to compare with.
    FileStamp() = default;

    // The hash of a content handed over part after part, however it is cut, as setContent() takes it whole.
    class ContentHash
    {
    public:
        void add(QByteArrayView bytes);
        size_t value() const;

    private:
        size_t hash = 0;
        QByteArray pending; // the start of a block not yet whole
    };

    // The file's status as it is now (or its absence), before its content is read.
    static FileStamp of(const QString &path);
    // The content the file was read with, taken where the bytes are.
    void setContent(QByteArrayView bytes);
    // The file just written with the bytes of this hash, which stand for its content, and its device and inode
    // as the writer had it open: a name that no longer stands for that file counts as changed.
    static FileStamp ofWritten(const QString &path, const ContentHash &written, quint64 device, quint64 inode);

    // Whether path is the file this stamp describes: the same name, or the same file under another name.
    bool isOf(const QString &path) const;

    // Whether the file is no longer the one recorded: written, replaced, created where there was none, a
    // symbolic link where there was a file, or unreadable where only its content could tell.
    // A file that has gone since is not changed: writing it again loses nothing. Neither is a path that
    // now holds a folder or another kind of node, which the writer refuses with its own message.
    bool changedOnDisk() const;
    // Whether the name is a symbolic link now where it was none: the question says where it leads.
    bool becameLink() const;

    // The stamp as bytes and back, for a record that outlives the program; none for bytes that are no stamp.
    QByteArray toBytes() const;
    static std::optional<FileStamp> fromBytes(const QByteArray &bytes);

private:
    enum class Kind { Unknown, Absent, File, Other };
    struct Status
    {
        Kind kind = Kind::Unknown;
        bool link = false; // the name is a symbolic link; the rest is of what it leads to
        quint64 device = 0;
        quint64 inode = 0; // 0 where the system gives none
        qint64 size = 0;
        qint64 modifiedNs = 0; // since the epoch
        qint64 changedNs = 0; // the status change time, which no one can set back
    };

    FileStamp(const QString &path, const Status &status);
    static Status statusOf(const QString &path);
    static bool inDoubt(const Status &status);
    static std::optional<size_t> hashOf(const QString &path, qint64 size);
    bool contentChanged(const Status &now) const;

    QString path;
    Status status;
    std::optional<size_t> contentHash;
};
