#pragma once

#include <QList>
#include <QString>

#include <iterator>

// What the compose fuzzer compares the window against: what each button writes,
// where each strip stands, and the stacking rule.

// What a button writes: a line to append or a text to insert at the caret, in
// which {name} stands for that field's text at the click. Every other button
// writes nothing.
struct Writing
{
    const char *button;
    bool appends;
    const char *text;
};
const Writing writings[] = {
    {"SpeedButton2", true, "<html>"},
    {"SpeedButton1", true, "</html>"},
    {"SpeedButton4", true, "<head>"},
    {"SpeedButton3", true, "</head>"},
    {"SpeedButton8", true, "<body>"},
    {"SpeedButton7", true, "</body>"},
    {"SpeedButton6", true, "<title>"},
    {"SpeedButton5", true, "</title>"},
    {"SpeedButton24", false, "<br>"},
    {"aok", false, "<a href=\"{ahref}\" title=\"{atitle}\" target=\"{atarget}\" class=\"{aclass}\">{atext}</a>"},
    {"cssok", false, "<style type=\"text/css\" name=\"{cssname}\"></style>"},
    {"cok", false, "<font color=\"{ccolor}\" size=\"{csize}\" face=\"{cface}\">{ctext}</font>"},
    {"lok", false, "<link rel=\"{lrel}\" title=\"{ltitle}\" type=\"{ltype}\" href=\"{lhref}\">"},
    {"pok", false, "<p align=\"{palign}\">{ptext}</p>"},
    {"SpeedButton13", false, "<b></b>"},
    {"bnotnow", false, "<b></b>"},
    {"bdok", false, "<b>{btext}</b>"},
    {"SpeedButton15", false, "<i></i>"},
    {"BitBtn3", false, "<i></i>"},
    {"iok", false, "<i>{itext}</i>"},
    {"SpeedButton17", false, "<u></u>"},
    {"BitBtn7", false, "<u></u>"},
    {"uok", false, "<u>{utext}</u>"},
    {"olok", false, "<ol type=\"{oltype}\" start=\"{olno}\"></ol>"},
    {"olindex", false, "<ol type=\"{oltype}\" start=\"{olno}\">"},
    {"liplus", false, "<li value=\"{lino}\">{litext}</li>"},
    {"liok", false, "<li value=\"{lino}\">{litext}</li></ol>"},
    {"liplus2", false, "<li value=\"{lino2}\">{litext2}</li>"},
    {"liok2", false, "<li value=\"{lino2}\">{litext2}</li>"},
};

inline const Writing *writingOf(const QString &button)
{
    for (const Writing &writing : writings) {
        if (button == QLatin1String(writing.button))
            return &writing;
    }
    return nullptr;
}

// The strips below Panel1 with their places in the layout.
struct Place
{
    const char *name;
    int top;
    int height;
};
const Place places[] = {
    {"Panel2", 25, 25},     {"Options2", 50, 23},   {"Options1", 73, 47},   {"Options3", 120, 23},
    {"Options4", 143, 23},  {"Options5", 166, 23},  {"Options6", 189, 23},  {"Options7", 212, 23},
    {"Options8", 235, 23},  {"Options9", 258, 47},  {"Options10", 305, 47}, {"Options11", 352, 23},
    {"Options12", 375, 23}, {"Options13", 398, 23}, {"Options14", 421, 23},
};
constexpr int stripCount = int(std::size(places));
constexpr int mainToolbarHeight = 25;

// The stacking rule as the user sees it, to compare the window against: a
// strip being shown goes directly above the first shown strip standing at or
// below the top where it last stood, or last; shown strips lie without gaps.
class Stacking
{
public:
    Stacking()
    {
        for (int i = 0; i < stripCount; ++i)
            m_lastTop[i] = places[i].top;
    }

    const QList<int> &order() const { return m_order; }
    bool isShown(int strip) const { return m_order.contains(strip); }

    void hide(int strip)
    {
        m_order.removeOne(strip);
        restack();
    }

    void show(int strip)
    {
        qsizetype at = 0;
        while (at < m_order.size() && m_lastTop[m_order[at]] < m_lastTop[strip])
            ++at;
        m_order.insert(at, strip);
        restack();
    }

private:
    void restack()
    {
        int top = mainToolbarHeight;
        for (int strip : std::as_const(m_order)) {
            m_lastTop[strip] = top;
            top += places[strip].height;
        }
    }

    QList<int> m_order; // top to bottom
    int m_lastTop[stripCount];
};
