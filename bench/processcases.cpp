/*
 * Takes the measurements that need a fresh process: the time to start up and the memory that
 * loading a document takes. Each sample runs a program to its end and reads one number from the
 * last line of its output, which the parent converts to ms or MB. For memory that program is the
 * benchmark itself, whose main passes the side and the path on to measureLoadMemory.
 */
#include "bench.h"
#include "benchwindows.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>
#include <optional>

using Bench::check;

std::optional<qint64> Bench::lastNumber(const QString &program, const QStringList &arguments)
{
    QProcess process;
    // The child's messages go straight to this process's stderr, apart from the output that is
    // parsed.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    if (!process.waitForFinished(5 * 60 * 1000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    bool ok = false;
    // Trimming removes the final line break, which would otherwise leave an empty last line:
    // "note\n8120\n" gives 8120. Empty output fails the conversion and gives nullopt.
    const qint64 number = process.readAllStandardOutput().trimmed().split('\n').constLast().toLongLong(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

namespace {

void startUp(benchmark::State &state, const QString &program)
{
    std::vector<double> samples;
    for (auto _ : state) {
        // The child prints a point in time on the same monotonic clock, not a duration. The
        // difference therefore includes creating the process, but not the time it takes to exit
        // after reporting.
        const qint64 start = Probes::monotonicNanoseconds();
        const std::optional<qint64> painted = Bench::lastNumber(program, {});
        if (!check(state, painted.has_value(), "the program did not report its first paint"))
            break;
        samples.push_back(Bench::milliseconds(std::chrono::nanoseconds(*painted - start)));
    }
    Bench::reportMedian(state, samples, "ms");
}

}

void Bench::peakMemory(benchmark::State &state, const char *side, const QString &path)
{
    std::vector<double> samples;
    for (auto _ : state) {
        const std::optional<qint64> kib = lastNumber(QCoreApplication::applicationFilePath(),
                                                     {QStringLiteral("--memory-child"), QString::fromLatin1(side), path});
        if (!check(state, kib.has_value(), "the measuring process failed"))
            break;
        // From KiB: 20480 becomes 20.
        samples.push_back(double(*kib) / 1024);
    }
    Bench::reportMedian(state, samples, "MB");
}

int Bench::measureLoadMemory(const QString &side, const QString &path)
{
    if (side == QLatin1String("prototype"))
        return measurePrototypeMemory(path);
    // Any side other than "prototype" and "veskor", so also "reference", gets the bare window.
    std::unique_ptr<BenchWindow> window;
    if (side == QLatin1String("veskor"))
        window = std::make_unique<VeskorWindow>();
    else
        window = std::make_unique<BareWindow>();
    // Showing the window and resetting the peak come before the load, so that memory used during
    // start-up is not charged to the document.
    if (!window->show() || !Probes::resetPeakResident())
        return 1;
    const qint64 before = Probes::residentKib();
    if (!window->load(path))
        return 1;
    // The peak is used so that buffers freed during the load count as well: 60000 KiB before and a
    // peak of 210000 print 150000. lastNumber reads the last line, so nothing may be printed after
    // it.
    std::printf("%lld\n", static_cast<long long>(Probes::peakResidentKib() - before));
    return 0;
}

void Bench::registerProcessCases()
{
    registerCase("startup", 9, [](benchmark::State &state) { startUp(state, QStringLiteral(VESKOR_STARTUP_PROBE)); },
                 [](benchmark::State &state) { startUp(state, QStringLiteral(BARE_STARTUP_PROBE)); });
    // Captured by value below, because the cases run after this function has returned.
    const qsizetype big = scale().megabytes(64);
    registerCase("memory-64mb", 1, [big](benchmark::State &state) { peakMemory(state, "veskor", htmlFile(big)); },
                 [big](benchmark::State &state) { peakMemory(state, "reference", htmlFile(big)); });
    // A minified page against a page of the same size in ordinary lines, both in Veskor.
    const qsizetype bytes = scale().megabytes(16);
    registerCase("memory-longline-16mb", 1, [bytes](benchmark::State &state) { peakMemory(state, "veskor", minifiedFile(bytes)); },
                 [bytes](benchmark::State &state) { peakMemory(state, "veskor", htmlFile(bytes)); });
}
