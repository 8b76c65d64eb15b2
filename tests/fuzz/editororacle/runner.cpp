/*
 * Runs cases in child processes of this same executable and cuts failing cases down. runCase saves
 * a case to a temporary file and hands its name to runChild, which turns the child's output lines
 * and way of ending into an Outcome. shrink repeats that through Shrinker, keeping a smaller
 * candidate when its outcome has the same kind and what as the first fault. The deadline and the
 * run counter are shared by all steps of one shrink.
 */
#include "runner.h"

#include <QCoreApplication>
#include <QProcess>
#include <QDir>
#include <QTemporaryFile>

#include <algorithm>
#include <functional>

Outcome runChild(const QStringList &arguments, int timeoutMs)
{
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments(arguments);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start();
    Outcome outcome;
    if (!child.waitForStarted()) {
        outcome.kind = Outcome::Kind::Broken;
        outcome.what = QStringLiteral("broken");
        outcome.message = child.errorString();
        return outcome;
    }
    if (!child.waitForFinished(timeoutMs)) {
        child.kill();
        // Wait for the killed child to end before the QProcess goes out of scope. Its output is
        // not read on this path, so steps stays 0 for a hang.
        child.waitForFinished();
        outcome.kind = Outcome::Kind::Hang;
        outcome.what = QStringLiteral("hang");
        outcome.message = QStringLiteral("no end after %1 s").arg(timeoutMs / 1000);
        return outcome;
    }
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    const QString err = QString::fromUtf8(child.readAllStandardError());
    for (const QString &line : out.split(u'\n')) {
        // The prefix with its space is six characters: "STEPS 42" sets 42. If several such lines
        // come, the last one counts.
        if (line.startsWith(QLatin1String("STEPS ")))
            outcome.steps = line.mid(6).toInt();
        if (line.startsWith(QLatin1String("DIVERGENCE "))) {
            outcome.kind = Outcome::Kind::Divergence;
            outcome.message = line.mid(11);
            // The part before the first colon names the fault. "DIVERGENCE caret: 4 not 5" gives
            // the message "caret: 4 not 5" and what "caret", so a shrunk case may differ in the
            // numbers and still count as the same fault.
            outcome.what = outcome.message.section(u':', 0, 0);
        }
    }
    // Checked after the output, so a crash replaces a divergence the child had already printed,
    // while the step count is kept.
    if (child.exitStatus() == QProcess::CrashExit) {
        outcome.kind = Outcome::Kind::Crash;
        outcome.what = QStringLiteral("crash");
        // The sanitizer's or the runtime's last words.
        const QStringList lines = err.split(u'\n', Qt::SkipEmptyParts);
        // The last matching line wins, so a closing SUMMARY: line replaces an ERROR: line before
        // it.
        QString summary;
        for (const QString &line : lines) {
            if (line.contains(QLatin1String("SUMMARY:")) || line.contains(QLatin1String("ERROR:")))
                summary = line.trimmed();
        }
        outcome.message = summary.isEmpty() ? QStringLiteral("signal") : summary;
    } else if (outcome.kind == Outcome::Kind::Pass && child.exitCode() != 0) {
        outcome.kind = Outcome::Kind::Broken;
        outcome.what = QStringLiteral("broken");
        outcome.message = QStringLiteral("exit %1: %2").arg(child.exitCode()).arg(err.right(400));
    }
    return outcome;
}

Outcome runCase(const Case &testCase, int timeoutMs)
{
    // The file is removed when this object is destroyed. That is late enough, because runChild
    // returns after the child has ended. The flush matters since the child opens the file by name
    // and would not see bytes still buffered here.
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/editororacle-XXXXXX.case"));
    if (!file.open() || file.write(testCase.format().toUtf8()) < 0 || !file.flush()) {
        Outcome outcome;
        outcome.kind = Outcome::Kind::Broken;
        outcome.what = QStringLiteral("broken");
        outcome.message = QStringLiteral("cannot write a case file");
        return outcome;
    }
    return runChild({QStringLiteral("run"), file.fileName()}, timeoutMs);
}

namespace {

class Shrinker
{
public:
    // runs is a reference to the caller's counter, which has to outlive the Shrinker.
    Shrinker(const Outcome &fault, QDeadlineTimer deadline, int &runs) : fault(fault), deadline(deadline), runs(runs) {}

    bool fails(const Case &candidate)
    {
        // Once time is up every candidate is turned down without a run, so the loops that call
        // this wind down and keep the last case that still failed.
        if (deadline.hasExpired())
            return false;
        ++runs;
        // A hang is looked for a little longer than it took to show.
        return runCase(candidate, fault.kind == Outcome::Kind::Hang ? 40000 : 30000).sameFault(fault);
    }

    // Delta debugging over a list: drop parts of it, smaller parts where no half can go.
    template<typename T, typename Test>
    bool reduce(QList<T> &items, Test test)
    {
        bool changed = false;
        int parts = 2;
        while (items.size() >= 1 && !deadline.hasExpired()) {
            // Rounded up, so a list with items never gets a chunk of 0: 10 items in 4 parts give
            // chunks of 3, 3, 3 and 1.
            const qsizetype chunk = (items.size() + parts - 1) / parts;
            bool reduced = false;
            for (qsizetype start = 0; start < items.size(); start += chunk) {
                QList<T> rest = items.mid(0, start) + items.mid(start + chunk);
                if (test(rest)) {
                    items = rest;
                    // One part less keeps the chunk size about the same: 8 items in 4 parts lose
                    // 2, and the 6 left in 3 parts are again cut by 2.
                    parts = std::max(parts - 1, 2);
                    reduced = changed = true;
                    break;
                }
            }
            if (!reduced) {
                if (chunk <= 1)
                    break;
                // The cap at the item count lets the chunk come down to 1. With 5 items, parts go
                // 2, 4, 5 and chunks 3, 2, 1; when no single item can go, the loop ends.
                parts = int(std::min<qsizetype>(items.size(), qsizetype(parts) * 2));
            }
        }
        return changed;
    }

    // Fewer lines, fewer runs, shorter runs, as long as the fault stays.
    bool reduceText(TextSpec::Text &text, const std::function<bool(const TextSpec::Text &)> &test)
    {
        bool changed = reduce(text, test);
        for (qsizetype line = 0; line < text.size(); ++line) {
            changed |= reduce(text[line], [&](const TextSpec::Line &runs) {
                // The candidate is a full text with one line replaced, because test judges whole
                // texts. Writing to it detaches the copy, so the line being reduced stays as it
                // was.
                TextSpec::Text candidate = text;
                candidate[line] = runs;
                return test(candidate);
            });
            for (qsizetype run = 0; run < text.at(line).size(); ++run) {
                // Plain letters, or plain words, where the kind of text does not matter.
                for (const TextSpec::Kind plainer : {TextSpec::Kind::Solid, TextSpec::Kind::Words}) {
                    TextSpec::Text candidate = text;
                    TextSpec::Run &each = candidate[line][run];
                    // Solid is tried first and is the plainest, so a Words run gets just that one
                    // try. Literal runs keep their kind.
                    if (each.kind == TextSpec::Kind::Literal || each.kind == TextSpec::Kind::Solid || each.kind == plainer)
                        continue;
                    each.kind = plainer;
                    if (test(candidate)) {
                        text = candidate;
                        changed = true;
                        break;
                    }
                }
                // Halve a run while the fault stays, then a quarter less, an eighth...
                for (int divisor = 2; divisor <= 64 && !deadline.hasExpired(); divisor *= 2) {
                    for (;;) {
                        TextSpec::Text candidate = text;
                        TextSpec::Run &each = candidate[line][run];
                        if (each.kind == TextSpec::Kind::Literal) {
                            if (each.literal.size() < 2)
                                break;
                            each.literal.chop(std::max<qsizetype>(1, each.literal.size() / divisor));
                        } else {
                            const int cut = each.length / divisor;
                            if (cut < 1)
                                break;
                            each.length -= cut;
                        }
                        if (!test(candidate))
                            break;
                        text = candidate;
                        changed = true;
                    }
                }
            }
        }
        return changed;
    }

private:
    Outcome fault;
    QDeadlineTimer deadline;
    int &runs;
};

}

// testCase is a copy that serves as the best case so far. It is not run again before shrinking, so
// the fault passed in must really be its own.
Case shrink(Case testCase, const Outcome &fault, QDeadlineTimer deadline, int &runs)
{
    Shrinker shrinker(fault, deadline, runs);
    const auto withOperations = [&](const QList<Operation> &operations) {
        Case candidate = testCase;
        candidate.operations = operations;
        return shrinker.fails(candidate);
    };
    // A later round can pay off because a shorter text may make more operations removable, and the
    // reverse. A round that changes nothing ends the work early.
    for (int round = 0; round < 3 && !deadline.hasExpired(); ++round) {
        bool changed = shrinker.reduce(testCase.operations, withOperations);
        // The |= evaluates its right side even when changed is already true, so no reduction is
        // skipped.
        changed |= shrinker.reduceText(testCase.text, [&](const TextSpec::Text &text) {
            Case candidate = testCase;
            candidate.text = text;
            return shrinker.fails(candidate);
        });
        for (qsizetype i = 0; i < testCase.operations.size(); ++i) {
            Operation &operation = testCase.operations[i];
            if (operation.text.isEmpty())
                continue;
            changed |= shrinker.reduceText(operation.text, [&](const TextSpec::Text &text) {
                Case candidate = testCase;
                candidate.operations[i].text = text;
                return shrinker.fails(candidate);
            });
        }
        if (!changed)
            break;
    }
    return testCase;
}
