// The declaration of a page's encoding, found the way the HTML standard's
// prescan finds it: byte by byte through comments and tags, attributes parsed
// as a browser parses them, nothing beyond the first 1024 bytes.
#include "pageencoding.h"

#include <QList>

#include <algorithm>
#include <array>

using PageEncoding::Encoding;

namespace {

constexpr qsizetype window = 1024;

bool isSpace(char c)
{
    return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char toLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool startsWithNoCase(QByteArrayView bytes, QByteArrayView word)
{
    if (bytes.size() < word.size())
        return false;
    for (qsizetype i = 0; i < word.size(); ++i) {
        if (toLower(bytes[i]) != word[i])
            return false;
    }
    return true;
}

struct Attribute
{
    QByteArray name;
    QByteArray value;
};

// A cursor over the window; running off its end inside a tag ends the prescan
// with nothing found, so a declaration cut by the window is not seen.
class Prescan
{
public:
    explicit Prescan(QByteArrayView bytes) : bytes(bytes.first(qMin(bytes.size(), window))) {}

    std::optional<Encoding> run();

private:
    bool atEnd() const { return at >= bytes.size(); }
    char current() const { return bytes[at]; }
    QByteArrayView rest() const { return bytes.sliced(at); }
    // Moves to the next byte that is one of stops; false at the end of the window.
    bool skipTo(QByteArrayView stops);
    // The next attribute of the tag, or nothing at its end (or the window's).
    std::optional<Attribute> attribute();
    bool quotedValue(QByteArray &value);
    std::optional<Encoding> meta();

    QByteArrayView bytes;
    qsizetype at = 0;
};

bool Prescan::skipTo(QByteArrayView stops)
{
    while (!atEnd() && !stops.contains(current()))
        ++at;
    return !atEnd();
}

std::optional<Attribute> Prescan::attribute()
{
    while (!atEnd() && (isSpace(current()) || current() == '/'))
        ++at;
    if (atEnd() || current() == '>')
        return std::nullopt;
    Attribute result;
    // The name: up to '=', whitespace, '/' or '>'; a leading '=' belongs to it.
    for (;; ++at) {
        if (atEnd())
            return std::nullopt;
        const char c = current();
        if (c == '=' && !result.name.isEmpty())
            break;
        if (isSpace(c)) {
            while (!atEnd() && isSpace(current()))
                ++at;
            if (atEnd())
                return std::nullopt;
            if (current() != '=')
                return result;
            break;
        }
        if (c == '/' || c == '>')
            return result;
        result.name += toLower(c);
    }
    ++at; // past '='
    while (!atEnd() && isSpace(current()))
        ++at;
    if (atEnd())
        return std::nullopt;
    if (current() == '"' || current() == '\'')
        return quotedValue(result.value) ? std::optional(result) : std::nullopt;
    if (current() == '>')
        return result;
    for (; !atEnd(); ++at) {
        if (isSpace(current()) || current() == '>')
            return result;
        result.value += toLower(current());
    }
    return std::nullopt;
}

bool Prescan::quotedValue(QByteArray &value)
{
    const char quote = current();
    for (++at; !atEnd(); ++at) {
        if (current() == quote) {
            ++at;
            return true;
        }
        value += toLower(current());
    }
    return false;
}

// The charset=… inside a content attribute, as the standard extracts it.
std::optional<Encoding> fromContent(QByteArrayView content)
{
    qsizetype at = 0;
    for (;;) {
        const qsizetype found = content.indexOf("charset", at); // the value is lower case already
        if (found < 0)
            return std::nullopt;
        at = found + 7;
        while (at < content.size() && isSpace(content[at]))
            ++at;
        if (at < content.size() && content[at] == '=')
            break;
    }
    ++at;
    while (at < content.size() && isSpace(content[at]))
        ++at;
    if (at == content.size())
        return std::nullopt;
    if (content[at] == '"' || content[at] == '\'') {
        const qsizetype close = content.indexOf(content[at], at + 1);
        if (close < 0)
            return std::nullopt;
        return PageEncoding::fromLabel(content.sliced(at + 1, close - at - 1));
    }
    qsizetype end = at;
    while (end < content.size() && !isSpace(content[end]) && content[end] != ';')
        ++end;
    return PageEncoding::fromLabel(content.sliced(at, end - at));
}

std::optional<Encoding> Prescan::meta()
{
    QList<QByteArray> seen;
    bool gotPragma = false;
    std::optional<bool> needPragma;
    std::optional<Encoding> charset;
    bool charsetFailed = false;
    while (const std::optional<Attribute> next = attribute()) {
        if (seen.contains(next->name))
            continue;
        seen.append(next->name);
        if (next->name == "http-equiv") {
            gotPragma = gotPragma || next->value == "content-type";
        } else if (next->name == "content") {
            if (!charset && !charsetFailed) {
                if (const std::optional<Encoding> found = fromContent(next->value)) {
                    charset = found;
                    needPragma = true;
                }
            }
        } else if (next->name == "charset") {
            charset = PageEncoding::fromLabel(next->value);
            charsetFailed = !charset;
            needPragma = false;
        }
    }
    if (!needPragma || (*needPragma && !gotPragma))
        return std::nullopt;
    return charset;
}

std::optional<Encoding> Prescan::run()
{
    for (; !atEnd(); ++at) {
        const QByteArrayView here = rest();
        if (here.startsWith("<!--")) {
            // To the first '>' after two '-'; those of "<!--" count, so "<!-->" is a whole comment.
            const qsizetype close = here.indexOf("-->", 2);
            if (close < 0)
                return std::nullopt;
            at += close + 2;
        } else if (startsWithNoCase(here, "<meta") && here.size() > 5 && (isSpace(here[5]) || here[5] == '/')) {
            at += 6;
            if (const std::optional<Encoding> found = meta())
                return found;
        } else if (here.size() > 1 && here[0] == '<'
                   && (isAsciiLetter(here[1]) || (here[1] == '/' && here.size() > 2 && isAsciiLetter(here[2])))) {
            // Another tag: its attributes are skipped the same way, so a '>' inside a quoted value does not end it.
            if (!skipTo(QByteArrayView("\t\n\f\r >", 6)))
                return std::nullopt;
            while (attribute()) {
            }
        } else if (here.startsWith("<!") || here.startsWith("</") || here.startsWith("<?")) {
            if (!skipTo(">"))
                return std::nullopt;
        }
    }
    return std::nullopt;
}

}

std::optional<Encoding> PageEncoding::fromLabel(QByteArrayView label)
{
    while (!label.isEmpty() && isSpace(label.front()))
        label = label.sliced(1);
    while (!label.isEmpty() && isSpace(label.back()))
        label.chop(1);
    QByteArray lower(label.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < label.size(); ++i)
        lower[i] = toLower(label[i]);

    static constexpr std::array<const char *, 6> utf8 = {
        "unicode-1-1-utf-8", "unicode11utf8", "unicode20utf8", "utf-8", "utf8", "x-unicode20utf8"};
    static constexpr std::array<const char *, 9> utf16 = {
        "csunicode", "iso-10646-ucs-2", "ucs-2", "unicode", "unicodefeff", "utf-16", "utf-16le",
        "unicodefffe", "utf-16be"};
    static constexpr std::array<const char *, 3> windows1251 = {"cp1251", "windows-1251", "x-cp1251"};
    const auto names = [&](const auto &labels) {
        return std::find(labels.begin(), labels.end(), lower) != labels.end();
    };
    if (names(utf8) || names(utf16))
        return Encoding::Utf8;
    if (names(windows1251))
        return Encoding::Windows1251;
    return std::nullopt;
}

std::optional<Encoding> PageEncoding::prescan(QByteArrayView bytes)
{
    return Prescan(bytes).run();
}

std::optional<Encoding> PageEncoding::declaredIn(QStringView text)
{
    // The declaration is ASCII, so other characters only need to take their
    // place: one byte each, as in Windows-1251, and two for each line break.
    QByteArray head;
    head.reserve(window + 1);
    for (qsizetype i = 0; i < text.size() && head.size() < window; ++i) {
        const char16_t u = text[i].unicode();
        if (u == u'\n' || u == u'\r' || u == QChar::LineSeparator || u == QChar::ParagraphSeparator)
            head += "\r\n";
        else
            head += u < 0x80 ? char(u) : '\x80';
    }
    return prescan(head);
}

std::optional<Encoding> PageEncoding::declaredIn(const TextParts &text)
{
    // Every character takes at least one byte of the window.
    QString head;
    text([&head](QStringView part) {
        head += part.first(qMin(part.size(), window - head.size()));
        return head.size() < window;
    });
    return declaredIn(head);
}
