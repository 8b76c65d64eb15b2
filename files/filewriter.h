#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

// Writes a document's bytes so that the file stays what it was. The normal way
// is an atomic replace: a new file beside the old one, flushed, given the old
// one's owner, group, mode, ACL and extended attributes, its name swapped with
// the old one's (renamed over it where the file system cannot swap), the old
// one then removed. Every step after the first works on descriptors, and both
// names are checked before and after the swap: in a folder others may write
// to, a swap of the temporary file is undone and told, never followed. Where
// the new file would differ in what other names or users see (a second hard
// link, an owner or attribute this saver cannot give, a sticky folder, no room
// for the temporary name), the bytes go into the file itself (InPlaceWriter).
// Only regular files are written. Without POSIX calls, QSaveFile replaces.
namespace FileWriter {

struct Result
{
    bool ok = false;
    QString error; // Belarusian, names the path and the reason; empty when ok
    // When ok: the file written, which its name may no longer stand for by the time it is looked at again;
    // 0 where the system gives no inode.
    quint64 device = 0;
    quint64 inode = 0;
};

// Takes the bytes of a write part after part.
using Write = std::function<void(QByteArrayView bytes)>;
// The bytes to write, handed part after part to the Write it is given, so that they need not be held whole;
// a write may ask for them more than once.
using Bytes = std::function<void(const Write &write)>;

Result write(const QString &path, const Bytes &bytes);
// The same for bytes held whole.
Result write(const QString &path, const QByteArray &bytes);

// Hands the bytes to writeAt, each part at its offset, until it writes fewer than it was given (returning
// how many); then only counts the rest. Returns how many were written, total all there are, and leaves
// errno as the short write left it.
qint64 writeInParts(const Bytes &bytes, const std::function<qint64(QByteArrayView part, qint64 offset)> &writeAt,
                    qint64 &total);

}

// A seam for tests only: called at each step of a replace with the temporary
// file's path, so that a test can put something else in its place right there.
namespace FileWriterTestSeam {

enum class Step {
    Created, // the new file is there, empty
    Carried, // it has the old file's identity
    Written, // it has the bytes
    Flushed, // they are on disk and the file is closed
    Checked, // both names were found as they should be, just before the rename
};
using StepHook = void (*)(Step step, const QString &temporary);
void setStepHook(StepHook hook);

}
