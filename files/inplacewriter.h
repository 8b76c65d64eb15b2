#pragma once

#include "filewriter.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Writing into the file itself, for a file that a replace would change in what
// other names or users see. A copy of the old bytes is flushed to disk first,
// so at any moment the old bytes are whole in the file or in the copy.
namespace InPlaceWriter {

// `target` is the regular file to write (links resolved); messages name `shownPath`.
FileWriter::Result write(const QString &shownPath, const QString &target, const FileWriter::Bytes &bytes);

// The copies of old bytes beside the file that writes cut short (a kill, a crash, a power cut) or
// failed have left there: a write that succeeds removes its own, nothing else ever does.
QStringList copiesLeftBeside(const QString &target);

}
