/*
 * Checks the stacking arithmetic on plain integers, with no widgets involved. Each data row
 * replays a list of shows and hides by name, then compares which strips stand where and where the
 * last one ends. Names are turned into the indexes that add() returned, so the whole layout is
 * registered before the first step. Every row begins with a fresh stack whose first free place is
 * 25.
 */
#include "stripstack.h"
#include "testsupport.h"

#include <QMap>

// The strips of a document window with their places in the layout.
struct Strip
{
    const char *name;
    int top;
    int height;
};
// Each top is the previous top plus the previous height, such as 73 + 47 = 120, so the table
// describes the layout with every strip open.
static const Strip layout[] = {
    {"Panel2", 25, 25},     {"Options2", 50, 23},   {"Options1", 73, 47},   {"Options3", 120, 23},
    {"Options4", 143, 23},  {"Options5", 166, 23},  {"Options6", 189, 23},  {"Options7", 212, 23},
    {"Options8", 235, 23},  {"Options9", 258, 47},  {"Options10", 305, 47}, {"Options11", 352, 23},
    {"Options12", 375, 23}, {"Options13", 398, 23}, {"Options14", 421, 23},
};

class StripStackTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { failOnQtWarnings(); }
    void stacking_data();
    void stacking();
};

void StripStackTest::stacking_data()
{
    QTest::addColumn<QStringList>("steps"); // "+name" shows, "-name" hides
    QTest::addColumn<QStringList>("shown"); // "name top", top to bottom
    QTest::addColumn<int>("bottom");

    QTest::newRow("nothing shown") << QStringList{} << QStringList{} << 25;
    QTest::newRow("font then anchor")
        << QStringList{"+Panel2", "+Options9", "+Options1"}
        << QStringList{"Panel2 25", "Options9 50", "Options1 97"} << 144;
    // Options1 has closed up to 50, which is also the layout top of Options2. On that tie the
    // newcomer goes above and pushes Options1 down to 50 + 23 = 73.
    QTest::newRow("anchor then style block")
        << QStringList{"+Panel2", "+Options1", "+Options2"}
        << QStringList{"Panel2 25", "Options2 50", "Options1 73"} << 120;
    QTest::newRow("hiding closes the gap")
        << QStringList{"+Panel2", "+Options9", "+Options1", "+Options11", "-Options1"}
        << QStringList{"Panel2 25", "Options9 50", "Options11 97"} << 120;
    // Hiding Options1 lets Options9 rise to 50. Options1 comes back at its last place, 50, and so
    // above; going by its layout top of 73 it would land below Options9.
    QTest::newRow("shown again where it last stood")
        << QStringList{"+Panel2", "+Options1", "+Options9", "-Options1", "+Options1"}
        << QStringList{"Panel2 25", "Options1 50", "Options9 97"} << 144;
    QTest::newRow("second toolbar hidden lets the panels move up")
        << QStringList{"+Panel2", "+Options1", "+Options9", "-Panel2"}
        << QStringList{"Options1 25", "Options9 72"} << 119;
    QTest::newRow("second toolbar shown again goes above the panels")
        << QStringList{"+Panel2", "+Options1", "+Options9", "-Panel2", "+Panel2"}
        << QStringList{"Panel2 25", "Options1 50", "Options9 97"} << 144;
    QTest::newRow("showing a shown strip changes nothing")
        << QStringList{"+Panel2", "+Options9", "+Options1", "+Options9", "+Panel2"}
        << QStringList{"Panel2 25", "Options9 50", "Options1 97"} << 144;
    QTest::newRow("hiding a hidden strip changes nothing")
        << QStringList{"+Options2", "-Options1"} << QStringList{"Options2 25"} << 48;
}

void StripStackTest::stacking()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, shown);
    QFETCH(int, bottom);

    StripStack stack(25);
    QMap<QString, int> index;
    for (const Strip &strip : layout)
        index[QLatin1String(strip.name)] = stack.add(strip.top, strip.height);

    for (const QString &step : steps) {
        // The -1 turns a misspelt name in a data row into a failure that prints the step.
        const int strip = index.value(step.mid(1), -1);
        QVERIFY2(strip >= 0, qPrintable(step));
        if (step.startsWith(u'+'))
            stack.show(strip);
        else
            stack.hide(strip);
    }

    // Keyed by top, the map sorts the strips downwards. Two strips at the same top would overwrite
    // each other and leave the list short, which fails the comparison.
    QMap<int, QString> byTop;
    for (auto it = index.cbegin(); it != index.cend(); ++it) {
        if (stack.isShown(it.value()))
            byTop.insert(stack.top(it.value()), it.key());
    }
    QStringList actual;
    for (auto it = byTop.cbegin(); it != byTop.cend(); ++it)
        actual << QStringLiteral("%1 %2").arg(it.value()).arg(it.key());
    QCOMPARE(actual, shown);
    QCOMPARE(stack.bottom(), bottom);
}

QTEST_APPLESS_MAIN(StripStackTest)
#include "tst_stripstack.moc"
