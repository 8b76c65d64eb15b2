#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTextBlock>

#include <cstdint>
#include <vector>

class QTextDocument;

// The colours of HTML source, found as blocks are painted and never written
// into the document. A block's colours follow from its text and from where
// the text before it leaves off (in a tag, a comment, a quoted value...):
// that is kept for each block, known from the start up to some block. An
// edit forgets it from the edited block on, and it is found again only as far
// as a painted block needs; a seam between pieces is no character, a line
// break is a space. What a script or a style holds stays uncoloured text.
class HtmlColours : public QObject
{
    Q_OBJECT

public:
    enum class Kind : std::uint8_t { Text, TagName, AttributeName, AttributeValue, Comment, Entity, Doctype };

    struct Span
    {
        int start;
        int length;
        Kind kind;
    };

    explicit HtmlColours(QTextDocument &document);

    // The coloured spans of a block, in order; the text between them stays Text.
    QList<Span> spansOf(const QTextBlock &block);
    static QColor colourOf(Kind kind);

    // How many blocks from the start have what they leave off known.
    int knownBlocks() const;

signals:
    // An edit changed where a block leaves off: the colours below it may differ.
    void changedBelow();

private:
    void forget(int from, int charsRemoved, int charsAdded);
    // What the blocks before this one leave off, found as far as needed.
    std::uint8_t stateBefore(const QTextBlock &block);
    // Where the text a little way back leaves off, read from outside any tag.
    std::uint8_t guessBefore(const QTextBlock &block) const;

    QPointer<QTextDocument> document;
    std::vector<std::uint8_t> leaves;
    int known = 0;
};
