#pragma once

#include <QByteArray>
#include <QString>

// Writes a document's bytes so that the file stays what it was. The normal way
// is an atomic replace: a new file beside the old one, flushed, given the old
// one's owner, group, mode, ACL and extended attributes, renamed over it. Where
// the new file would differ in what other names or users see (a second hard
// link, an owner or attribute this saver cannot give, a sticky folder, no room
// for the temporary name), the bytes go into the file itself (InPlaceWriter).
// Only regular files are written. Without POSIX calls, QSaveFile replaces.
namespace FileWriter {

struct Result
{
    bool ok = false;
    QString error; // Belarusian, names the path and the reason; empty when ok
};

Result write(const QString &path, const QByteArray &bytes);

}
