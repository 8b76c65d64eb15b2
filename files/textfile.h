#pragma once

#include "filestamp.h"
#include "pageencoding.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

// The document file format and the file layer both directions go through:
// read gives a text or an error, save takes a text and gives a result.
// The format: the text in its file's encoding (see pageencoding.h; a new
// document is Windows-1251), CR LF line breaks, nothing else but the UTF-8
// byte-order mark of a file that had one. In memory the text holds one
// line-break character per break (LF, or U+2029 as the editor's raw text has it).
namespace TextFile {

// What a loaded file costs in memory, per byte of the file: its bytes, the
// decoded text, the document, and the layouts a first resize gives its lines,
// at their peak, as measured.
constexpr qint64 memoryPerByte = 13;
// Files above this are refused: 256 MiB is already some 3.3 GiB of working set.
constexpr qint64 sizeLimit = qint64(256) * 1024 * 1024;

// What a read gives: the text, and what it found out about the file.
struct ReadResult
{
    enum Status {
        Ok,
        Cut, // read up to the first NUL, which the format cannot hold; the rest is not in the text
        Missing,
        Failed,
    };
    Status status = Failed;
    QString error; // Belarusian, names the path and the reason (for Cut, where and how much); empty when Ok
    // When there is text: the encoding it was read in, and the one it declares.
    PageEncoding::Encoding encoding = PageEncoding::Encoding::Windows1251;
    bool bom = false;
    std::optional<PageEncoding::Encoding> declared;
    QString notice; // Belarusian: what the user must know about a file read all the same
    qint64 hiddenBytes = 0; // for Cut: the bytes from the NUL on, which the text does not have

    QString text; // the decoded text when hasText()
    // The file as it was just before the read, so that a change made while it was read shows later, with
    // the content of the bytes read.
    FileStamp stamp;

    bool hasText() const { return status == Ok || status == Cut; }
};

// Runs in any thread: a document window calls it through loadDocument, on a
// worker. Only a regular file is read, and nothing it is asked to open can make
// it wait; a file whose document would not fit into the memory the system can
// give is refused before a byte is read.
ReadResult read(const QString &path);
// The text of a regular file's first bytes, up to its last whole line, as a reading would find it:
// for showing the top of a big file while the whole is read. Nothing when it cannot be read.
std::optional<QString> beginning(const QString &path, qint64 bytes);

// The error of a read whose document ran out of memory after all.
QString outOfMemoryError(const QString &path, qint64 size);

// The first character of a text that the file format cannot hold.
using Unencodable = PageEncoding::Unencodable;

struct SaveResult
{
    enum Status {
        Saved,
        Refused, // a character the encoding cannot hold: nothing was written
        Kept, // the caller chose to keep the file on disk as it is
        Failed,
    };
    Status status = Failed;
    Unencodable unencodable; // when Refused
    QString error; // when Failed: Belarusian, names the path and the reason
    FileStamp stamp; // when Saved: the file as written, for the next save to compare with
};

// Encodes the text and writes it; a text with a character the encoding cannot hold is refused whole,
// before anything is written. Once the text is known to fit, mayWrite (if given) decides whether the file
// on disk is replaced. The text is read part after part, twice: neither it nor its bytes are held whole.
SaveResult save(const QString &path, const PageEncoding::TextParts &text, PageEncoding::Encoding encoding, bool bom,
                const std::function<bool()> &mayWrite = {});
SaveResult save(const QString &path, QStringView text, PageEncoding::Encoding encoding, bool bom,
                const std::function<bool()> &mayWrite = {});

// The message for a text refused because of one of its characters, at a line and column counted from 1.
QString unencodableMessage(const QString &path, const Unencodable &character, int line, int column,
                           PageEncoding::Encoding encoding);

}
