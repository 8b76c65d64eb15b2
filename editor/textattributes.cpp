/*
 * Builds a string of key:value; pairs for the character after a cursor. A copy of the cursor steps
 * over that character to read its format, the document's font fills in what the format leaves
 * unset, and the pairs are then appended in a fixed order. Values that come out empty are dropped
 * with their key.
 */
#include "textattributes.h"

#include <QFont>
#include <QTextBlock>
#include <QTextCursor>

namespace TextAttributes {

namespace {

QString quotedFamily(QString family)
{
    // The backslash goes first, or those put before the other characters would be doubled: a,b
    // becomes a\,b within the quotes.
    for (const QChar special : {u'\\', u':', u',', u'=', u';', u'"'})
        family.replace(special, QString(u'\\') + special);
    return u'"' + family + u'"';
}

QString alignmentOf(Qt::Alignment alignment)
{
    // The mask drops vertical and absolute flags; no horizontal flag, or several, gives an empty
    // string.
    switch (alignment & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify)) {
    case Qt::AlignLeft:
        return QStringLiteral("left");
    case Qt::AlignRight:
        return QStringLiteral("right");
    case Qt::AlignHCenter:
        return QStringLiteral("center");
    case Qt::AlignJustify:
        return QStringLiteral("justify");
    default:
        return QString();
    }
}

}

QString of(const QTextCursor &cursor, const QFont &documentFont)
{
    // charFormat() tells of the character before a position, hence the step; at the document's end
    // the copy stays put.
    QTextCursor next = cursor;
    next.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    const QTextCharFormat format = next.charFormat();
    const QFont font = format.font().resolve(documentFont);

    QString attributes;
    const auto add = [&attributes](const char *key, const QString &value) {
        if (!value.isEmpty())
            attributes += QLatin1String(key) + u':' + value + u';';
    };
    add("font-family", font.families().isEmpty() ? QString() : quotedFamily(font.families().constFirst()));
    // A font given in pixels has no point size.
    if (font.pointSize() > 0)
        add("font-size", QString::number(font.pointSize()) + QLatin1String("pt"));
    // Any weight above Normal counts as bold, Medium too.
    add("font-weight", font.weight() > QFont::Normal ? QStringLiteral("bold") : QStringLiteral("normal"));
    add("font-style", font.style() == QFont::StyleItalic    ? QStringLiteral("italic")
                      : font.style() == QFont::StyleOblique ? QStringLiteral("oblique")
                                                            : QStringLiteral("normal"));
    // Asked of the caller's cursor, as the copy may have stepped into the next block.
    if (cursor.block().textDirection() == Qt::RightToLeft)
        add("writing-mode", QStringLiteral("rl"));
    add("text-position", format.verticalAlignment() == QTextCharFormat::AlignSubScript     ? QStringLiteral("sub")
                         : format.verticalAlignment() == QTextCharFormat::AlignSuperScript ? QStringLiteral("super")
                                                                                          : QStringLiteral("baseline"));
    add("text-align", alignmentOf(cursor.blockFormat().alignment()));
    return attributes;
}

}
