/*
 * Times work in a document that is one very long line: typing, repainting, paging, jumping to the
 * end, appending and idling, plus the memory a jump takes. Some cases have a bare editor as the
 * other side; others set the product against itself on a line of 1024 bytes, so the ratio tells
 * how the cost grows with length. Typing, paging, jumping and appending end at the paint that
 * follows them, and endShown() makes sure that the end really is on screen. Memory is measured in
 * a child process, which jumpMemory() starts and measureJumpMemory() serves.
 */
#include "bench.h"
#include "benchwindows.h"

#include "mdiedit.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTest>

#include <cstdio>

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
    // For 1024 characters characterCount() is 1025, so last is 1024, the position after the last
    // character, and the middle is 512.
    if (!check(state, window.placeCaret(caret == Caret::End ? last : last / 2), "no paint"))
        return;
    std::vector<double> samples;
    for (auto _ : state) {
        const auto start = Clock::now();
        // The caret is not moved back, so each key lands after the one before and the line grows
        // by a character per round.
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
        // repaint() paints before it returns, unlike update(), so the time up to the next line is
        // the paint itself.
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
        // Processor time rather than elapsed time: waiting costs nothing, so the sample is what
        // the window does unasked.
        const auto before = Probes::processCpuTime();
        QEventLoop idle;
        // The loop runs freely, so the window's timers and paints happen as usual. The wait has to
        // outlast a blink of the caret, or the check below fails.
        QTimer::singleShot(Bench::scale().idleTime(), &idle, &QEventLoop::quit);
        idle.exec();
        samples.push_back(Bench::milliseconds(Probes::processCpuTime() - before));
        // The caret blinks, so an idle window still paints.
        if (!check(state, window.paints().count() > paintsBefore, "the caret did not blink"))
            break;
    }
    Bench::reportMedian(state, samples, "ms CPU");
}

bool endShown(const QPlainTextEdit &editor)
{
    // The caret can be at the end while the view is still elsewhere, so its rectangle must also
    // lie inside the viewport.
    return editor.textCursor().atEnd() && editor.viewport()->rect().contains(editor.cursorRect());
}

// Ctrl+End in a line shown only as far as its first screen, until the window shows the end.
void jumpToEnd(benchmark::State &state, qsizetype bytes)
{
    std::vector<double> samples;
    for (auto _ : state) {
        // A new window each time: once the jump has been made, the line is no longer shown only as
        // far as its first screen.
        VeskorWindow window;
        if (!showLine(state, window, bytes))
            break;
        const auto start = Clock::now();
        QTest::keyClick(window.editor(), Qt::Key_End, Qt::ControlModifier);
        const bool painted = window.waitForPaint();
        samples.push_back(Bench::milliseconds(Clock::now() - start));
        if (!check(state, painted && endShown(*window.editor()), "the end was not shown"))
            break;
    }
    Bench::reportMedian(state, samples, "ms");
}

// A new last line after a key typed in the middle of the line, until the window shows it.
void appendAfterKey(benchmark::State &state, qsizetype bytes)
{
    VeskorWindow window;
    if (!showLine(state, window, bytes))
        return;
    std::vector<double> samples;
    for (auto _ : state) {
        const int middle = (window.editor()->document()->characterCount() - 1) / 2;
        if (!check(state, window.placeCaret(middle), "no paint"))
            break;
        QTest::keyClick(window.editor(), Qt::Key_A);
        // The key's paint has to be over before the clock starts, or the wait below could take it
        // for the new line's.
        if (!check(state, window.waitForPaint(), "no paint after the key"))
            break;
        const auto start = Clock::now();
        window.form().AppendLine(QStringLiteral("<p>Новы радок</p>"));
        const bool painted = window.waitForPaint();
        samples.push_back(Bench::milliseconds(Clock::now() - start));
        if (!check(state, painted && endShown(*window.editor()), "the new line was not shown"))
            break;
    }
    Bench::reportMedian(state, samples, "ms");
}

// A memory case's side in a fresh process: the line loaded, and then perhaps Ctrl+End.
void jumpMemory(benchmark::State &state, const char *step, const QString &path)
{
    std::vector<double> samples;
    for (auto _ : state) {
        // The program starts itself again, so that memory left from earlier cases does not count.
        const std::optional<qint64> kib = Bench::lastNumber(QCoreApplication::applicationFilePath(),
                                                            {QStringLiteral("--jump-memory-child"), QString::fromLatin1(step), path});
        if (!check(state, kib.has_value(), "the measuring process failed"))
            break;
        samples.push_back(double(*kib) / 1024);
    }
    Bench::reportMedian(state, samples, "MB");
}

}

int Bench::measureJumpMemory(const QString &step, const QString &path)
{
    VeskorWindow window;
    if (!window.show() || !window.load(path))
        return 1;
    // Any other step, such as "load", stops after the load, which gives the figure the jump is
    // compared with.
    if (step == QLatin1String("jump")) {
        QTest::keyClick(window.editor(), Qt::Key_End, Qt::ControlModifier);
        if (!window.waitForPaint() || !endShown(*window.editor()))
            return 1;
    }
    // Read while the window is still open, so its document and layout count. The number goes to
    // standard output, where jumpMemory() picks it up.
    std::printf("%lld\n", static_cast<long long>(Probes::residentKib()));
    return 0;
}

void Bench::registerLongLineCases()
{
    const qsizetype megabyte = scale().megabytes(1);
    registerCase("key-longline-1mb", 5,
                 [=](benchmark::State &state) { keyInLine<VeskorWindow>(state, megabyte, Caret::Middle); },
                 [=](benchmark::State &state) { keyInLine<BareWindow>(state, megabyte, Caret::Middle); });
    const qsizetype long16 = scale().megabytes(16);
    // The 1024 bytes are fixed, not scaled, so the small side is the same in a smoke round.
    registerCase("key-longline-16mb", 5,
                 [=](benchmark::State &state) { keyInLine<VeskorWindow>(state, long16, Caret::End); },
                 [](benchmark::State &state) { keyInLine<VeskorWindow>(state, 1024, Caret::End); });
    registerCase("jump-longline-16mb", 3, [=](benchmark::State &state) { jumpToEnd(state, long16); },
                 [](benchmark::State &state) { jumpToEnd(state, 1024); });
    // Both sides load the same line, so the ratio is what the jump adds.
    registerCase("memory-jump-longline-16mb", 1, [=](benchmark::State &state) { jumpMemory(state, "jump", minifiedFile(long16)); },
                 [=](benchmark::State &state) { jumpMemory(state, "load", minifiedFile(long16)); });
    registerCase("appendline-longline-16mb", 3, [=](benchmark::State &state) { appendAfterKey(state, long16); },
                 [](benchmark::State &state) { appendAfterKey(state, 1024); });
    registerCase("repaint-longline-5mb", 5, repaintAndPageDown<VeskorWindow>, repaintAndPageDown<BareWindow>);
    registerCase("idle-longline-5mb", 1, idleWithLine<VeskorWindow>, idleWithLine<BareWindow>);
}
