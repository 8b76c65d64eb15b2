#pragma once

#include "filestamp.h"
#include "pageencoding.h"

#include <QDateTime>
#include <QString>

#include <optional>

// What the journal keeps of one window: enough to bring it back as it was.
struct JournalEntry
{
    QString path; // the file the window is bound to; empty while it is untitled
    QString caption;
    // The encoding the file was last read or written in, with its byte-order mark and
    // what the text declared then: what the next save goes by.
    std::optional<PageEncoding::Encoding> encoding;
    bool bom = false;
    std::optional<PageEncoding::Encoding> declared;
    FileStamp stamp; // the file as the window last read or wrote it
    qint64 hiddenBytes = 0; // of that file, when the window read it only up to its NUL
    QDateTime changed; // when the text was taken
    QString text; // the editor's raw text

    bool isUntitled() const { return path.isEmpty(); }
};
