#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

// The two encodings a document file can be in, decided as a browser decides
// it for a page: a UTF-8 byte-order mark; else a <meta> charset declaration
// among the first 1024 bytes; else UTF-8 when the bytes are valid UTF-8 with
// at least one multi-byte sequence; else Windows-1251. Windows-1251 maps every
// byte but NUL, so a file read in it is written back byte for byte.
namespace PageEncoding {

enum class Encoding { Windows1251, Utf8 };

// As the user knows it: "UTF-8", "Windows-1251".
QString name(Encoding encoding);

// The encoding a label names (surrounding whitespace and case do not matter),
// for the labels of UTF-8 and Windows-1251; UTF-16's labels mean UTF-8, as in
// a browser, since a declaration that can be read byte by byte is not UTF-16.
std::optional<Encoding> fromLabel(QByteArrayView label);

// The declaration a browser's prescan finds in the first 1024 bytes, if it
// names one of the two encodings.
std::optional<Encoding> prescan(QByteArrayView bytes);

// A text handed over part after part, as often as it is read, so that no copy of the whole is needed: a
// read hands every part in order to take until take returns false. No part ends inside a surrogate pair.
using TakePart = std::function<bool(QStringView part)>;
using TextParts = std::function<void(const TakePart &take)>;
// A text held whole, as one part.
TextParts whole(QStringView text);

// The declaration of a text as it would be found in the file written from it.
std::optional<Encoding> declaredIn(QStringView text);
std::optional<Encoding> declaredIn(const TextParts &text);

// The index of the first byte that is not part of a well-formed UTF-8
// sequence, or -1 when all are.
qsizetype firstMalformedUtf8(QByteArrayView bytes);

struct Decoded
{
    QString text; // one LF per line break
    Encoding encoding = Encoding::Windows1251;
    bool bom = false;
    // When a byte-order mark or a declaration said UTF-8 but the bytes are
    // not: the index of the first malformed byte, and the text is Windows-1251.
    qsizetype malformedAt = -1;
    bool malformedUnderBom = false;
    std::optional<Encoding> declared; // as declaredIn() finds it in the text
    qsizetype nulAt = -1; // the index of the first NUL, where the text stops; -1 when there is none
};

// The bytes up to the first NUL; CR LF, lone CR and lone LF each become one LF. U+2029, U+FDD0 and
// U+FDD1 of a UTF-8 file, which a text document takes for breaks, stand in the text as characters of
// their own that encode() writes back (see codePointAt); U+2028 stays itself.
Decoded decode(QByteArrayView bytes);

struct Encoded
{
    QByteArray bytes;
    // Index into the text of the first character the encoding cannot hold
    // (for UTF-8 only a lone surrogate), -1 if every character fits.
    qsizetype firstUnencodable = -1;
    qsizetype unencodableCount = 0;
};

// Every line break (LF, CR, U+2029) becomes CR LF. U+2028 is a character, which Windows-1251 cannot hold.
Encoded encode(QStringView text, Encoding encoding, bool bom = false);

// The first character of a text that the encoding cannot hold (as Encoded counts them), and how many there are.
struct Unencodable
{
    char32_t codePoint = 0; // as codePointAt() gives it
    qsizetype position = -1; // index into the text
    int length = 0; // in UTF-16 units: 2 for a character outside the basic plane
    qsizetype count = 0;
};
Unencodable unencodable(const TextParts &text, Encoding encoding);

// The bytes of a text that holds nothing unencodable, as encode() gives them, handed to write part after part.
void encode(const TextParts &text, Encoding encoding, bool bom, const std::function<void(QByteArrayView bytes)> &write);

// The character the text holds at an index, as the file holds it: a pair's, or the one a stand-in is for.
char32_t codePointAt(QStringView text, qsizetype at);

// Line and column (from 1) of a byte as the Windows-1251 reading shows it.
struct Place
{
    int line = 1;
    int column = 1;
};
Place placeOf(QByteArrayView bytes, qsizetype index);

}
