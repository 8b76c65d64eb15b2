#include "bench.h"
#include "benchwindows.h"

#include <QEventLoop>
#include <QTest>

namespace {

using Bench::check;
using Clock = std::chrono::steady_clock;

template<class Window>
bool showLine(benchmark::State &state, Window &window, int megabytes)
{
    return check(state, window.show() && window.load(Bench::minifiedFile(Bench::scale().megabytes(megabytes))),
                 "the line was not shown");
}

template<class Window>
void keyInLine(benchmark::State &state)
{
    Window window;
    if (!showLine(state, window, 1)
        || !check(state, window.placeCaret(window.editor()->document()->characterCount() / 2), "no paint"))
        return;
    std::vector<double> samples;
    for (auto _ : state) {
        const auto start = Clock::now();
        QTest::keyClick(window.editor(), Qt::Key_A);
        const bool painted = window.waitForPaint();
        samples.push_back(Bench::milliseconds(Clock::now() - start));
        if (!check(state, painted, "no paint after the key"))
            break;
    }
    Bench::reportMedian(state, samples, "ms");
}

template<class Window>
void repaintAndPageDown(benchmark::State &state)
{
    Window window;
    if (!showLine(state, window, 5))
        return;
    std::vector<double> samples;
    for (auto _ : state) {
        auto start = Clock::now();
        window.editor()->viewport()->repaint();
        const auto repaint = Clock::now() - start;
        start = Clock::now();
        QTest::keyClick(window.editor(), Qt::Key_PageDown);
        const bool painted = window.waitForPaint();
        samples.push_back(Bench::milliseconds(repaint + (Clock::now() - start)));
        if (!check(state, painted, "no paint after Page Down"))
            break;
    }
    Bench::reportMedian(state, samples, "ms");
}

template<class Window>
void idleWithLine(benchmark::State &state)
{
    Window window;
    if (!showLine(state, window, 5) || !check(state, window.placeCaret(0), "no paint"))
        return;
    std::vector<double> samples;
    for (auto _ : state) {
        const int paintsBefore = window.paints().count();
        const auto before = Probes::processCpuTime();
        QEventLoop idle;
        QTimer::singleShot(Bench::scale().idleTime(), &idle, &QEventLoop::quit);
        idle.exec();
        samples.push_back(Bench::milliseconds(Probes::processCpuTime() - before));
        // The caret blinks, so an idle window still paints.
        if (!check(state, window.paints().count() > paintsBefore, "the caret did not blink"))
            break;
    }
    Bench::reportMedian(state, samples, "ms CPU");
}

}

void Bench::registerLongLineCases()
{
    registerCase("key-longline-1mb", 5, keyInLine<VeskorWindow>, keyInLine<BareWindow>);
    registerCase("repaint-longline-5mb", 5, repaintAndPageDown<VeskorWindow>, repaintAndPageDown<BareWindow>);
    registerCase("idle-longline-5mb", 1, idleWithLine<VeskorWindow>, idleWithLine<BareWindow>);
}
