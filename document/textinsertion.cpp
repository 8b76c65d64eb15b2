#include "textinsertion.h"

#include "linesegments.h"

#include <QTextBlock>
#include <QTextCursor>

namespace TextInsertion {

namespace {

// The property of the block format in which LineSegments marks a later piece.
constexpr int pieceMark = QTextFormat::UserProperty;

// What QTextCursor::insertText() takes for a line break; CR LF is one.
bool isBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator;
}

}

void insert(QTextCursor &cursor, const QString &text)
{
    if (!LineSegments::continuesLine(cursor.block())) {
        cursor.insertText(text);
        return;
    }
    QTextBlockFormat lineStart = cursor.blockFormat();
    lineStart.clearProperty(pieceMark);
    cursor.beginEditBlock();
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isBreak(text.at(i)))
            continue;
        cursor.insertText(text.mid(from, i - from));
        cursor.insertBlock(lineStart);
        if (text.at(i) == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        from = i + 1;
    }
    cursor.insertText(text.mid(from));
    cursor.endEditBlock();
}

}
