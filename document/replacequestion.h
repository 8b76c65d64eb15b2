#pragma once

class FileStamp;
class QString;
class QWidget;

// Before a save writes path: true when it may, because path is not the file the
// stamp describes, that file has not changed since, or the user, asked, chose to
// replace it. Keeping the file on disk is the default answer and Esc's.
bool mayWriteOver(QWidget *parent, const FileStamp &stamp, const QString &path);
