#include "textboundaries.h"

#include "linepieces.h"
#include "longlinelayout.h"
#include "rows.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

namespace TextBoundaries {

namespace {

int endOf(const QTextBlock &block)
{
    return block.position() + block.length() - 1;
}

QTextBlock back(QTextBlock block, int pieces)
{
    while (pieces-- > 0 && LinePieces::continuesLine(block))
        block = block.previous();
    return block;
}

QTextBlock forward(QTextBlock block, int pieces)
{
    while (pieces-- > 0 && LinePieces::continuedByNext(block))
        block = block.next();
    return block;
}

// Characters, words and sentences never cross a line. In a line of pieces Qt
// finds them in a scratch block holding the pieces around the position as
// one, taking twice as many on a side until the answer ends inside them: a
// word or a sentence seldom reaches past the neighbouring pieces, and a whole
// long line is copied only for an answer as long.
Range withinLine(const QTextDocument &document, int position, qsizetype textPosition, QAccessible::TextBoundaryType type)
{
    const QTextBlock block = document.findBlock(position);
    if (!LinePieces::continuesLine(block) && !LinePieces::continuedByNext(block)) {
        // A line of one block: Qt's own answer, from the layout that keeps what it found.
        QTextCursor cursor(block);
        cursor.setPosition(position);
        const auto found = QAccessible::qAccessibleTextBoundaryHelper(cursor, type);
        const qsizetype seams = position - textPosition;
        return {found.first - seams, found.second - seams};
    }
    QTextBlock first = back(block, 1);
    QTextBlock last = forward(block, 1);
    for (int reach = 2;; reach *= 2) {
        const qsizetype start = LinePieces::textPosition(document, first.position());
        const QString text = LinePieces::text(document, first.position(), endOf(last));
        QTextDocument scratch;
        QTextCursor cursor(&scratch);
        cursor.insertText(text);
        // Qt steps over the line break after a line as its character.
        if (last.next().isValid() && !LinePieces::continuedByNext(last))
            cursor.insertBlock();
        cursor.setPosition(int(textPosition - start));
        const auto found = QAccessible::qAccessibleTextBoundaryHelper(cursor, type);
        const bool cutBefore = found.first == 0 && LinePieces::continuesLine(first);
        const bool cutAfter = found.second >= text.size() && LinePieces::continuedByNext(last);
        if (!cutBefore && !cutAfter)
            return {start + found.first, start + found.second};
        if (cutBefore)
            first = back(first, reach);
        if (cutAfter)
            last = forward(last, reach);
    }
}

// A row as the editor shows it, which may run over pieces, with the End key's rule for its end.
Range row(const QTextDocument &document, int position)
{
    const auto &layout = *static_cast<const LongLineLayout *>(document.documentLayout());
    const Rows::Part part = Rows::partAt(layout, position);
    return {LinePieces::textPosition(document, Rows::start(layout, part)),
            LinePieces::textPosition(document, Rows::end(layout, part))};
}

}

int characterPosition(const QTextDocument &document, qsizetype textPosition)
{
    const int position = LinePieces::documentPosition(document, textPosition);
    const QTextBlock block = document.findBlock(position);
    return position == endOf(block) && LinePieces::continuedByNext(block) ? position + 1 : position;
}

Range lineAt(const QTextDocument &document, int documentPosition)
{
    const QTextBlock block = document.findBlock(documentPosition);
    return {LinePieces::textPosition(document, LinePieces::lineStart(block).position()),
            LinePieces::textPosition(document, endOf(LinePieces::lineEnd(block)))};
}

Range around(const QTextDocument &document, qsizetype textPosition, QAccessible::TextBoundaryType type)
{
    const int position = characterPosition(document, textPosition);
    switch (type) {
    case QAccessible::CharBoundary:
    case QAccessible::WordBoundary:
    case QAccessible::SentenceBoundary:
        return withinLine(document, position, textPosition, type);
    case QAccessible::LineBoundary:
        return row(document, position);
    case QAccessible::ParagraphBoundary:
        return lineAt(document, position);
    case QAccessible::NoBoundary:
        break;
    }
    return {0, LinePieces::textPosition(document, document.characterCount() - 1)};
}

}
