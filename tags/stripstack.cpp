#include "stripstack.h"

#include <algorithm>

StripStack::StripStack(int firstTop)
    : m_firstTop(firstTop)
{
}

int StripStack::add(int top, int height)
{
    m_strips.append({top, height});
    return int(m_strips.size()) - 1;
}

void StripStack::show(int strip)
{
    if (isShown(strip))
        return;
    const int remembered = m_strips[strip].top;
    const auto below = std::find_if(m_shown.cbegin(), m_shown.cend(),
                                    [&](int other) { return m_strips[other].top >= remembered; });
    m_shown.insert(below, strip);
    restack();
}

void StripStack::hide(int strip)
{
    if (m_shown.removeOne(strip))
        restack();
}

bool StripStack::isShown(int strip) const
{
    return m_shown.contains(strip);
}

int StripStack::top(int strip) const
{
    return m_strips[strip].top;
}

int StripStack::bottom() const
{
    return m_shown.isEmpty() ? m_firstTop : top(m_shown.last()) + m_strips[m_shown.last()].height;
}

void StripStack::restack()
{
    int y = m_firstTop;
    for (int strip : std::as_const(m_shown)) {
        m_strips[strip].top = y;
        y += m_strips[strip].height;
    }
}
