#include "longlinelayout.h"

#include "linepieces.h"

#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextLayout>

#include <climits>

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

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

}

LongLineLayout::LongLineLayout(QTextDocument *document)
    : QPlainTextDocumentLayout(document)
    , blockCount(document->blockCount())
{
}

void LongLineLayout::setViewWidth(qreal width)
{
    viewWidth = width;
}

qreal LongLineLayout::lineWidth() const
{
    const qreal width = viewWidth > 0 ? viewWidth : qreal(INT_MAX);
    return width - 2 * document()->documentMargin();
}

bool LongLineLayout::fitsAfter(qreal x, const QTextBlock &before, const QTextBlock &block) const
{
    const qreal room = document()->documentMargin() + lineWidth() - x;
    if (room <= 0)
        return false;
    const QString text = block.text();
    if (text.isEmpty())
        return true;
    // Where the line may break at the seam, the block's first word must fit;
    // inside a word the line breaks anywhere, so one letter must.
    const QString tail = before.text().right(32);
    const QString context = tail + text.left(256);
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, context);
    breaks.setPosition(tail.size());
    QString first;
    if (breaks.isAtBoundary()) {
        const qsizetype end = breaks.toNextBoundary();
        first = context.mid(tail.size(), end < 0 ? -1 : end - tail.size());
        while (!first.isEmpty() && isBlank(first.back()))
            first.chop(1);
    } else {
        QTextBoundaryFinder letters(QTextBoundaryFinder::Grapheme, text);
        first = text.left(letters.toNextBoundary());
    }
    return QFontMetricsF(document()->defaultFont()).horizontalAdvance(first) <= room;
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
            --budget;
        } else {
            block.setLineCount(guessedRows(block));
        }
    }
    emit documentSizeChanged(documentSize());
}

qreal LongLineLayout::startOf(const QTextBlock &block) const
{
    const qreal margin = document()->documentMargin();
    // Far into a line, a piece laid out before those above it starts a row.
    if (!LinePieces::continuesLine(block) || !laidOut(block.previous()))
        return margin;
    const QTextBlock before = block.previous();
    const qreal end = endOf(before);
    return fitsAfter(end, before, block) ? end : margin;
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
    const qreal start = startOf(block);
    QTextLayout *layout = block.layout();
    layout->setTextOption(document()->defaultTextOption());
    layout->beginLayout();
    qreal y = 0;
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        const qreal x = layout->lineCount() == 1 ? start : margin;
        line.setLeadingIncluded(true);
        line.setLineWidth(lineWidth() - (x - margin));
        line.setPosition(QPointF(x, y));
        y += line.height();
        if (line.leading() < 0)
            y += qCeil(line.leading());
    }
    layout->endLayout();
    settleRows(block);
    // Also where the block no longer goes on from it: the block before takes its last row back.
    settleRows(block.previous());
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
    // A piece after these laid out from elsewhere, and those after it, wait until shown.
    const QTextBlock next = block.next();
    if (LinePieces::continuesLine(next) && laidOut(next) && qAbs(next.layout()->lineAt(0).x() - startOf(next)) > 0.01)
        self->forget(next, next);
    // Told later: whoever asked may be in the middle of sizing the editor.
    // Even at the same row count: the editor sizes its scroll bar from the lines laid out.
    if (!self->sizeChangeDue) {
        self->sizeChangeDue = true;
        QMetaObject::invokeMethod(
            self,
            [self] {
                self->sizeChangeDue = false;
                emit self->documentSizeChanged(self->documentSize());
            },
            Qt::QueuedConnection);
    }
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
}

QRectF LongLineLayout::blockBoundingRect(const QTextBlock &block) const
{
    if (!block.isValid() || !LinePieces::isPiece(block))
        return QPlainTextDocumentLayout::blockBoundingRect(block);
    // Far into a line not shown yet, a piece is only guessed at: the editor
    // sizes its scroll bar from the end of the text. Where the caret is, it is laid out.
    const bool reachable = laidOut(block) || !LinePieces::continuesLine(block) || laidOut(block.previous());
    if (!reachable && !(view && block.contains(view->textCursor().position()))) {
        const qreal row = QFontMetricsF(document()->defaultFont()).lineSpacing();
        return QRectF(0, 0, lineWidth(), qMax(1, block.lineCount()) * row);
    }
    layOutNow(block);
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

void LongLineLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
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
    // first: it lays out no block then, it only keeps its count.
    if (!pieces || !inOneBlock)
        QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
    blockCount = doc->blockCount();
    if (!pieces)
        return;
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
            const bool moved = laidOut(each) ? qAbs(each.layout()->lineAt(0).x() - startOf(each)) > 0.01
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
