#pragma once

#include "fileaccess.h"

#include <QString>

class QFileDevice;

// The Belarusian texts of what went wrong with a file, shared by reading and writing.
namespace FileErrors {

// The system's reason for an errno value.
QString systemReason(int error);

// errno's reason if it is set, otherwise the device's own (English) text.
QString lastReason(const QFileDevice &file);

// For a name that Qt cannot carry, when the file it means is there under bytes that are not UTF-8.
QString nonUtf8NameReason();

// For a count of bytes the system took short of the whole without saying why.
QString shortWriteReason(qint64 written, qint64 total);

// Empty for a regular file; else what the name stands for instead, as a reason.
QString notRegularReason(FileAccess::Kind kind);

QString readError(const QString &path, const QString &reason);
QString writeError(const QString &path, const QString &reason);

}
