#include "linepieces.h"

#include <QTextDocument>
// Qt's public ways to read a range (QTextBlock::text(), QTextCursor::selectedText()) look up and copy each
// fragment on its own, some five times slower over a page of short lines than toRawText(); this walks the
// fragments in order as toRawText() does (private headers: qt6-base-private-dev).
#include <QtGui/private/qtextdocument_p.h>

#include <cstring>

void LinePieces::textInParts(const QTextDocument &document, const std::function<bool(QStringView part)> &take,
                             qsizetype partLength)
{
    const QTextDocumentPrivate *storage = QTextDocumentPrivate::get(&document);
    const QString buffer = storage->buffer();
    const int end = document.characterCount() - 1; // the last block's break is not the text's
    const QList<int> seams = seamPositions(document, 0, end);
    auto seam = seams.cbegin();
    QString part(partLength + 1, Qt::Uninitialized);
    QChar *const start = part.data();
    qsizetype filled = 0;
    int position = 0;
    for (auto fragment = storage->begin(); fragment != storage->end() && position < end; ++fragment) {
        const QChar *from = buffer.constData() + fragment->stringPosition;
        int left = qMin(int(fragment->size_array[0]), end - position);
        while (left > 0) {
            if (seam != seams.cend() && *seam == position) {
                ++seam;
                ++from;
                --left;
                ++position;
                continue;
            }
            // Up to the next seam, and only so far that no pair is cut: one more where a part ends in a first half.
            const int untilSeam = seam != seams.cend() && *seam < position + left ? *seam - position : left;
            const bool cutsPair = filled == partLength && start[filled - 1].isHighSurrogate();
            const int count = int(qMin<qsizetype>(untilSeam, (cutsPair ? partLength + 1 : partLength) - filled));
            std::memcpy(start + filled, from, size_t(count) * sizeof(QChar));
            filled += count;
            from += count;
            left -= count;
            position += count;
            if (filled > partLength || (filled == partLength && !start[filled - 1].isHighSurrogate())) {
                if (!take(QStringView(start, filled)))
                    return;
                filled = 0;
            }
        }
    }
    if (filled > 0)
        take(QStringView(start, filled));
}
