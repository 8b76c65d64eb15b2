#include "longlinelayout.h"

#include "linepieces.h"

#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

bool laidOut(const QTextBlock &block)
{
    return block.layout()->lineCount() > 0;
}

QTextLine lastLine(const QTextBlock &block)
{
    const QTextLayout *layout = block.layout();
    return layout->lineAt(layout->lineCount() - 1);
}

// Where the text after the block would start on its last row.
qreal endOf(const QTextBlock &block)
{
    return lastLine(block).cursorToX(block.length() - 1);
}

}

LongLineLayout::LongLineLayout(QTextDocument *document)
    : QPlainTextDocumentLayout(document)
    , blockCount(document->blockCount())
{
}

void LongLineLayout::setViewWidth(qreal width)
{
    editorWidth = width;
}

qreal LongLineLayout::lineWidth() const
{
    const qreal width = editorWidth > 0 ? editorWidth : qreal(INT_MAX);
    return width - 2 * document()->documentMargin();
}

QString LongLineLayout::rowUpTo(const QTextBlock &block) const
{
    // The row may begin some pieces back, when the pieces between are on it whole.
    QString row;
    for (QTextBlock before = block.previous();; before = before.previous()) {
        const QTextLine last = lastLine(before);
        row.prepend(before.text().mid(last.textStart()));
        if (last.lineNumber() > 0 || !startsOnRowBefore(before))
            return row;
    }
}

int LongLineLayout::guessedRows(const QTextBlock &block) const
{
    // Rather too many than too few: the editor puts the caret at the bottom of
    // the view no further than the scroll bar reaches before the rows are known.
    const qreal width = 1.25 * QFontMetricsF(document()->defaultFont()).averageCharWidth() * (block.length() - 1);
    return qMax(1, qCeil(width / lineWidth()));
}

void LongLineLayout::countRows()
{
    // A page of ordinary lines has nothing to count, however many blocks it has.
    if (!holdsPieces)
        return;
    // The pieces of a page of ordinary size are all laid out; past that, guessed.
    int budget = countedPieces;
    for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next()) {
        if (laidOut(block) || !LinePieces::isPiece(block))
            continue;
        if (budget > 0 && (!LinePieces::continuesLine(block) || laidOut(block.previous()))) {
            layOut(block);
            forgetMoved(block.next());
            --budget;
        } else {
            block.setLineCount(guessedRows(block));
        }
    }
    emit documentSizeChanged(documentSize());
}

LongLineLayout::Start LongLineLayout::startOf(const QTextBlock &block) const
{
    const Start ownRow{document()->documentMargin(), 0, lineWidth()};
    // Far into a line, a piece laid out before those above it starts a row.
    if (!LinePieces::continuesLine(block) || !laidOut(block.previous()))
        return ownRow;
    // The row alone, laid out as one layout of the line would, with enough of the
    // text after the seam that what comes later cannot move the row's end.
    const QString row = rowUpTo(block);
    for (int wanted = 256;; wanted *= 2) {
        QString after;
        for (QTextBlock each = block; after.size() < wanted; each = each.next()) {
            after += each.text();
            if (!LinePieces::continuedByNext(each))
                break;
        }
        after.truncate(wanted);
        QTextLayout whole(row + after, document()->defaultFont());
        whole.setTextOption(document()->defaultTextOption());
        whole.beginLayout();
        QTextLine line = whole.createLine();
        line.setLineWidth(lineWidth());
        whole.endLayout();
        const int end = line.textLength();
        if (end + 8 >= row.size() + after.size() && after.size() == wanted)
            continue;
        if (end <= row.size())
            return ownRow;
        const qreal into = line.cursorToX(int(row.size()));
        // Where only blanks are left on the row, Qt would take the piece's first line for an
        // empty one and fill it; with no room at all it ends the line after them.
        const auto rest = QStringView(after).left(end - row.size());
        const bool blanks = std::all_of(rest.begin(), rest.end(),
                                        [](QChar c) { return c.isSpace() && c.decompositionTag() != QChar::NoBreak; });
        return {endOf(block.previous()), into, blanks ? 0 : lineWidth() - into};
    }
}

bool LongLineLayout::startsOnRowBefore(const QTextBlock &block) const
{
    if (!LinePieces::continuesLine(block))
        return false;
    layOutUpTo(block);
    return block.layout()->lineAt(0).x() > document()->documentMargin() + 0.01;
}

bool LongLineLayout::leavesLastRow(const QTextBlock &block) const
{
    return LinePieces::continuedByNext(block) && startsOnRowBefore(block.next());
}

void LongLineLayout::settleRows(QTextBlock block) const
{
    // A block not laid out keeps the rows it is counted or guessed at.
    if (!block.isValid() || !laidOut(block))
        return;
    const QTextBlock next = block.next();
    const bool leaves = LinePieces::continuesLine(next) && laidOut(next)
        && next.layout()->lineAt(0).x() > document()->documentMargin() + 0.01;
    block.setLineCount(block.layout()->lineCount() - (leaves ? 1 : 0));
}

void LongLineLayout::layOut(const QTextBlock &block)
{
    const qreal margin = document()->documentMargin();
    const Start start = startOf(block);
    QTextLayout *layout = block.layout();
    layout->setTextOption(document()->defaultTextOption());
    layout->beginLayout();
    qreal y = 0;
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        const bool first = layout->lineCount() == 1;
        line.setLeadingIncluded(true);
        // Qt measures the tabs of a line from where it stands while it is laid out:
        // those on the rest of a row, from the row's start, as one layout of the line does.
        if (first)
            line.setPosition(QPointF(start.intoRow, y));
        line.setLineWidth(first ? start.width : lineWidth());
        line.setPosition(QPointF(first ? start.x : margin, y));
        y += line.height();
        if (line.leading() < 0)
            y += qCeil(line.leading());
    }
    layout->endLayout();
    drawTabsFromRowStart(block, start.intoRow);
    fitHeights(block);
    // The rows it shares with its neighbours may have changed.
    for (QTextBlock each : {block.previous(), block.next()}) {
        if (each.isValid() && LinePieces::isPiece(each))
            each.setUserState(-1);
    }
    settleRows(block);
    // Also where the block no longer goes on from it: the block before takes its last row back.
    settleRows(block.previous());
}

bool LongLineLayout::fitHeights(QTextBlock block) const
{
    const bool wasFitted = block.userState() > 0 && block.userState() % 2 == 1;
    block.setUserState(2 * changes);
    QTextLayout *layout = block.layout();
    const qreal margin = document()->documentMargin();
    const auto onRowBefore = [margin](const QTextBlock &piece) {
        return laidOut(piece) && piece.layout()->lineAt(0).x() > margin + 0.01;
    };
    // The rows it shares with the pieces before and after it.
    const bool sharesRow = LinePieces::continuesLine(block) && laidOut(block.previous()) && onRowBefore(block);
    const int before = sharesRow ? int(rowUpTo(block).size()) : 0;
    int after = 0;
    for (QTextBlock next = block; LinePieces::continuedByNext(next) && onRowBefore(next.next());) {
        next = next.next();
        after += next.layout()->lineAt(0).textLength();
        if (next.layout()->lineCount() > 1)
            break;
    }
    const int length = block.length() - 1;
    const LineItems items(block, -before, length + after, document()->defaultFont(), document()->defaultTextOption(),
                          face, wasFitted);
    if (items.plain())
        return false;
    block.setUserState(2 * changes + 1);
    bool changed = false;
    qreal y = 0;
    for (int i = 0; i < layout->lineCount(); ++i) {
        QTextLine line = layout->lineAt(i);
        const bool last = i + 1 == layout->lineCount();
        const int from = i == 0 ? -before : line.textStart();
        const int to = last && after > 0 ? length + after : LineItems::heldEnd(layout, i);
        const qreal height = line.height();
        items.fit(layout, i, from, to);
        changed |= line.height() != height;
        line.setPosition(QPointF(line.x(), y));
        y += line.height();
        if (line.leading() < 0)
            y += qCeil(line.leading());
    }
    return changed;
}

void LongLineLayout::refit(const QTextBlock &block) const
{
    if (!LinePieces::isPiece(block) || !laidOut(block) || (block.userState() > 0 && block.userState() / 2 == changes))
        return;
    if (fitHeights(block)) {
        tellSizeLater();
        emit const_cast<LongLineLayout *>(this)->updateBlock(block);
    }
}

void LongLineLayout::tellSizeLater() const
{
    // Told later: whoever asked may be in the middle of sizing the editor.
    // Even at the same row count: the editor sizes its scroll bar from the lines laid out.
    auto *self = const_cast<LongLineLayout *>(this);
    if (self->sizeChangeDue)
        return;
    self->sizeChangeDue = true;
    QMetaObject::invokeMethod(
        self,
        [self] {
            self->sizeChangeDue = false;
            emit self->documentSizeChanged(self->documentSize());
        },
        Qt::QueuedConnection);
}

void LongLineLayout::drawTabsFromRowStart(const QTextBlock &block, qreal intoRow)
{
    QTextLayout *layout = block.layout();
    const QTextLine first = layout->lineAt(0);
    const QString text = block.text();
    if (intoRow <= 0 || !QStringView(text).first(first.textStart() + first.textLength()).contains(u'\t'))
        return;
    // Stops where the row's are, as far as the first line reaches.
    QTextOption option = layout->textOption();
    const qreal distance = option.tabStopDistance() > 0 ? option.tabStopDistance() : 80;
    QList<QTextOption::Tab> stops;
    for (qreal stop = distance - std::fmod(intoRow, distance); stops.isEmpty() || stops.last().position <= first.width(); stop += distance)
        stops.append(QTextOption::Tab(stop, QTextOption::LeftTab));
    // The stops are the whole block's: a later line with a tab before the last keeps its own.
    for (int i = 1; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        const int tab = int(text.indexOf(u'\t', line.textStart()));
        if (tab >= 0 && tab < line.textStart() + line.textLength() && line.cursorToX(tab) - line.x() < stops.last().position)
            return;
    }
    option.setTabs(stops);
    layout->setTextOption(option);
}

void LongLineLayout::layOutUpTo(const QTextBlock &block) const
{
    if (laidOut(block))
        return;
    // A piece starts where the one before it ends: lay out from the last piece
    // laid out, but not from further back than a jump may cost.
    QTextBlock first = block;
    for (int back = 0; back < farPieces && LinePieces::continuesLine(first) && !laidOut(first.previous()); ++back)
        first = first.previous();
    auto *self = const_cast<LongLineLayout *>(this);
    for (QTextBlock each = first;; each = each.next()) {
        self->layOut(each);
        if (each == block)
            break;
    }
    self->forgetMoved(block.next());
    tellSizeLater();
}

void LongLineLayout::holdSize(bool hold)
{
    sizeHeld = hold;
    if (!hold && sizeChangedMeanwhile) {
        sizeChangedMeanwhile = false;
        emit documentSizeChanged(documentSize());
    }
}

void LongLineLayout::setView(const QPlainTextEdit *editor)
{
    view = editor;
}

void LongLineLayout::layOutNow(const QTextBlock &block) const
{
    layOutUpTo(block);
    // The next piece decides whether this one's last row is its own.
    if (LinePieces::continuedByNext(block))
        layOutUpTo(block.next());
    refit(block);
}

QRectF LongLineLayout::blockBoundingRect(const QTextBlock &block) const
{
    if (!block.isValid() || !LinePieces::isPiece(block))
        return QPlainTextDocumentLayout::blockBoundingRect(block);
    // Far into a line not shown yet, a piece is only guessed at: the editor
    // sizes its scroll bar from the end of the text. Where the caret is, it is laid out.
    const bool reachable = laidOut(block) || !LinePieces::continuesLine(block) || laidOut(block.previous());
    if (reachable || (view && block.contains(view->textCursor().position())))
        layOutNow(block);
    return knownRect(block);
}

QRectF LongLineLayout::knownRect(const QTextBlock &block) const
{
    if (!laidOut(block)) {
        const qreal row = QFontMetricsF(document()->defaultFont()).lineSpacing();
        return QRectF(0, 0, lineWidth(), qMax(1, block.lineCount()) * row);
    }
    const QTextLayout *layout = block.layout();
    qreal height = 0;
    // Rows follow each other by the rounded height, as the rows of one block do.
    if (const int rows = qMin(block.lineCount(), layout->lineCount()); rows > 0)
        height = layout->lineAt(rows - 1).y() + layout->lineAt(rows - 1).height();
    const qreal margin = document()->documentMargin();
    if (!block.next().isValid())
        height += margin;
    return QRectF(0, 0, layout->boundingRect().right() + margin, height);
}

void LongLineLayout::forget(QTextBlock from, const QTextBlock &lastChanged)
{
    // What follows a piece laid out again would start elsewhere: it waits until shown.
    if (LinePieces::continuesLine(from) && laidOut(from.previous()))
        from.previous().setLineCount(from.previous().layout()->lineCount());
    for (QTextBlock each = from; each.isValid(); each = each.next()) {
        if (each.position() > lastChanged.position() && (!LinePieces::continuesLine(each) || !laidOut(each)))
            break;
        // A piece never laid out has its rows guessed, for the scroll bar.
        if (!laidOut(each))
            each.setLineCount(guessedRows(each));
        each.clearLayout();
    }
}

void LongLineLayout::forgetMoved(const QTextBlock &block)
{
    // A piece laid out from elsewhere before those above it, and those after it, wait until shown.
    if (LinePieces::continuesLine(block) && laidOut(block) && qAbs(block.layout()->lineAt(0).x() - startOf(block).x) > 0.01)
        forget(block, block);
}

void LongLineLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    ++changes;
    QTextDocument *doc = document();
    const QTextBlock first = doc->findBlock(from);
    QTextBlock last = doc->findBlock(from + charsAdded);
    if (!last.isValid())
        last = doc->lastBlock();
    const bool inOneBlock = first == last && doc->blockCount() == blockCount;
    LinePieces::SeamReader seams;
    bool pieces = seams.continuesLine(first) || LinePieces::continuedByNext(last);
    for (QTextBlock each = first; each != last && !pieces;) {
        each = each.next();
        pieces = seams.continuesLine(each);
    }
    // Plain lines, and changes of the block count, go through the plain layout
    // first: it lays out no block then, it only keeps its count. Of pieces it would
    // tell the size with their rows cleared to one each, which below waits while it is held.
    // Qt tells of a new size only where the rows change in number; where a line's rows only
    // grow taller or shorter (a character from a taller fallback font), so does the view's range.
    const bool laidOutBefore = inOneBlock && !pieces && laidOut(first);
    const qreal heightBefore = laidOutBefore ? QPlainTextDocumentLayout::blockBoundingRect(first).height() : 0;
    if (!pieces || !inOneBlock) {
        const QSignalBlocker quiet(pieces && sizeHeld ? this : nullptr);
        QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
    }
    blockCount = doc->blockCount();
    if (!pieces) {
        // A block that left its last row to one no longer after a seam takes it back.
        const int rows = doc->lineCount();
        settleRows(first.previous());
        if (doc->lineCount() != rows
            || (laidOutBefore && laidOut(first) && QPlainTextDocumentLayout::blockBoundingRect(first).height() != heightBefore))
            emit documentSizeChanged(documentSize());
        return;
    }
    holdsPieces = true;

    // A few pieces are laid out now, as a line is; what a large change touched
    // or a long run of moved rows waits until it is shown.
    constexpr int eager = 8;
    // Up to the caret, the pieces are laid out now, as far as a new width lays
    // them out: the rows the caret is shown on are the line's own.
    const int caret = view ? view->textCursor().position() : -1;
    const int rows = doc->lineCount();
    int laid = 0;
    QTextBlock relaid;
    bool waiting = false;
    for (QTextBlock each = first; each.isValid(); each = each.next()) {
        if (each.position() > last.position()) {
            // A line's first block keeps its rows; a later piece keeps them where it still starts.
            if (!LinePieces::continuesLine(each)) {
                if (!LinePieces::continuedByNext(each))
                    break;
                layOutUpTo(each);
                continue;
            }
            // A piece the plain layout cleared may start elsewhere now, and the
            // pieces after it were laid out from where it started before.
            const bool moved = laidOut(each) ? qAbs(each.layout()->lineAt(0).x() - startOf(each).x) > 0.01
                                             : LinePieces::continuedByNext(each) && laidOut(each.next());
            if (!moved) {
                settleRows(each.previous());
                break;
            }
        }
        const bool wanted = laid < eager || (each.position() <= caret && laid < countedPieces);
        if (!wanted || (LinePieces::continuesLine(each) && !laidOut(each.previous()))) {
            forget(each, last);
            waiting = true;
            break;
        }
        layOut(each);
        ++laid;
        relaid = each;
    }
    // Where rows moved below, everything shown is painted again; else only
    // the pieces laid out again, and the one their last row may be drawn in.
    if (doc->lineCount() != rows || !inOneBlock || waiting) {
        if (sizeHeld)
            sizeChangedMeanwhile = true;
        else
            emit documentSizeChanged(documentSize());
        emit update(QRectF(0., -doc->documentMargin(), 1000000000., 1000000000.));
        return;
    }
    for (QTextBlock each = first; each.isValid(); each = each.next()) {
        emit updateBlock(each);
        if (each == relaid.next() || !relaid.isValid())
            break;
    }
}
