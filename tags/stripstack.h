#pragma once

#include <QList>

// The order of the strips below the main toolbar. Shown strips lie one below
// the other without gaps. Each strip remembers the top at which it last stood
// (at first its place in the layout); a strip being shown goes directly above
// the first shown strip standing at or below that place, or last if there is
// none. So the order depends on the order in which the strips were opened.
class StripStack
{
public:
    // firstTop: where the first shown strip stands.
    explicit StripStack(int firstTop);

    // Adds a hidden strip and returns its index.
    int add(int top, int height);

    void show(int strip);
    void hide(int strip);

    bool isShown(int strip) const;
    // Where a shown strip stands, or where a hidden one last stood.
    int top(int strip) const;
    // The bottom of the last shown strip (firstTop when none is shown).
    int bottom() const;

private:
    void restack();

    struct Strip
    {
        int top;
        int height;
    };

    int firstTop;
    QList<Strip> strips;
    QList<int> shown; // top to bottom
};
