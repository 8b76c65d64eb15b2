#include "bench.h"
#include "benchwindows.h"

#include <QEventLoop>
#include <QTest>

namespace {

using Bench::check;
using Clock = std::chrono::steady_clock;

bool showLine(benchmark::State &state, BenchWindow &window, qsizetype bytes)
{
    return check(state, window.show() && window.load(Bench::minifiedFile(bytes)), "the line was not shown");
}

enum class Caret { Middle, End };

// A key typed into a line of `bytes` characters, until the window shows it.
template<class Window>
void keyInLine(benchmark::State &state, qsizetype bytes, Caret caret)
{
    Window window;
    if (!showLine(state, window, bytes))
        return;
    const int last = window.editor()->document()->characterCount() - 1;
    if (!check(state, window.placeCaret(caret == Caret::End ? last : last / 2), "no paint"))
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
    if (!showLine(state, window, Bench::scale().megabytes(5)))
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
    if (!showLine(state, window, Bench::scale().megabytes(5)) || !check(state, window.placeCaret(0), "no paint"))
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
    const qsizetype megabyte = scale().megabytes(1);
    registerCase("key-longline-1mb", 5,
                 [=](benchmark::State &state) { keyInLine<VeskorWindow>(state, megabyte, Caret::Middle); },
                 [=](benchmark::State &state) { keyInLine<BareWindow>(state, megabyte, Caret::Middle); });
    const qsizetype long16 = scale().megabytes(16);
    registerCase("key-longline-16mb", 5,
                 [=](benchmark::State &state) { keyInLine<VeskorWindow>(state, long16, Caret::End); },
                 [](benchmark::State &state) { keyInLine<VeskorWindow>(state, 1024, Caret::End); });
    registerCase("repaint-longline-5mb", 5, repaintAndPageDown<VeskorWindow>, repaintAndPageDown<BareWindow>);
    registerCase("idle-longline-5mb", 1, idleWithLine<VeskorWindow>, idleWithLine<BareWindow>);
}
