#pragma once

#include "casefile.h"
#include "rng.h"

class Session;

// Random sessions from a seed: a text of short and long lines, then
// operations chosen with the editor's state in view (where its long lines are
// cut, how big the view is), so that seams and rows are hit often.
class Generator
{
public:
    // Which operations a session is made of. Text: none whose result hangs on where rows
    // start (clicks, drags, the wheel, Up, Down, Home, End, Page Up/Down), so that a run
    // can look for faults of the text while the rows are known to differ. Pages: mostly Up,
    // Down, Page Up and Page Down, with Shift or without, and now and then any other
    // operation, so that they start from many places. Mouse: mostly clicks, drags and the
    // wheel, among the others that make the text and the view they hit.
    enum class Operations { All, Text, Pages, Mouse };
    Generator(uint64_t seed, Operations operations) : rng(Rng::scattered(seed)), operations(operations) {}

    Case setup();
    Operation next(const Session &session);

private:
    TextSpec::Run run(int length);
    TextSpec::Text text(int lines, int longPercent, int longest);
    QString typed();
    QPoint point(const Session &session);
    Operation choose(const Session &session);

    Rng rng;
    Operations operations;
};
