#include "htmlcolours.h"

#include "linepieces.h"

#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {

using Kind = HtmlColours::Kind;

// Where the text leaves off. Kept one byte per block.
enum State : std::uint8_t {
    Text,
    Entity,
    Open, // after "<": a tag, a comment or a declaration only if the next character says so
    Bang, // "<!"
    BangDash, // "<!-"
    Comment,
    CommentDash,
    CommentDashDash,
    Declaration, // "<!DOCTYPE ...>", "<?xml ...?>"
    TagName,
    InTag,
    AttributeName,
    AfterAttributeName,
    BeforeValue,
    DoubleQuoted,
    SingleQuoted,
    Unquoted,
    Script, // inside <script> or <style>: no HTML until its end tag
    Style,
};

// Kept with the state while in the start tag of a script or a style, whose content follows.
constexpr std::uint8_t scriptTag = 0x40;
constexpr std::uint8_t styleTag = 0x80;
constexpr std::uint8_t stateBits = 0x3f;

bool isSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

bool isEntityName(QChar c)
{
    return c.isLetterOrNumber() || c == u'#';
}

// Reads the text on from a state and returns the state after it. With kinds,
// also writes each character's kind there; a character is coloured again once
// the next ones tell what it began ("<" of a comment, "&" of no entity).
template <bool colour>
std::uint8_t read(QStringView text, std::uint8_t from, Kind *kinds)
{
    State state = State(from & stateBits);
    std::uint8_t tag = from & ~stateBits;
    qsizetype nameStart = -1; // where the tag name began, if in this text
    // After a start tag's ">": its content.
    const auto content = [&tag] {
        const State after = tag == scriptTag ? Script : tag == styleTag ? Style : Text;
        tag = 0;
        return after;
    };
    const auto nameEnds = [&](qsizetype end) {
        const QStringView name = nameStart >= 0 ? text.mid(nameStart, end - nameStart) : QStringView();
        // Most names are told apart by their first letter, at no cost.
        if (name.isEmpty() || (name.front() != u's' && name.front() != u'S'))
            return;
        tag = name.compare(u"script", Qt::CaseInsensitive) == 0 ? scriptTag
            : name.compare(u"style", Qt::CaseInsensitive) == 0  ? styleTag
                                                                : 0;
    };
    const auto recolour = [kinds](qsizetype from, qsizetype to, Kind kind) {
        if constexpr (colour)
            std::fill(kinds + std::max<qsizetype>(from, 0), kinds + std::max<qsizetype>(to, 0), kind);
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if constexpr (!colour) {
            // Where only the state is wanted, the long runs that leave it as it is are skipped.
            const char16_t stop = state == Text || state == Script || state == Style ? u'<'
                                  : state == Comment                                ? u'-'
                                  : state == DoubleQuoted                           ? u'"'
                                  : state == SingleQuoted                           ? u'\''
                                                                                    : u'\0';
            if (stop) {
                const char16_t *at = text.utf16() + i, *end = text.utf16() + text.size();
                while (at != end && *at != stop && !(state == Text && *at == u'&'))
                    ++at;
                i = at - text.utf16();
                if (i == text.size())
                    break;
            }
        }
        const QChar c = text[i];
        Kind kind = Kind::Text;
        for (bool again = true; again;) {
            again = false;
            switch (state) {
            case Text:
                if (c == u'<') {
                    state = Open;
                    kind = Kind::TagName;
                } else if (c == u'&') {
                    state = Entity;
                    kind = Kind::Entity;
                }
                break;
            case Entity:
                if (isEntityName(c)) {
                    kind = Kind::Entity;
                } else if (c == u';') {
                    kind = Kind::Entity;
                    state = Text;
                } else {
                    if (i > 0 && text[i - 1] == u'&')
                        recolour(i - 1, i, Kind::Text);
                    state = Text;
                    again = true;
                }
                break;
            case Open:
                if (c.isLetter() || c == u'/') {
                    state = TagName;
                    kind = Kind::TagName;
                    nameStart = i;
                } else if (c == u'!' || c == u'?') {
                    state = c == u'!' ? Bang : Declaration;
                    kind = Kind::Doctype;
                    recolour(i - 1, i, Kind::Doctype);
                } else {
                    // "a < b": no tag.
                    recolour(i - 1, i, Kind::Text);
                    state = Text;
                    again = true;
                }
                break;
            case Bang:
                state = c == u'-' ? BangDash : Declaration;
                kind = Kind::Doctype;
                break;
            case BangDash:
                if (c == u'-') {
                    state = Comment;
                    kind = Kind::Comment;
                    recolour(i - 3, i, Kind::Comment);
                } else {
                    state = Declaration;
                    kind = Kind::Doctype;
                }
                break;
            case Comment:
            case CommentDash:
            case CommentDashDash:
                kind = Kind::Comment;
                if (c == u'-')
                    state = state == Comment ? CommentDash : CommentDashDash;
                else
                    state = c == u'>' && state == CommentDashDash ? Text : Comment;
                break;
            case Declaration:
                kind = Kind::Doctype;
                if (c == u'>')
                    state = Text;
                break;
            case TagName:
                if (isSpace(c)) {
                    nameEnds(i);
                    state = InTag;
                } else {
                    kind = Kind::TagName;
                    if (c == u'>') {
                        nameEnds(i);
                        state = content();
                    }
                }
                break;
            case InTag:
            case AfterAttributeName:
                if (isSpace(c)) {
                } else if (c == u'>' || c == u'/') {
                    kind = Kind::TagName;
                    state = c == u'>' ? content() : InTag;
                } else if (c == u'=' && state == AfterAttributeName) {
                    kind = Kind::AttributeName;
                    state = BeforeValue;
                } else {
                    kind = Kind::AttributeName;
                    state = AttributeName;
                }
                break;
            case AttributeName:
                if (isSpace(c)) {
                    state = AfterAttributeName;
                } else if (c == u'>' || c == u'/') {
                    kind = Kind::TagName;
                    state = c == u'>' ? content() : InTag;
                } else {
                    kind = Kind::AttributeName;
                    if (c == u'=')
                        state = BeforeValue;
                }
                break;
            case BeforeValue:
                if (isSpace(c)) {
                } else if (c == u'>') {
                    kind = Kind::TagName;
                    state = content();
                } else {
                    kind = Kind::AttributeValue;
                    state = c == u'"' ? DoubleQuoted : c == u'\'' ? SingleQuoted : Unquoted;
                }
                break;
            case DoubleQuoted:
            case SingleQuoted:
                kind = Kind::AttributeValue;
                if (c == (state == DoubleQuoted ? u'"' : u'\''))
                    state = InTag;
                break;
            case Script:
            case Style:
                if (c == u'<' && text.mid(i).startsWith(state == Script ? u"</script" : u"</style", Qt::CaseInsensitive)) {
                    state = Open;
                    kind = Kind::TagName;
                }
                break;
            case Unquoted:
                if (isSpace(c) || c == u'>') {
                    state = InTag;
                    again = true;
                } else {
                    kind = Kind::AttributeValue;
                }
                break;
            }
        }
        if constexpr (colour)
            kinds[i] = kind;
    }
    return std::uint8_t(state | tag);
}

const QString lineBreak = QStringLiteral("\n");
// How far past the known blocks the text is read before a guess is taken instead, and how far back a guess reads.
constexpr int farReach = 1 << 20;
constexpr int guessReach = 1 << 14;

}

HtmlColours::HtmlColours(QTextDocument &document)
    : QObject(&document)
    , document(&document)
    , leaves(std::size_t(document.blockCount()))
{
    connect(&document, &QTextDocument::contentsChange, this, &HtmlColours::forget);
}

QColor HtmlColours::colourOf(Kind kind)
{
    // Each at least 4.5:1 against white.
    switch (kind) {
    case Kind::Text:
        break;
    case Kind::TagName:
        return QColor(0x00, 0x00, 0x99);
    case Kind::AttributeName:
        return QColor(0x99, 0x00, 0x00);
    case Kind::AttributeValue:
        return QColor(0x00, 0x5c, 0xc5);
    case Kind::Comment:
        return QColor(0x00, 0x73, 0x00);
    case Kind::Entity:
        return QColor(0x8b, 0x00, 0x8b);
    case Kind::Doctype:
        return QColor(0x80, 0x50, 0x00);
    }
    return QColor(Qt::black);
}

int HtmlColours::knownBlocks() const
{
    return known;
}

std::uint8_t HtmlColours::stateBefore(const QTextBlock &block)
{
    const int number = block.blockNumber();
    if (number <= 0)
        return Text;
    if (known < number) {
        QTextBlock each = document->findBlockByNumber(known);
        // Far into long lines, as after a jump to the end of a minified page, reading all the way would
        // freeze the window: the text a little way back is read from outside any tag instead, a guess
        // that is wrong only inside a tag, comment, script or value opened further back than that.
        // Ordinary lines are read all the way, once: their blocks are many and quick to read.
        const int gap = block.position() - each.position();
        if (gap > farReach && gap / (number - known) > LinePieces::pieceLength / 4)
            return guessBefore(block);
        // The blocks' text in one go, breaks between them: block by block it costs several times as much.
        // For many blocks, the whole text: Qt copies all of it several times faster than a part.
        QString text;
        qsizetype start = 0;
        if (number - known > 4096) {
            text = document->toRawText();
            start = each.position();
        } else {
            QTextCursor cursor(document);
            cursor.setPosition(each.position());
            cursor.setPosition(block.position() - 1, QTextCursor::KeepAnchor);
            text = cursor.selectedText();
        }
        LinePieces::SeamReader seams;
        std::uint8_t state = known == 0 ? std::uint8_t(Text) : leaves[std::size_t(known - 1)];
        for (; known < number; each = each.next()) {
            if (known > 0 && !seams.continuesLine(each))
                state = read<false>(lineBreak, state, nullptr);
            const qsizetype end = start + each.length() - 1;
            state = read<false>(QStringView(text).mid(start, end - start), state, nullptr);
            leaves[std::size_t(known++)] = state;
            start = end + 1;
        }
    }
    return leaves[std::size_t(number - 1)];
}

std::uint8_t HtmlColours::guessBefore(const QTextBlock &block) const
{
    QTextBlock each = document->findBlock(block.position() - guessReach);
    QTextCursor cursor(document);
    cursor.setPosition(each.position());
    cursor.setPosition(block.position() - 1, QTextCursor::KeepAnchor);
    const QString text = cursor.selectedText();
    LinePieces::SeamReader seams;
    std::uint8_t state = Text;
    for (qsizetype start = 0; each != block; each = each.next()) {
        if (start > 0 && !seams.continuesLine(each))
            state = read<false>(lineBreak, state, nullptr);
        const qsizetype end = start + each.length() - 1;
        state = read<false>(QStringView(text).mid(start, end - start), state, nullptr);
        start = end + 1;
    }
    return state;
}

QList<HtmlColours::Span> HtmlColours::spansOf(const QTextBlock &block)
{
    std::uint8_t state = stateBefore(block);
    if (block.blockNumber() > 0 && !LinePieces::continuesLine(block))
        state = read<false>(lineBreak, state, nullptr);
    const QString text = block.text();
    std::vector<Kind> kinds(std::size_t(text.size()), Kind::Text);
    read<true>(text, state, kinds.data());
    QList<Span> spans;
    for (qsizetype i = 0; i < text.size();) {
        const Kind kind = kinds[std::size_t(i)];
        qsizetype end = i + 1;
        while (end < text.size() && kinds[std::size_t(end)] == kind)
            ++end;
        if (kind != Kind::Text)
            spans.append({int(i), int(end - i), kind});
        i = end;
    }
    return spans;
}

void HtmlColours::forget(int from, int charsRemoved, int charsAdded)
{
    Q_UNUSED(charsRemoved);
    const QTextBlock first = document->findBlock(from);
    const QTextBlock last = document->findBlock(from + charsAdded);
    const int number = first.blockNumber();
    const bool sameBlocks = first == last && std::size_t(document->blockCount()) == leaves.size();
    const bool wasKnown = number >= 0 && number < known;
    const std::uint8_t before = wasKnown ? leaves[std::size_t(number)] : std::uint8_t(Text);
    known = std::clamp(number, 0, known);
    leaves.resize(std::size_t(document->blockCount()));
    // What no block painted was coloured from needs no new paint.
    if (!wasKnown)
        return;
    if (!sameBlocks) {
        emit changedBelow();
        return;
    }
    std::uint8_t state = stateBefore(first);
    if (number > 0 && !LinePieces::continuesLine(first))
        state = read<false>(lineBreak, state, nullptr);
    state = read<false>(first.text(), state, nullptr);
    leaves[std::size_t(number)] = state;
    known = number + 1;
    if (state != before)
        emit changedBelow();
}
