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

}
