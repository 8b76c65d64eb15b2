/*
 * Times saving, editing and resizing with a large document open and registers each case as a pair
 * of sides. Saving and resizing set the product's window against a bare editor, while the edit
 * cases run the product twice, on the big document and on one of 1024 bytes, so their ratio tells
 * how the cost grows with size. Each function loads its document once, before the clock, and adds
 * one sample per iteration; the window stays open, so an iteration works on what the one before
 * left. Edits and resizes count as done when the window has painted.
 */
#include "bench.h"
#include "benchwindows.h"

#include "mdiedit.h"
#include "textfile.h"

#include <QSaveFile>
#include <QStringEncoder>
#include <QTest>

namespace {

using Bench::check;
using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return Bench::milliseconds(Clock::now() - start);
}

void saveWithVeskor(benchmark::State &state)
{
    VeskorWindow window;
    if (!check(state, window.show() && window.load(Bench::scratchCopy(Bench::htmlFile(Bench::scale().megabytes(64)))),
               "the document was not shown"))
        return;
    std::vector<double> samples;
    for (auto _ : state) {
        const auto start = Clock::now();
        const bool saved = window.form().SaveFile();
        samples.push_back(millisecondsSince(start));
        if (!check(state, saved, "SaveFile failed"))
            break;
    }
    Bench::reportMedian(state, samples, "ms");
}

// The least a save can do: take the text, turn it into bytes with the fastest
// encoder at hand, write the bytes atomically.
void saveWithQt(benchmark::State &state)
{
    BareWindow window;
    const QString path = Bench::scratchCopy(Bench::htmlFile(Bench::scale().megabytes(64)));
    if (!check(state, window.show() && window.load(path), "the document was not shown"))
        return;
    std::vector<double> samples;
    for (auto _ : state) {
        auto start = Clock::now();
        const QString text = window.editor()->document()->toRawText();
        const double taking = millisecondsSince(start);

        start = Clock::now();
        const QByteArray bytes = PageEncoding::encode(text, PageEncoding::Encoding::Windows1251).bytes;
        // Two encoders do the same work one after the other and only the faster counts: with 90 ms
        // here and 60 ms for Qt's, encoding ends as 60. The bytes written below are the first
        // one's in either case.
        double encoding = millisecondsSince(start);
        start = Clock::now();
        QStringEncoder toCodePage("windows-1251");
        // The encoder's call returns a proxy that encodes only when converted, so the type
        // QByteArray, not auto, is what puts the work inside the measured time.
        const QByteArray qtBytes = toCodePage(text);
        encoding = std::min(encoding, millisecondsSince(start));

        start = Clock::now();
        QSaveFile file(path);
        const bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
        samples.push_back(taking + encoding + millisecondsSince(start));
        // An encoder made from a name that the Qt build does not know is invalid, and its idle run
        // could win the minimum above, so its validity is checked too.
        if (!check(state, written && toCodePage.isValid() && !qtBytes.isEmpty(), "the reference save failed"))
            break;
    }
    Bench::reportMedian(state, samples, "ms");
}

using Edit = std::function<void(VeskorWindow &)>;

// An edit in the middle of a document, until the window shows it.
void editUntilPainted(benchmark::State &state, qsizetype bytes, const Edit &edit)
{
    VeskorWindow window;
    if (!check(state, window.show() && window.load(Bench::htmlFile(bytes)), "the document was not shown"))
        return;
    std::vector<double> samples;
    for (auto _ : state) {
        // The middle is worked out anew because each edit lengthens the document, and the caret's
        // own paint is waited for here so that it is not taken for the edit's.
        if (!check(state, window.placeCaret(window.editor()->document()->characterCount() / 2), "no paint"))
            break;
        const auto start = Clock::now();
        edit(window);
        const bool painted = window.waitForPaint();
        samples.push_back(millisecondsSince(start));
        if (!check(state, painted, "no paint after the edit"))
            break;
    }
    Bench::reportMedian(state, samples, "ms");
}

void registerEditCase(const std::string &name, const Edit &edit)
{
    const qsizetype big = Bench::scale().megabytes(64);
    Bench::registerCase(name, 21, [=](benchmark::State &state) { editUntilPainted(state, big, edit); },
                        [=](benchmark::State &state) { editUntilPainted(state, 1024, edit); });
}

void resizeUntilPainted(benchmark::State &state, BenchWindow &window)
{
    if (!check(state, window.show() && window.load(Bench::htmlFile(Bench::scale().megabytes(64))), "the document was not shown"))
        return;
    std::vector<double> samples;
    for (auto _ : state) {
        const QSize size = window.window()->size();
        const auto start = Clock::now();
        // The width swings by 20 pixels, so every round changes the wrap width and the window does
        // not drift: samples.size() is 0, then 1, so 700 goes to 680 and back to 700.
        window.window()->resize(size.width() + (samples.size() % 2 ? 20 : -20), size.height());
        const bool painted = window.waitForPaint();
        samples.push_back(millisecondsSince(start));
        if (!check(state, painted, "no paint after the resize"))
            break;
    }
    Bench::reportMedian(state, samples, "ms");
}

}

void Bench::registerEditCases()
{
    registerCase("save-64mb", 5, saveWithVeskor, saveWithQt);
    registerEditCase("append-64mb", [](VeskorWindow &window) { window.form().AppendLine(QStringLiteral("<p>Новы радок</p>")); });
    registerEditCase("insert-64mb", [](VeskorWindow &window) {
        window.form().insertAsPaste(QStringLiteral("<a href=\"https://example.by/naviny.html\" title=\"Навіны\" "
                                               "target=\"_blank\" class=\"spasylka\">Апошнія навіны</a>"));
    });
    registerEditCase("key-64mb", [](VeskorWindow &window) { QTest::keyClick(window.editor(), Qt::Key_A); });
    registerCase("resize-64mb", 10, [](benchmark::State &state) { VeskorWindow window; resizeUntilPainted(state, window); },
                 [](benchmark::State &state) { BareWindow window; resizeUntilPainted(state, window); });
}
