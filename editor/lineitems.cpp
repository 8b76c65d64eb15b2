#include "lineitems.h"

#include "linepieces.h"

#include <QTextLayout>

#include <algorithm>

#include <QtGui/private/qtextengine_p.h>


namespace {

// Qt's longest item (Itemizer::MaxItemLength in qtextengine.cpp).
constexpr int longestItem = 4096;

bool separateItem(char32_t c)
{
    // Each a one-character item: Qt's flags differ from the text's around.
    return c == u'\t' || c == QChar::ObjectReplacementCharacter || c == QChar::LineSeparator;
}

// A character that sets the script of the run it is in; the others (common ones,
// marks) take the script of the run.
bool setsScript(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return QChar::script(c) > QChar::Script_Common && category != QChar::Mark_NonSpacing
        && category != QChar::Mark_SpacingCombining && category != QChar::Mark_Enclosing;
}

// The line's characters read back from a place in one of its pieces.
class Backward
{
public:
    Backward(const QTextBlock &piece, int at)
        : block(piece)
        , offset(at)
    {
        while (offset < 0 && LinePieces::continuesLine(block)) {
            block = block.previous();
            offset += block.length() - 1;
            before -= block.length() - 1;
        }
        while (offset > block.length() - 1 && LinePieces::continuedByNext(block)) {
            offset -= block.length() - 1;
            before += block.length() - 1;
            block = block.next();
        }
        text = block.text();
    }
    // The position, counted from the first piece's start.
    int position() const { return offset + before; }
    // Reads the character before the position and moves before it; false at the line's start.
    bool previous(char32_t &c)
    {
        while (offset == 0) {
            if (!LinePieces::continuesLine(block))
                return false;
            block = block.previous();
            text = block.text();
            offset = int(text.size());
            before -= offset;
        }
        c = text.at(--offset).unicode();
        if (QChar::isLowSurrogate(c) && offset > 0 && text.at(offset - 1).isHighSurrogate())
            c = QChar::surrogateToUcs4(text.at(--offset), QChar(c));
        return true;
    }

private:
    QTextBlock block;
    QString text;
    int offset;
    int before = 0;
};

// The line's text from `from` to `to`, where the line has it; `from` moves to where it starts.
QString lineText(const QTextBlock &piece, int &from, int to)
{
    QTextBlock block = piece;
    int start = 0;
    while (start > from && LinePieces::continuesLine(block)) {
        block = block.previous();
        start -= block.length() - 1;
    }
    from = qMax(from, start);
    QString text;
    for (int end = start;; block = block.next()) {
        text += block.text();
        end += block.length() - 1;
        if (end >= to || !LinePieces::continuedByNext(block))
            break;
    }
    return text.mid(from - start, qMax(0, to - from));
}

char32_t characterAt(const QTextBlock &piece, int at)
{
    const QString here = lineText(piece, at, at + 2);
    if (here.isEmpty())
        return 0;
    if (here.size() == 2 && here.at(0).isHighSurrogate() && here.at(1).isLowSurrogate())
        return QChar::surrogateToUcs4(here.at(0), here.at(1));
    return here.at(0).unicode();
}

// The start of the item that holds the character at `at` in one layout of the line
// (Itemizer::generateScriptItems): items start after a character of an item of its
// own, where a run of another script starts, and every longestItem characters on.
int itemStart(const QTextBlock &piece, int at)
{
    const char32_t here = characterAt(piece, at);
    Backward back(piece, at);
    char32_t c = 0;
    if (here == QChar::LineSeparator) {
        // A run of them is one item.
        for (int after = at; back.previous(c); after = back.position()) {
            if (c != QChar::LineSeparator)
                return after;
        }
        return back.position();
    }
    if (separateItem(here))
        return at;
    // From where an item must start, Qt starts one every longestItem characters.
    const auto itemFrom = [at](int start) { return start + (at - start) / longestItem * longestItem; };
    bool inRun = setsScript(here);
    int runStart = at;
    char32_t runScript = QChar::script(here);
    for (int after = at; back.previous(c); after = back.position()) {
        if (separateItem(c))
            return itemFrom(after);
        if (!setsScript(c))
            continue;
        if (inRun && QChar::script(c) != runScript)
            return itemFrom(runStart);
        inRun = true;
        runStart = back.position();
        runScript = QChar::script(c);
    }
    return itemFrom(back.position());
}

// The character whose script the text from `at` takes in one layout of the line, if any before it.
QString scriptBefore(const QTextBlock &piece, int at)
{
    Backward back(piece, at);
    char32_t c = 0;
    while (back.previous(c)) {
        if (setsScript(c))
            return QString::fromUcs4(&c, 1);
    }
    return {};
}

}

void FontFace::use(const QFont &font)
{
    const QString wanted = font.key();
    if (wanted == key)
        return;
    key = wanted;
    raw = QRawFont::fromFont(font);
    plane.assign(0x10000, Unknown);
    astral.clear();
}

bool FontFace::has(char32_t c)
{
    if (c < 0x80)
        return true;
    Known &known = c < 0x10000 ? plane[c] : astral[c];
    if (known == Unknown)
        known = raw.supportsCharacter(c) ? Has : HasNot;
    return known == Has;
}

LineItems::LineItems(const QTextBlock &piece, int from, int to, const QFont &font, const QTextOption &option,
                     FontFace &face, bool always)
{
    // Only items within reach of the rows can be on them.
    int near = from - longestItem + 1;
    const QString around = lineText(piece, near, to + longestItem - 1);
    bool plain = !always;
    face.use(font);
    for (qsizetype i = 0; i < around.size() && plain; ++i) {
        char32_t c = around.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < around.size() && around.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(around.at(i), around.at(i + 1));
            ++i;
        }
        plain = separateItem(c) || face.has(c);
    }
    if (plain)
        return;

    // Qt itemizes the text from the item the rows start in as it does the whole line;
    // a character of the script the line has there, and a tab to end its own item,
    // give its first characters the same script.
    int start = itemStart(piece, from);
    const QString prefix = [&] {
        const QString script = scriptBefore(piece, start);
        return script.isEmpty() ? script : script + u'\t';
    }();
    const QString text = lineText(piece, start, to + longestItem - 1);
    QTextEngine engine(prefix + text, font);
    engine.option = option;
    engine.itemize();
    // Where Qt's first pass over a row may end it (QTextLine::layout_helper): before a
    // space it breaks at, at a break opportunity, at the end (here: as far as the text goes).
    const QCharAttributes *attributes = engine.attributes();
    const QString &string = engine.layoutData->string;
    for (int i = 1; i <= int(text.size()); ++i) {
        const int at = int(prefix.size()) + i;
        if (i == int(text.size()) || attributes[at].lineBreak
            || (attributes[at].whiteSpace && string.at(at).decompositionTag() != QChar::NoBreak))
            breaks.push_back(start + i);
    }
    // The rows' words may go on past them.
    const auto past = std::lower_bound(breaks.begin(), breaks.end(), to);
    const int reach = past == breaks.end() ? to : *past;
    const int count = int(engine.layoutData->items.size());
    for (int i = 0; i < count; ++i) {
        const int position = engine.layoutData->items.at(i).position - int(prefix.size());
        if (position < 0)
            continue;
        const int end = i + 1 < count ? engine.layoutData->items.at(i + 1).position - int(prefix.size()) : int(text.size());
        if (start + position >= reach)
            break;
        engine.shape(i);
        const QScriptItem &item = engine.layoutData->items.at(i);
        items.append({start + position, start + end, item.ascent.toReal(), item.descent.toReal(), item.leading.toReal()});
    }
}

int LineItems::heldEnd(const QTextLayout *layout, int line)
{
    const QScriptLine &row = layout->engine()->lines.at(line);
    return row.from + row.length;
}

void LineItems::fit(QTextLayout *layout, int line, int from, int to) const
{
    if (items.isEmpty())
        return;
    // As Qt adds up a row's items (QTextLine::layout_helper, QScriptLine::operator+=).
    QScriptLine &row = layout->engine()->lines[line];
    qreal ascent = 0;
    qreal descent = 0;
    qreal top = 0;
    // A row that ends inside a word is laid out twice, in WrapAnywhere the second time,
    // and keeps the heights of the first pass, which went on to the word's end.
    const auto wordEnd = std::upper_bound(breaks.begin(), breaks.end(), from);
    if (wordEnd != breaks.end())
        to = qMax(to, *wordEnd);
    // A row of spaces only has what it holds counted all the same.
    to = qMax(to, from + 1);
    for (const Item &item : items) {
        if (item.to <= from || item.from >= to)
            continue;
        ascent = qMax(ascent, item.ascent);
        descent = qMax(descent, item.descent);
        top = qMax(top, item.ascent + item.leading);
    }
    row.ascent = QFixed::fromReal(ascent);
    row.descent = QFixed::fromReal(descent);
    row.leading = QFixed::fromReal(top - ascent);
}
