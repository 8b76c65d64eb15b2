#include "textfile.h"

#include "fileaccess.h"

#include <QFile>
#include <QFileInfo>

std::optional<QString> TextFile::beginning(const QString &path, qint64 bytes)
{
    using FileAccess::Kind;
    QFile file;
    if (FileAccess::kindOf(QFileInfo(path)) != Kind::Regular || !FileAccess::openWithoutWaiting(file, path)
        || FileAccess::kindOf(file) != Kind::Regular)
        return std::nullopt;
    QByteArray start = file.read(bytes);
    if (start.isEmpty())
        return std::nullopt;
    // Up to the last line break, else before the last byte that may begin a UTF-8 character,
    // so that no character is cut in two whichever encoding the whole file turns out to be in.
    qsizetype end = start.lastIndexOf('\n') + 1;
    if (end == 0) {
        end = start.size() - 1;
        while (end > 0 && (uchar(start[end]) & 0xc0) == 0x80)
            --end;
    }
    start.truncate(end);
    return PageEncoding::decode(start).text;
}
