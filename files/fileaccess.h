#pragma once

#include <QString>

class QFile;
class QFileInfo;

// The system's side of reading a file: what a name stands for, opening that
// cannot wait, and the status of what was opened.
namespace FileAccess {

enum class Kind { Regular, Folder, Pipe, Socket, Device, Other };

#ifdef Q_OS_UNIX
// Of a mode as stat() gives it.
Kind kindOf(unsigned mode);
#endif
// By the name alone: nothing is opened, since opening some devices already does something.
Kind kindOf(const QFileInfo &info);
// Of the opened file itself, which may not be what the name stood for a moment before.
Kind kindOf(const QFile &file);

// Opens for reading; a FIFO put in the file's place would make a plain open wait for a writer.
bool openWithoutWaiting(QFile &file, const QString &path);

// Why there is nothing under the name (errno): ENOENT or ENOTDIR where it is simply not there, others (a
// name too long, a folder on the way that may not be searched) where the system cannot tell.
int absenceReason(const QString &path);

// Whether the file a missing name means is there under a name that is not UTF-8: the name's Windows-1251
// bytes, or bytes that Qt read as U+FFFD (a name on the command line or dropped). Qt carries only names in
// the system's encoding, UTF-8: it lists no other and can open none, under any name it can give.
bool existsUnderNonUtf8Name(const QString &path);

}
