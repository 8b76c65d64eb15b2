#pragma once

class FileStamp;
class QString;
class QWidget;

// The question a save asks before it replaces a file the user may not mean to lose.
namespace ReplaceQuestion {

// Whether the file the stamp describes, changed on disk since, may be replaced: true when path is not that
// file, it has not changed, or the user, asked, chose to replace it. Keeping the file is the default answer
// and Esc's.
bool askIfChanged(QWidget *parent, const FileStamp &stamp, const QString &path);

}
