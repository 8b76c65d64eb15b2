#pragma once

#include <QHash>
#include <QList>
#include <QRawFont>
#include <QTextBlock>

#include <vector>

class QFont;
class QTextLayout;
class QTextOption;

// Which characters a font's own face has (Qt's fallback fonts have the others),
// asked of every character near a piece laid out.
class FontFace
{
public:
    void use(const QFont &font);
    bool has(char32_t c);

private:
    enum Known : quint8 { Unknown, Has, HasNot };
    QString key;
    QRawFont raw;
    std::vector<Known> plane;
    QHash<char32_t, Known> astral;
};

// The script items one layout of a whole long line has around one of its pieces.
// Qt cuts a line into items (runs of one script, at most 4096 characters long,
// a tab one of its own) and gives each row the tallest ascent, descent and leading
// of the items it holds, an item having the tallest of the fonts its characters
// came from: one character from a fallback font makes the rows around it taller,
// as far as its item goes. A piece laid out alone is itemized from its own start,
// so its rows are given the heights of the line's items instead.
class LineItems
{
public:
    // The items over the text from `from` to `to`, counted from the piece's start
    // (before it in the pieces before, past its end in the pieces after); unless
    // `always`, none where the text around comes from the font itself (see plain()).
    LineItems(const QTextBlock &piece, int from, int to, const QFont &font, const QTextOption &option, FontFace &face,
              bool always);

    // Whether every character there comes from the font itself: the heights of
    // any layout of the pieces are then those of one layout of the line.
    bool plain() const { return items.isEmpty(); }
    // Gives a line of the layout the height one layout of the whole line gives a
    // row holding the characters from `from` to `to` (counted as above).
    void fit(QTextLayout *layout, int line, int from, int to) const;
    // Where the characters of a line that count for its height end: Qt leaves out the spaces it wraps at.
    static int heldEnd(const QTextLayout *layout, int line);

private:
    struct Item
    {
        int from;
        int to;
        qreal ascent;
        qreal descent;
        qreal leading;
    };
    QList<Item> items;
    // Where the text looked at may end a row, in order.
    std::vector<int> breaks;
};
