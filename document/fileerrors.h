#pragma once

#include <QString>

class QFileDevice;

// The Belarusian texts of what went wrong with a file, shared by reading and writing.
namespace FileErrors {

// The system's reason for an errno value.
QString systemReason(int error);

// errno's reason if it is set, otherwise the device's own (English) text.
QString lastReason(const QFileDevice &file);

// For a count of bytes the system took short of the whole without saying why.
QString shortWriteReason(qint64 written, qint64 total);

#ifdef Q_OS_UNIX
// For a device, FIFO or socket where a regular file is wanted; `mode` as stat() gives it.
QString notRegularReason(unsigned mode);
#endif

QString readError(const QString &path, const QString &reason);
QString writeError(const QString &path, const QString &reason);

}
