/*
 * Times one search and one replace-all in a large page, through the product's find bar and through
 * plain QString calls. The pages come from the sample page: one ends in the word, the other
 * carries it at the start of marks() lines, and both are written once and reused by later runs.
 * Each sample is checked against a result known beforehand, such as the position or the number of
 * replacements, while opening the bar, hiding it and undoing stay outside the clock.
 */
#include "bench.h"
#include "benchwindows.h"
#include "samples.h"

#include "findbar.h"
#include "mdiedit.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

namespace {

using Bench::check;
using Clock = std::chrono::steady_clock;

// A word the sample pages never hold, as the bar is asked for it: without regard to case.
const QString needle = QStringLiteral("НЕСПАДЗЯВАНКА");
// 7 letters for the needle's 13, so each replacement shortens the text by 6; replaceAllWithQt()
// checks the new size by this difference.
const QString replacement = QStringLiteral("сюрпрыз");

// A smoke round takes 100000 / 64, rounded down. The page needs at least this many lines, or the
// step in pageWithMarks() would be 0 and all the words would land on the first line.
int marks()
{
    return Bench::scale().smoke ? 1562 : 100000;
}

// A sample page with the word once, at its end.
QString pageEndingInWord()
{
    const QString path = Bench::htmlFile(Bench::scale().megabytes(64)) + QStringLiteral(".word.html");
    // Stored in lower case while the search asks in capitals, so a match needs case folding. A
    // page already there is used as it is, so a change to the needle takes effect only once the
    // old file is gone.
    if (!QFileInfo::exists(path) && !Samples::writeDocument(path, Samples::htmlPage(Bench::scale().megabytes(64)) + u'\n' + needle.toLower()))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// A sample page with the word at the start of evenly spaced lines, marks() times.
QString pageWithMarks()
{
    const QString path = Bench::htmlFile(Bench::scale().megabytes(64)) + QStringLiteral(".marks.html");
    if (QFileInfo::exists(path))
        return path;
    QStringList lines = Samples::htmlPage(Bench::scale().megabytes(64)).split(u'\n');
    const qsizetype step = lines.size() / marks();
    for (int i = 0; i < marks(); ++i)
        lines[i * step].prepend(needle + u' ');
    if (!Samples::writeDocument(path, lines.join(u'\n')))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

FindBar &openBar(VeskorWindow &window, const QString &replaceWith)
{
    auto &bar = *window.form().findChild<FindBar *>(QStringLiteral("Find"));
    bar.open();
    bar.findChild<QLineEdit *>(QStringLiteral("FindField"))->setText(needle);
    bar.findChild<QLineEdit *>(QStringLiteral("ReplaceField"))->setText(replaceWith);
    return bar;
}

// From the caret at the start, as the user opens the bar: the search reads the text afresh each time.
void findWithVeskor(benchmark::State &state)
{
    VeskorWindow window;
    if (!check(state, window.show() && window.load(pageEndingInWord()), "the document was not shown"))
        return;
    std::vector<double> samples;
    for (auto _ : state) {
        // The round before left the caret at the match, so it goes back to the start first.
        if (!check(state, window.placeCaret(0), "no paint"))
            break;
        FindBar &bar = openBar(window, QString());
        const auto start = Clock::now();
        bar.findNext();
        const bool painted = window.waitForPaint();
        samples.push_back(Bench::milliseconds(Clock::now() - start));
        bar.hide();
        if (!check(state, painted && bar.status() == QStringLiteral("1 з 1"), "the word was not found"))
            break;
    }
    Bench::reportMedian(state, samples, "ms");
}

void findWithQt(benchmark::State &state)
{
    const QString text = readDocument(pageEndingInWord());
    std::vector<double> samples;
    for (auto _ : state) {
        const auto start = Clock::now();
        const qsizetype at = text.indexOf(needle, 0, Qt::CaseInsensitive);
        samples.push_back(Bench::milliseconds(Clock::now() - start));
        // The word ends the text, so a text of 1000 characters must give 1000 - 13 = 987.
        if (!check(state, at == text.size() - needle.size(), "the word was not found"))
            break;
    }
    Bench::reportMedian(state, samples, "ms");
}

void replaceAllWithVeskor(benchmark::State &state)
{
    VeskorWindow window;
    if (!check(state, window.show() && window.load(pageWithMarks()), "the document was not shown"))
        return;
    const QString replaced = QStringLiteral("Заменена: %1").arg(marks());
    std::vector<double> samples;
    for (auto _ : state) {
        FindBar &bar = openBar(window, replacement);
        const auto start = Clock::now();
        bar.replaceAll();
        const bool painted = window.waitForPaint();
        samples.push_back(Bench::milliseconds(Clock::now() - start));
        const bool all = bar.status() == replaced;
        bar.hide();
        window.editor()->undo();
        // One undo() must bring the document back to unmodified, which shows that the whole
        // replacement is one step; it also restores the words for the next round.
        if (!check(state, painted && all && !window.editor()->document()->isModified(), "not replaced as one step"))
            break;
    }
    Bench::reportMedian(state, samples, "ms");
}

// The least a replace-all can do: the replaced text built, and given to the editor.
void replaceAllWithQt(benchmark::State &state)
{
    BareWindow window;
    const QString text = readDocument(pageWithMarks());
    if (!check(state, window.show(), "the editor was not shown"))
        return;
    std::vector<double> samples;
    for (auto _ : state) {
        const auto start = Clock::now();
        // The copy keeps text whole for the next round; it is shared until replace() changes it,
        // so the cost of building the new text falls in the sample.
        const QString replaced = QString(text).replace(needle, replacement, Qt::CaseInsensitive);
        const bool shown = window.showText(replaced);
        samples.push_back(Bench::milliseconds(Clock::now() - start));
        if (!check(state, shown && replaced.size() == text.size() + (replacement.size() - needle.size()) * marks(),
                   "not replaced"))
            break;
    }
    Bench::reportMedian(state, samples, "ms");
}

}

void Bench::registerFindCases()
{
    registerCase("find-64mb", 7, findWithVeskor, findWithQt);
    registerCase("replaceall-64mb", 5, replaceAllWithVeskor, replaceAllWithQt);
}
