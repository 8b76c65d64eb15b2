/*
 * Builds long test texts from short descriptions and converts those descriptions to and from a
 * one-line spec. make() joins the lines with LF and takes the text of a run from makeRun(), which
 * seeds a generator of its own and strings item() results together up to the wanted length. A
 * generated run therefore depends on its kind, length and seed alone, and dropping its neighbours
 * leaves it as it was. format() and parse() share kindNames for the generated kinds; a literal run
 * carries its own text through escape() and unescape() instead.
 */
#include "textspec.h"

#include "rng.h"

#include <QStringList>

#include <iterator>

namespace TextSpec {

namespace {

struct KindName
{
    Kind kind;
    const char *name;
};
const KindName kindNames[] = {
    {Kind::Words, "words"},   {Kind::Solid, "solid"},   {Kind::Base64, "base64"},     {Kind::Tags, "tags"},
    {Kind::Cyrillic, "cyrillic"}, {Kind::Marks, "marks"}, {Kind::Astral, "astral"},   {Kind::Tabs, "tabs"},
    {Kind::Digits, "digits"}, {Kind::NoBreak, "nobreak"}, {Kind::Literal, "lit"},
};

// Draws the word length first and then one letter a step. size may be smaller than the alphabet,
// which limits the draw to its beginning: Marks passes 26 and so gets lower-case letters only.
QString letters(Rng &rng, const char16_t *alphabet, int size, int from, int to)
{
    QString word;
    for (int i = rng.between(from, to); i > 0; --i)
        word += QChar(alphabet[rng.below(size)]);
    return word;
}

// Lower case has to come first, because Marks uses the first 26 characters. The sizes 52, 64 and
// 64 given to letters() leave out the terminating NUL of these arrays and must follow any change
// to them.
const char16_t latin[] = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
const char16_t cyrillic[] = u"абвгдеёжзійклмнопрстуўфхцчшыьэюяАБВГДЕЁЖЗІЙКЛМНОПРСТУЎФХЦЧШЫЬЭЮЯ";
const char16_t base64[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// One piece of a run: a word with what follows it, a tag, a character. One draw
// a statement: the order in which operands are evaluated differs between
// compilers, and a case found in one build must make the same text in another.
QString item(Kind kind, Rng &rng)
{
    switch (kind) {
    case Kind::Words: {
        const QString word = letters(rng, latin, 52, 1, 10);
        return word + (rng.chance(10) ? QStringLiteral(". ") : QStringLiteral(" "));
    }
    case Kind::Solid:
        return letters(rng, latin, 52, 1, 1);
    case Kind::Base64:
        return letters(rng, base64, 64, 1, 1);
    case Kind::Tags: {
        static const char16_t *const tags[] = {u"<p class=\"tekst\">", u"</p>", u"<a href=\"/naviny/", u".html\">",
                                               u"</a>", u"<br>", u"<b>", u"</b>", u"<div id=\"x\">", u"</div>",
                                               u"&nbsp;", u"<img src=\"a.png\" alt=\"\">"};
        if (rng.chance(50))
            return QString::fromUtf16(tags[rng.below(int(std::size(tags)))]);
        const bool inLatin = rng.chance(50);
        const QString word = inLatin ? letters(rng, latin, 52, 1, 8) : letters(rng, cyrillic, 64, 1, 8);
        return word + (rng.chance(50) ? QStringLiteral(" ") : QString());
    }
    case Kind::Cyrillic: {
        const QString word = letters(rng, cyrillic, 64, 1, 10);
        return word + (rng.chance(8) ? QStringLiteral(", ") : QStringLiteral(" "));
    }
    case Kind::Marks: {
        QString text = letters(rng, latin, 26, 1, 1);
        // Up to three marks, from U+0300 to U+036F, so a letter with its marks takes one to four
        // UTF-16 units.
        for (int i = rng.below(4); i > 0; --i)
            text += QChar(char16_t(0x0300 + rng.below(0x70)));
        return rng.chance(10) ? text + u' ' : text;
    }
    case Kind::Astral: {
        if (rng.chance(40))
            return letters(rng, latin, 52, 1, 1);
        const char32_t bases[] = {0x1F600, 0x20000, 0x1D400, 0x1F300};
        const char32_t base = bases[rng.below(4)];
        // The bases all lie above U+FFFF, so the result is a surrogate pair of two units. With one
        // unit left in the run, makeRun() drops the whole pair and pads instead.
        const char32_t c = base + char32_t(rng.below(64));
        return QString::fromUcs4(&c, 1);
    }
    case Kind::Tabs:
        // The word may be empty, so tabs can stand side by side, but the item still has at least
        // the tab.
        return letters(rng, latin, 52, 0, 8) + u'\t';
    case Kind::Digits:
        return QString(QChar(u'0' + rng.below(10)));
    case Kind::NoBreak: {
        const QString word = letters(rng, latin, 52, 1, 8);
        return word + (rng.chance(70) ? QChar(0x00A0) : QChar(u' '));
    }
    case Kind::Literal:
        // An empty item would keep the loop in makeRun() going for ever, which is why literal runs
        // return there before asking for one.
        break;
    }
    return {};
}

}

QString makeRun(const Run &run)
{
    if (run.kind == Kind::Literal)
        return run.literal;
    Rng rng(run.seed);
    QString text;
    text.reserve(run.length);
    for (;;) {
        const QString next = item(run.kind, rng);
        // Ends at the first item that does not fit whole, without trying a shorter one. For length
        // 5, "abc " followed by "de " would make 7, so the run is "abc " and one x. Length 0 gives
        // an empty run, since the first item is already too long.
        if (text.size() + next.size() > run.length)
            break;
        text += next;
    }
    // What no item fills; plain letters cannot split a pair or start with a mark.
    while (text.size() < run.length)
        text += u'x';
    return text;
}

QString make(const Text &text)
{
    QString all;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i > 0)
            all += u'\n';
        for (const Run &run : text.at(i))
            all += makeRun(run);
    }
    return all;
}

qsizetype length(const Text &text)
{
    // Counts without generating anything, which works because makeRun() pads to exactly
    // run.length. Lines of 5 and 3 characters give 5 + 3 + 1 = 9. A text without lines needs its
    // own case, or the count would start at -1.
    qsizetype all = text.isEmpty() ? 0 : text.size() - 1;
    for (const Line &line : text) {
        for (const Run &run : line)
            all += run.kind == Kind::Literal ? run.literal.size() : run.length;
    }
    return all;
}

QString escape(const QString &text)
{
    QString escaped;
    for (const char byte : text.toUtf8()) {
        // A plain char may be signed, and bytes from 0x80 up would then be negative. As uchar, "ў"
        // comes out as %D1%9E. The separators comma, colon and bar are escaped too, so parse() can
        // split before it unescapes.
        const auto c = uchar(byte);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            escaped += QChar(c);
        else
            escaped += u'%' + QStringLiteral("%1").arg(c, 2, 16, QChar(u'0')).toUpper();
    }
    return escaped;
}

QString unescape(const QString &text)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text.toLatin1()));
}

QString format(const Text &text)
{
    QStringList lines;
    for (const Line &line : text) {
        QStringList runs;
        for (const Run &run : line) {
            if (run.kind == Kind::Literal) {
                runs << QStringLiteral("lit:") + escape(run.literal);
                continue;
            }
            for (const KindName &name : kindNames) {
                if (name.kind == run.kind)
                    runs << QStringLiteral("%1:%2:%3").arg(QLatin1String(name.name)).arg(run.length).arg(run.seed);
            }
        }
        lines << runs.join(u',');
    }
    return lines.join(u'|');
}

bool parse(const QString &spec, Text &text)
{
    text.clear();
    // Splitting an empty string would give one empty line instead of none. format() writes an
    // empty spec for a single empty line as well; make() gives an empty string for both.
    if (spec.isEmpty())
        return true;
    for (const QString &lineSpec : spec.split(u'|')) {
        Line line;
        // Empty parts are skipped between commas but kept between bars, so "a||b" style specs keep
        // their empty middle line.
        for (const QString &runSpec : lineSpec.split(u',', Qt::SkipEmptyParts)) {
            const QStringList fields = runSpec.split(u':');
            Run run;
            if (fields.size() == 2 && fields.at(0) == QLatin1String("lit")) {
                run.kind = Kind::Literal;
                run.literal = unescape(fields.at(1));
                line << run;
                continue;
            }
            bool known = false;
            for (const KindName &name : kindNames)
                if (fields.size() == 3 && fields.at(0) == QLatin1String(name.name)) {
                    run.kind = name.kind;
                    known = true;
                }
            bool lengthOk = false;
            bool seedOk = false;
            if (known) {
                run.length = fields.at(1).toInt(&lengthOk);
                run.seed = fields.at(2).toUInt(&seedOk);
            }
            // A number that does not fit its type fails here like a misspelt one. After false,
            // text holds the lines read before the bad one.
            if (!known || !lengthOk || !seedOk)
                return false;
            line << run;
        }
        text << line;
    }
    return true;
}

}
