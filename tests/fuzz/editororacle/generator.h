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
    explicit Generator(uint64_t seed) : rng(seed) {}

    Case setup();
    Operation next(const Session &session);

private:
    TextSpec::Run run(int length);
    TextSpec::Text text(int lines, int longPercent, int longest);
    QString typed();
    QPoint point(const Session &session);

    Rng rng;
};
