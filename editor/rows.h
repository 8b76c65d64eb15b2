#pragma once

#include <QTextBlock>

class LongLineLayout;

// The rows of the editor as the user sees them, where a row may hold the end
// of one piece of a long line and the start of the next (see LongLineLayout).
// Used for what Qt answers from one block's layout alone: Home, End, Up,
// Down and the place of a click.
namespace Rows {

// One piece's part of a row: a block and a line of its layout.
struct Part
{
    QTextBlock block;
    int line = 0;
};

Part partAt(const LongLineLayout &layout, int position);
Part firstOf(const LongLineLayout &layout, Part part);
Part lastOf(const LongLineLayout &layout, Part part);
// The row before or after, or an invalid part at the top or bottom.
Part above(const LongLineLayout &layout, Part part);
Part below(const LongLineLayout &layout, Part part);

// Where Home and End go on the row.
int start(const LongLineLayout &layout, Part part);
int end(const LongLineLayout &layout, Part part);
// The position on the row nearest to x.
int positionAt(const LongLineLayout &layout, Part part, qreal x);
qreal xOf(const LongLineLayout &layout, int position);
// Where the caret at a position is shown, as a plain editor shows it at the end of a wrapped row:
// at a seam that ends a row, the start of the row below.
int shownAt(const LongLineLayout &layout, int position);

}
