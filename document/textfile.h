#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// The document file format: one Windows-1251 byte per character, CR LF line
// breaks, nothing else. In memory the text holds one line-break character per
// break (LF, or U+2029 as the editor's raw text has it).
namespace TextFile {

// Files above this are refused: the editor needs about twelve times the file's
// size in memory, so 256 MiB is already some 3 GiB of working set.
constexpr qint64 sizeLimit = qint64(256) * 1024 * 1024;

// Bytes up to the first NUL as text; CR LF, lone CR and lone LF each become one LF.
QString decode(QByteArrayView bytes);

struct Encoded
{
    QByteArray bytes;
    qsizetype firstUnencodable = -1; // index into the text, -1 if every character fits
    qsizetype unencodableCount = 0;
};

// Every line break (LF, CR, U+2028, U+2029) becomes CR LF.
Encoded encode(QStringView text);

struct ReadResult
{
    enum Status { Ok, Missing, Failed };
    Status status = Failed;
    QString text;
    QString error; // Belarusian, names the path and the reason; empty when Ok
};

ReadResult read(const QString &path);

struct WriteResult
{
    bool ok = false;
    QString error; // Belarusian, names the path and the reason; empty when ok
};

// Writes the file so that it stays what it was (links, owner, mode, ACL,
// attributes; see FileWriter): on any failure the old content stays whole.
WriteResult write(const QString &path, const QByteArray &bytes);

// The message for a text that cannot be saved because of one of its characters.
QString unencodableMessage(const QString &path, char32_t ch, int line, int column, qsizetype count);

}
