/*
 * Describes the pictures as data plus a drawing function: pictures() builds the list, and nothing
 * is painted until a caller runs an entry's draw with its own painter. Small factories cover the
 * tags, letters and books, while the author button and the program icon are entries of their own.
 * visibleOn works out which part of a picture its button shows, and the drawing has to stay inside
 * that part. Text goes through textFont for a fixed look and drawCentred for its position.
 */
#include "pictures.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {

const QString textFamily = QStringLiteral("Liberation Sans");

const QColor tagText(0x20, 0x20, 0x20);
const QColor letterRed(0xd0, 0x00, 0x00);
const QColor lightGrey(0xd4, 0xd4, 0xd4);
const QColor outlineBlue(0x00, 0x00, 0x90);
const QColor bandBlue(0x50, 0x80, 0xff);
const QColor darkBookBlue(0x00, 0x20, 0x90);
const QColor brightBookBlue(0x20, 0x80, 0xff);

// The part of a picture that a button of the given size shows, both centred; when
// the difference is odd, the half pixel may be cut on either side, so neither counts.
QRect visibleOn(QSize picture, QSize button)
{
    // For 32x32 on a 25x25 button the difference is 7: left is (7 + 1) / 2 = 4 and the width 25 -
    // 1 = 24, so columns 4 to 27 count. A picture narrower than its button, such as 52 on 57,
    // keeps its full width from 0.
    const int width = qMin(picture.width(), button.width());
    const int height = qMin(picture.height(), button.height());
    const int left = (picture.width() - width + 1) / 2;
    const int top = (picture.height() - height + 1) / 2;
    return QRect(left, top, width - ((picture.width() - width) % 2),
                 height - ((picture.height() - height) % 2));
}

QFont textFont(int pixelSize)
{
    QFont font(textFamily);
    // Pixels rather than points, so that the size does not depend on the screen's resolution.
    font.setPixelSize(pixelSize);
    font.setBold(true);
    // Fixed rendering choices, so that the files do not depend on the desktop's font settings.
    font.setHintingPreference(QFont::PreferFullHinting);
    // Without font merging, a glyph the family lacks is not borrowed from another font, which the
    // check by family name in main.cpp would not notice.
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoSubpixelAntialias
                                               | QFont::NoFontMerging));
    return font;
}

// Centres the text on its advance and on the font's line box, with the baseline on a whole pixel.
void drawCentred(QPainter &painter, const QRectF &area, const QString &text)
{
    // The metrics come from the painter, so its font must be set before this call. The line box
    // starts at centre - (ascent + descent) / 2 and the baseline lies one ascent lower: with
    // centre 16, ascent 12 and descent 4, the box runs from 8 to 24 and the baseline is 20.
    const QFontMetricsF metrics(painter.font());
    const qreal x = area.center().x() - metrics.horizontalAdvance(text) / 2;
    const qreal baseline = area.center().y() + (metrics.ascent() - metrics.descent()) / 2;
    painter.drawText(QPointF(qRound(x), qRound(baseline)), text);
}

Picture tagPicture(const QString &name, const QString &text, QSize size, QSize button)
{
    // The function runs long after tagPicture has returned, so it captures copies; references
    // would dangle.
    return {name, size, visibleOn(size, button), [text, size](QPainter &painter) {
                painter.setFont(textFont(13));
                painter.setPen(tagText);
                drawCentred(painter, QRectF(QPointF(0, 0), size), text);
            }};
}

Picture letterPicture(const QString &name, const QString &letters, const QFont &font)
{
    const QSize size(32, 32);
    return {name, size, visibleOn(size, QSize(25, 25)), [letters, font](QPainter &painter) {
                // Inside the button's raised edge, which stays visible around it.
                const QRectF face(6, 6, 20, 20);
                // The face spans 6 to 26 and the visible area 4 to 28, which leaves two pixels
                // free on each side.
                painter.fillRect(face, lightGrey);
                painter.setFont(font);
                painter.setPen(letterRed);
                drawCentred(painter, face, letters);
            }};
}

QFont italic(QFont font)
{
    font.setItalic(true);
    return font;
}

QFont underlined(QFont font)
{
    font.setUnderline(true);
    return font;
}

void drawBook(QPainter &painter, const QColor &blue)
{
    // Both tones derive from the one blue. lighter() takes any brightness beyond the maximum out
    // of the saturation, so a blue already at full brightness still gives paler lines.
    const QColor edge = blue.darker(160);
    const QColor lines = blue.lighter(180);
    painter.setPen(QPen(edge, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));

    // On half coordinates a pen one pixel wide fills whole pixels: the sides at 4.5 and 27.5 cover
    // columns 4 and 27, the outermost visible ones. The cover comes first because the pages are
    // painted over it.
    QPainterPath cover;
    cover.moveTo(4.5, 9.5);
    cover.lineTo(4.5, 24.5);
    cover.lineTo(16, 26.5);
    cover.lineTo(27.5, 24.5);
    cover.lineTo(27.5, 9.5);
    painter.setBrush(edge);
    painter.drawPath(cover);

    for (const int side : {-1, 1}) {
        // Mirrors the page about the spine at x = 16: a dx of 10.5 gives 5.5 on the left and 26.5
        // on the right, one pixel inside the cover.
        auto at = [side](qreal dx, qreal y) { return QPointF(16 + side * dx, y); };
        QPainterPath page;
        page.moveTo(at(0, 9));
        page.cubicTo(at(3, 6.5), at(7, 6.5), at(10.5, 7.5));
        page.lineTo(at(10.5, 23.5));
        page.cubicTo(at(7, 22.5), at(3, 22.5), at(0, 25));
        page.closeSubpath();
        painter.setBrush(blue);
        painter.drawPath(page);

        // The second page's outline needs the edge pen again, so the pen for the text lines must
        // not outlast this block.
        painter.save();
        painter.setPen(QPen(lines, 1, Qt::SolidLine, Qt::FlatCap));
        // Four lines, at 11.5, 14.5, 17.5 and 20.5, each rising one pixel towards the outer edge.
        for (qreal y = 11.5; y < 21; y += 3)
            painter.drawLine(at(2.5, y), at(8.5, y - 1));
        painter.restore();
    }
}

Picture bookPicture(const QString &name, const QColor &blue)
{
    const QSize size(32, 32);
    return {name, size, visibleOn(size, QSize(25, 25)),
            [blue](QPainter &painter) { drawBook(painter, blue); }};
}

// Fills the shape red with a blue line around it: the stroke's inner half is painted over.
void drawOutlined(QPainter &painter, const QPainterPath &shape)
{
    painter.strokePath(shape, QPen(outlineBlue, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.fillPath(shape, letterRed);
}

void drawProgramIcon(QPainter &painter)
{
    // Painted first, so that the band passes behind both shapes.
    painter.fillRect(QRectF(0, 11, 32, 10), bandBlue);

    // The bracket's ends are cut level, like a glyph's.
    const QPolygonF bracket({{9, 6}, {13.5, 6}, {7.5, 16}, {13.5, 26}, {9, 26}, {2.5, 16}});
    QPainterPath bracketShape;
    bracketShape.addPolygon(bracket);
    // addPolygon leaves the path open; without this the stroke would miss the edge from the last
    // point back to the first.
    bracketShape.closeSubpath();
    drawOutlined(painter, bracketShape);

    QPainterPath letter;
    letter.addRect(17, 5, 4, 22);
    letter.addRect(25, 5, 4, 22);
    letter.addRect(21, 14, 4, 4);
    // The two stems and the crossbar only touch; simplified() merges them, so the stroke follows
    // the outline of the whole letter.
    drawOutlined(painter, letter.simplified());
}

} // namespace

QList<Picture> pictures()
{
    const QSize tag(64, 32);
    const QSize tagButton(64, 25); // neighbouring 65-wide buttons overlap by one pixel
    const QSize title(52, 32);
    const QSize titleButton(57, 25);
    const QSize author(64, 32);
    const QSize authorButton(57, 25);

    // Each name becomes a file name, so it must be unique: a duplicate would overwrite the earlier
    // picture and be listed twice. The order here is also the order in pictures.qrc.
    return {
        tagPicture("html-open", "<html>", tag, tagButton),
        tagPicture("html-close", "</html>", tag, tagButton),
        tagPicture("head-open", "<head>", tag, tagButton),
        tagPicture("head-close", "</head>", tag, tagButton),
        tagPicture("body-open", "<body>", tag, tagButton),
        tagPicture("body-close", "</body>", tag, tagButton),
        tagPicture("title-open", "<title>", title, titleButton),
        tagPicture("title-close", "</title>", title, titleButton),
        bookPicture("book-dark", darkBookBlue),
        bookPicture("book-bright", brightBookBlue),
        letterPicture("css", "css", textFont(10)),
        letterPicture("link", "link", textFont(10)),
        letterPicture("b", "b", textFont(17)),
        letterPicture("i", "i", italic(textFont(17))),
        letterPicture("u", "u", underlined(textFont(17))),
        letterPicture("a", "a", textFont(17)),
        letterPicture("font", "font", textFont(10)),
        letterPicture("p", "P", textFont(16)),
        letterPicture("ol", "OL", textFont(12)),
        letterPicture("li", "LI", textFont(12)),
        letterPicture("br", "BR", textFont(12)),
        {"author", author, visibleOn(author, authorButton),
         [](QPainter &painter) {
             // 64x32 on a 57x25 button shows 4,4 56x24, so this face keeps one pixel free on each
             // side.
             const QRectF face(5, 5, 54, 22);
             painter.fillRect(face, lightGrey);
             painter.setFont(textFont(14));
             painter.setPen(letterRed);
             // With font merging off, the family itself must have these Cyrillic glyphs.
             drawCentred(painter, face, QStringLiteral("Аўтар"));
         }},
        {programIconName(), QSize(32, 32), QRect(0, 0, 32, 32), drawProgramIcon},
    };
}

QString programIconName()
{
    // The picture list and main.cpp both take the name from here, so the comparison that selects
    // the desktop icon keeps matching after a rename.
    return QStringLiteral("veskor");
}

QStringList fontFamilies()
{
    // A further family used for drawing must be added here, or main.cpp will not check that it is
    // installed.
    return {textFamily};
}
