/*
 * Times loading a page in three ways: until the window has painted after the load, until its first
 * screen shows, and by the longest gap between turns of the event loop, which is how long the
 * window stands frozen. Each iteration opens a new window. The product's result is also checked by
 * loadedAsPromised(), outside the clock, because a fast load that leaves a wrong text, caret or
 * undo state would be worth nothing. The bare editor is the other side of every pair but the
 * long-line one.
 */
#include "bench.h"
#include "benchwindows.h"

#include "mdiedit.h"
#include "sourceeditor.h"

#include <QFileInfo>
#include <QProgressBar>
#include <QTextBlock>

#include <optional>

namespace {

using Bench::check;

// What LoadFile promises, checked outside the measured time.
bool loadedAsPromised(const VeskorWindow &window, const QString &path)
{
    const QPlainTextEdit *editor = window.editor();
    // The editor's own text: a long line is held in pieces, with breaks that are not text.
    const QString text = window.form().editor()->rawText().replace(QChar::ParagraphSeparator, u'\n');
    return window.form().FilePath == path && window.form().caption() == QFileInfo(path).fileName()
        && text == readDocument(path) && editor->textCursor().position() == 0
        && !editor->textCursor().hasSelection() && !editor->document()->isModified()
        && !editor->document()->isUndoAvailable();
}

template<class Window>
void loadUntilPainted(benchmark::State &state, const QString &path)
{
    std::vector<double> samples;
    for (auto _ : state) {
        Window window;
        if (!check(state, window.show(), "the window was not shown"))
            break;
        QElapsedTimer clock;
        clock.start();
        const bool painted = window.load(path);
        samples.push_back(Bench::milliseconds(std::chrono::nanoseconds(clock.nsecsElapsed())));
        if (!check(state, painted, "no paint after the load"))
            break;
        // loadedAsPromised() takes the product's window, so a plain if would not compile when
        // Window is BareWindow.
        if constexpr (std::is_same_v<Window, VeskorWindow>) {
            // The sample is already in the list, so size 1 means the first iteration; only then is
            // the whole text compared, which keeps the later rounds short.
            if (!check(state, samples.size() > 1 || loadedAsPromised(window, path), "LoadFile's result differs"))
                break;
        }
    }
    Bench::reportMedian(state, samples, "ms");
}

void longestGapOfVeskor(benchmark::State &state)
{
    const QString path = Bench::htmlFile(Bench::scale().megabytes(64));
    std::vector<double> samples;
    for (auto _ : state) {
        VeskorWindow window;
        if (!check(state, window.show(), "the window was not shown"))
            break;
        bool progressShown = false;
        Probes::LoopGapMeter meter;
        meter.onTurn([&] {
            // Looked up on every turn because the bar need not exist for the whole load, and
            // remembered once seen, since it may be gone by the end.
            const QList<QProgressBar *> bars = window.form().findChildren<QProgressBar *>();
            progressShown = progressShown || std::any_of(bars.begin(), bars.end(), [](QProgressBar *bar) { return bar->isVisible(); });
        });
        meter.start();
        const bool painted = window.load(path);
        samples.push_back(Bench::milliseconds(meter.stop()));
        // A smoke round's file loads too fast for any progress to show.
        const bool progressDue = !Bench::scale().smoke;
        if (!check(state, painted, "no paint after the load")
            || !check(state, progressShown || !progressDue, "no progress was shown")
            || !check(state, loadedAsPromised(window, path), "LoadFile's result differs"))
            break;
    }
    Bench::reportMedian(state, samples, "ms");
}

// From Open to the first paint that shows the top of the file, while the rest still loads.
void firstScreenOfVeskor(benchmark::State &state)
{
    const QString path = Bench::htmlFile(Bench::scale().megabytes(64));
    const QString firstLine = readDocument(path).section(u'\n', 0, 0);
    std::vector<double> samples;
    for (auto _ : state) {
        VeskorWindow window;
        if (!check(state, window.show(), "the window was not shown"))
            break;
        // The window may have painted while still empty, so only a paint beyond this count can
        // show the file.
        const int paintsBefore = window.paints().count();
        std::optional<double> shownAfter;
        QElapsedTimer clock;
        Probes::LoopGapMeter meter;
        meter.onTurn([&] {
            // Both are needed: the first block can hold the line before it is painted, and a paint
            // can come while the document is still empty. The first hit is kept, and later turns
            // do not overwrite it.
            if (!shownAfter && window.paints().count() > paintsBefore
                && window.editor()->document()->firstBlock().text() == firstLine)
                shownAfter = Bench::milliseconds(std::chrono::nanoseconds(clock.nsecsElapsed()));
        });
        // Started before the meter, because the callback reads this clock on the loop's turns.
        clock.start();
        meter.start();
        const bool painted = window.load(path);
        meter.stop();
        if (!check(state, painted, "no paint after the load")
            || !check(state, shownAfter.has_value(), "the first screen never showed")
            || !check(state, loadedAsPromised(window, path), "LoadFile's result differs"))
            break;
        // Added only after the checks, as shownAfter has no value if the screen never showed.
        samples.push_back(*shownAfter);
    }
    Bench::reportMedian(state, samples, "ms");
}

// The bare editor shows the big file's text; each sample is what measure tells of the showing.
template<class Measure>
void bareShowsBigText(benchmark::State &state, Measure measure)
{
    const QString text = readDocument(Bench::htmlFile(Bench::scale().megabytes(64)));
    std::vector<double> samples;
    for (auto _ : state) {
        BareWindow window;
        if (!check(state, window.show(), "the window was not shown"))
            break;
        bool painted = false;
        // measure receives the showing as a call and has to make it, or painted stays false and
        // the round fails.
        samples.push_back(measure([&] { painted = window.showText(text); }));
        if (!check(state, painted, "no paint after the text"))
            break;
    }
    Bench::reportMedian(state, samples, "ms");
}

void firstScreenOfBare(benchmark::State &state)
{
    // The bare editor is given its whole text at once, so its first screen is timed as the whole
    // showing.
    bareShowsBigText(state, [](const auto &show) {
        QElapsedTimer clock;
        clock.start();
        show();
        return Bench::milliseconds(std::chrono::nanoseconds(clock.nsecsElapsed()));
    });
}

void longestGapOfBare(benchmark::State &state)
{
    bareShowsBigText(state, [](const auto &show) {
        Probes::LoopGapMeter meter;
        meter.start();
        show();
        return Bench::milliseconds(meter.stop());
    });
}

}

void Bench::registerLoadCases()
{
    for (const auto &[name, megabytes, iterations] : {std::tuple{"load-1mb", 1, 15}, {"load-16mb", 16, 5}, {"load-64mb", 64, 3}}) {
        const qsizetype bytes = scale().megabytes(megabytes);
        // The path is an argument, so htmlFile() runs before the loop and any time it takes is
        // outside the samples.
        registerCase(name, iterations, [bytes](benchmark::State &state) { loadUntilPainted<VeskorWindow>(state, htmlFile(bytes)); },
                     [bytes](benchmark::State &state) { loadUntilPainted<BareWindow>(state, htmlFile(bytes)); });
    }
    // A minified page against a page of the same size in ordinary lines.
    const qsizetype bytes = scale().megabytes(16);
    // Both sides are the product's window, so the ratio is the price of the long line alone.
    registerCase("load-longline-16mb", 3,
                 [bytes](benchmark::State &state) { loadUntilPainted<VeskorWindow>(state, minifiedFile(bytes)); },
                 [bytes](benchmark::State &state) { loadUntilPainted<VeskorWindow>(state, htmlFile(bytes)); });
    registerCase("load-64mb-freeze", 2, longestGapOfVeskor, longestGapOfBare);
    registerCase("firstscreen-64mb", 3, firstScreenOfVeskor, firstScreenOfBare);
}
