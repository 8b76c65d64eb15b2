// The product beside a prototype of a text buffer of our own (linebuffer.h), on
// the same 64 MB file: numbers for the next design step, with no goal. The
// product is the "veskor" side; the ratio says how many times the prototype's
// cost the platform's document takes.
#include "bench.h"
#include "benchwindows.h"
#include "linebuffer.h"

#include "mdiedit.h"
#include "pageencoding.h"

#include <QFile>
#include <QSaveFile>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

using Bench::check;
using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return Bench::milliseconds(Clock::now() - start);
}

// The editor's viewport in the document window at its design size, and its font.
BufferScreen screen()
{
    QFont font(QStringLiteral("Arial"));
    // Sized in pixels rather than points, so the line height, and with it the number of lines laid
    // out, does not follow the screen's resolution setting.
    font.setPixelSize(13);
    return BufferScreen(QSize(690, 470), font);
}

// Read, decoded and built as the product reads a file, then its first screen painted.
std::optional<LineBuffer> loadBuffer(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The constructor takes only a view of the decoded text, which lives until the end of this
    // statement; that is enough, because each block copies its part.
    LineBuffer buffer(PageEncoding::decode(file.readAll()).text);
    BufferScreen first = screen();
    if (first.paint(buffer, 0) == 0)
        return std::nullopt;
    return buffer;
}

QString bigFile()
{
    return Bench::htmlFile(Bench::scale().megabytes(64));
}

void loadWithVeskor(benchmark::State &state)
{
    std::vector<double> samples;
    for (auto _ : state) {
        VeskorWindow window;
        if (!check(state, window.show(), "the window was not shown"))
            break;
        const auto start = Clock::now();
        const bool painted = window.load(bigFile());
        samples.push_back(millisecondsSince(start));
        if (!check(state, painted, "no paint after the load"))
            break;
    }
    Bench::reportMedian(state, samples, "ms");
}

void loadWithPrototype(benchmark::State &state)
{
    std::vector<double> samples;
    for (auto _ : state) {
        const auto start = Clock::now();
        // The buffer is a temporary that dies with this statement, so the sample includes reading,
        // decoding, the first paint and the freeing of the blocks.
        const bool loaded = loadBuffer(bigFile()).has_value();
        samples.push_back(millisecondsSince(start));
        if (!check(state, loaded, "the prototype did not load"))
            break;
    }
    Bench::reportMedian(state, samples, "ms");
}

using WindowStep = std::function<bool(VeskorWindow &)>;
using BufferStep = std::function<bool(LineBuffer &, BufferScreen &)>;

// After a load outside the measured time: a step until the window shows it.
void stepWithVeskor(benchmark::State &state, const WindowStep &prepare, const WindowStep &step)
{
    VeskorWindow window;
    // The save step writes the document back to its file, so the window loads a scratch copy and
    // the page shared with the other cases stays as it was.
    if (!check(state, window.show() && window.load(Bench::scratchCopy(bigFile())), "the document was not shown"))
        return;
    std::vector<double> samples;
    for (auto _ : state) {
        // Runs in every iteration, before the clock, because the window is kept and the previous
        // step may have moved the caret or changed the text.
        if (!check(state, prepare(window), "no paint before the step"))
            break;
        const auto start = Clock::now();
        const bool done = step(window);
        samples.push_back(millisecondsSince(start));
        if (!check(state, done, "the step failed"))
            break;
    }
    Bench::reportMedian(state, samples, "ms");
}

void stepWithPrototype(benchmark::State &state, const BufferStep &step)
{
    std::optional<LineBuffer> buffer = loadBuffer(bigFile());
    if (!check(state, buffer.has_value(), "the prototype did not load"))
        return;
    BufferScreen shown = screen();
    std::vector<double> samples;
    for (auto _ : state) {
        const auto start = Clock::now();
        const bool done = step(*buffer, shown);
        samples.push_back(millisecondsSince(start));
        if (!check(state, done, "the step failed"))
            break;
    }
    Bench::reportMedian(state, samples, "ms");
}

bool nothingFirst(VeskorWindow &)
{
    return true;
}

// A screen of lines that ends with the last line.
qsizetype lastScreen(const LineBuffer &buffer)
{
    return std::max<qsizetype>(0, buffer.lineCount() - 30);
}

void registerStep(const std::string &name, int iterations, const WindowStep &prepare, const WindowStep &veskor,
                  const BufferStep &prototype)
{
    // The lambdas capture by copy, since they may run after this function has returned and its
    // parameters are gone.
    Bench::registerCase(name, iterations, [=](benchmark::State &state) { stepWithVeskor(state, prepare, veskor); },
                        [=](benchmark::State &state) { stepWithPrototype(state, prototype); });
}

}

int Bench::measurePrototypeMemory(const QString &path)
{
    if (!Probes::resetPeakResident())
        return 1;
    // Read after the reset and before the load, so that the difference printed below is what the
    // load added. It is a peak: raw bytes, decoded text and blocks are in memory together while
    // loadBuffer() builds the buffer.
    const qint64 before = Probes::residentKib();
    const std::optional<LineBuffer> buffer = loadBuffer(path);
    if (!buffer)
        return 1;
    std::printf("%lld\n", static_cast<long long>(Probes::peakResidentKib() - before));
    return 0;
}

void Bench::registerBufferCases()
{
    registerCase("buffer-load-64mb", 3, loadWithVeskor, loadWithPrototype);
    // characterCount() also counts the separator that ends the last block, so the last caret
    // position is one less: for "ab" it is 3 and the caret goes to 2.
    registerStep(
        "buffer-key-64mb", 11,
        [](VeskorWindow &window) { return window.placeCaret(window.editor()->document()->characterCount() - 1); },
        [](VeskorWindow &window) {
            QTest::keyClick(window.editor(), Qt::Key_A);
            return window.waitForPaint();
        },
        [](LineBuffer &buffer, BufferScreen &shown) {
            // The line's size as the column appends to it, and since the inserted text holds no
            // line break, the line count stays right for lastScreen().
            const qsizetype last = buffer.lineCount() - 1;
            buffer.insert(last, buffer.line(last).size(), u"a");
            return shown.paint(buffer, lastScreen(buffer)) > 0;
        });
    // The caret goes back to the top before each jump, so every sample covers the same half of the
    // document.
    registerStep(
        "buffer-jump-64mb", 11, [](VeskorWindow &window) { return window.placeCaret(0); },
        [](VeskorWindow &window) { return window.placeCaret(window.editor()->document()->characterCount() / 2); },
        [](LineBuffer &buffer, BufferScreen &shown) { return shown.paint(buffer, buffer.lineCount() / 2) > 0; });
    registerStep(
        "buffer-save-64mb", 5, nothingFirst, [](VeskorWindow &window) { return window.form().SaveFile(); },
        [](LineBuffer &buffer, BufferScreen &) {
            const QByteArray bytes = PageEncoding::encode(buffer.text(), PageEncoding::Encoding::Windows1251).bytes;
            // bigFile() is the page the other cases load, so the output goes to a name beside it.
            // QSaveFile replaces its target only on commit(), which is reached only if every byte
            // was written.
            QSaveFile file(bigFile() + QStringLiteral(".prototype.html"));
            return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
        });
    registerCase("buffer-memory-64mb", 1, [](benchmark::State &state) { peakMemory(state, "veskor", bigFile()); },
                 [](benchmark::State &state) { peakMemory(state, "prototype", bigFile()); });
}
