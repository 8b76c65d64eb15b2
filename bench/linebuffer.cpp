/*
 * Holds a text in blocks of up to 64 lines and paints a screenful of its lines into an image. Each
 * LF stays in the block of the line it ends, so joining the blocks in order gives the text back. A
 * line is reached by walking the blocks' line counts and then the LFs within one block; insert()
 * leaves those counts as they are, so its text must hold no LF.
 */
#include "linebuffer.h"

#include <QPainter>
#include <QTextLayout>

LineBuffer::LineBuffer(QStringView text)
{
    qsizetype start = 0;
    // With <= an empty text, or one that ends with the last LF of a full block, still gets a block
    // for the empty line at its end.
    while (start <= text.size()) {
        Block block;
        qsizetype end = start;
        while (block.lines < linesPerBlock) {
            const qsizetype lineEnd = text.indexOf(u'\n', end);
            ++block.lines;
            if (lineEnd < 0) {
                end = text.size() + 1;
                break;
            }
            end = lineEnd + 1;
        }
        block.text = text.mid(start, std::min(end, text.size()) - start).toString();
        lines += block.lines;
        blocks.push_back(std::move(block));
        start = end;
    }
}

std::pair<size_t, int> LineBuffer::find(qsizetype line) const
{
    for (size_t index = 0; index < blocks.size(); ++index) {
        if (line < blocks[index].lines)
            return {index, int(line)};
        line -= blocks[index].lines;
    }
    return {blocks.size() - 1, blocks.back().lines - 1};
}

qsizetype LineBuffer::lineStart(const Block &block, int index)
{
    qsizetype position = 0;
    for (int i = 0; i < index; ++i)
        position = block.text.indexOf(u'\n', position) + 1;
    return position;
}

QString LineBuffer::line(qsizetype index) const
{
    const auto [block, inBlock] = find(index);
    const QString &text = blocks[block].text;
    const qsizetype start = lineStart(blocks[block], inBlock);
    const qsizetype end = text.indexOf(u'\n', start);
    return text.mid(start, end < 0 ? -1 : end - start);
}

void LineBuffer::insert(qsizetype line, qsizetype column, QStringView text)
{
    const auto [block, inBlock] = find(line);
    blocks[block].text.insert(lineStart(blocks[block], inBlock) + column, text);
}

QString LineBuffer::text() const
{
    qsizetype size = 0;
    for (const Block &block : blocks)
        size += block.text.size();
    QString text;
    text.reserve(size);
    for (const Block &block : blocks)
        text.append(block.text);
    return text;
}

BufferScreen::BufferScreen(QSize size, const QFont &font)
    : image(size, QImage::Format_RGB32)
    , font(font)
{
}

int BufferScreen::paint(const LineBuffer &buffer, qsizetype firstLine)
{
    image.fill(Qt::white);
    QPainter painter(&image);
    qreal y = 0;
    int shown = 0;
    for (qsizetype index = firstLine; index < buffer.lineCount() && y < image.height(); ++index, ++shown) {
        QTextLayout layout(buffer.line(index), font);
        layout.beginLayout();
        // The height is checked per row as well, so a long wrapped line is laid out only as far as
        // it shows.
        for (QTextLine row = layout.createLine(); row.isValid() && y < image.height(); row = layout.createLine()) {
            row.setLineWidth(image.width());
            row.setPosition(QPointF(0, y));
            y += row.height();
        }
        layout.endLayout();
        layout.draw(&painter, QPointF());
    }
    return shown;
}
