#pragma once

#include <QFont>
#include <QImage>
#include <QString>
#include <QStringView>

#include <vector>

// A prototype of a text buffer of our own, kept in the benchmarks only to put
// numbers on the next design step: the text in blocks of a few dozen lines,
// each block one string, so that finding a line walks the blocks' line counts
// and an edit touches one block. It lays out and paints only the lines a
// screen shows, one QTextLayout each, and has no undo, selection, input
// methods or accessibility (docs/text-buffer.md says what those would take).
class LineBuffer
{
public:
    static constexpr int linesPerBlock = 64;

    explicit LineBuffer(QStringView text); // LF between lines

    qsizetype lineCount() const { return lines; }
    QString line(qsizetype index) const;
    // Inserts text without line breaks at a column of a line.
    void insert(qsizetype line, qsizetype column, QStringView text);
    // The whole text, LF between lines.
    QString text() const;

private:
    struct Block
    {
        QString text; // its lines, each but the text's last ended by LF
        int lines = 0;
    };
    // The index of the block holding a line, and the line's index within it.
    std::pair<size_t, int> find(qsizetype line) const;
    static qsizetype lineStart(const Block &block, int index);

    std::vector<Block> blocks;
    qsizetype lines = 0;
};

// What a window would show of a buffer: the lines from a first one, each laid
// out wrapped at the width and painted until the height is full.
class BufferScreen
{
public:
    BufferScreen(QSize size, const QFont &font);

    // Lays out and paints the screen that starts at a line; the number of lines shown.
    int paint(const LineBuffer &buffer, qsizetype firstLine);

private:
    QImage image;
    QFont font;
};
