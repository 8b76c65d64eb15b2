/*
 * Keeps the strips' places as plain numbers, without widgets: show and hide edit the list of shown
 * indices, and restack then works out the tops again from the heights.
 */
#include "stripstack.h"

#include <algorithm>

StripStack::StripStack(int firstTop)
    : firstTop(firstTop)
{
}

int StripStack::add(int top, int height)
{
    strips.append({top, height});
    return int(strips.size()) - 1;
}

void StripStack::show(int strip)
{
    if (isShown(strip))
        return;
    const int remembered = strips[strip].top;
    const auto below = std::find_if(shown.cbegin(), shown.cend(),
                                    [&](int other) { return strips[other].top >= remembered; });
    // With strips at 40 and 70, all 30 high, one that remembers 70 goes between them and the
    // second moves to 100.
    shown.insert(below, strip);
    restack();
}

void StripStack::hide(int strip)
{
    if (shown.removeOne(strip))
        restack();
}

bool StripStack::isShown(int strip) const
{
    return shown.contains(strip);
}

int StripStack::top(int strip) const
{
    return strips[strip].top;
}

int StripStack::bottom() const
{
    return shown.isEmpty() ? firstTop : top(shown.last()) + strips[shown.last()].height;
}

void StripStack::restack()
{
    int y = firstTop;
    for (int strip : std::as_const(shown)) {
        // Only shown strips are moved; a hidden one keeps the top that show will compare later.
        strips[strip].top = y;
        y += strips[strip].height;
    }
}
