// The benchmarks of Veskor against what Qt alone does, side by side in one run.
// Usage: veskor_bench [--smoke] [Google Benchmark options, e.g. --benchmark_filter=load]
#include "bench.h"
#include "probes.h"
#include "report.h"

#include <QApplication>

// Exits with 0 when each case that ran and is listed below was measured on both sides in every
// round, 1 when one was not, and 2 for an unknown option. A missed goal still gives 0: only
// failures() decides.
int main(int argc, char *argv[])
{
    // The documents in a window need a platform; offscreen paints into memory.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // Has to come before the child modes: a child started in a smoke round inherits the mark in
    // its environment and installs its filter here. Without the mark the call does nothing.
    Probes::quietInSmokeRound();
    const QStringList arguments = QCoreApplication::arguments();
    // peakMemory starts this same program with the flag, a side and a path, which makes four
    // arguments with the program name. The child prints its number and leaves before any benchmark
    // is registered.
    if (arguments.size() == 4 && arguments.at(1) == QLatin1String("--memory-child"))
        return Bench::measureLoadMemory(arguments.at(2), arguments.at(3));
    if (arguments.size() == 4 && arguments.at(1) == QLatin1String("--jump-memory-child"))
        return Bench::measureJumpMemory(arguments.at(2), arguments.at(3));

    // Google Benchmark does not know --smoke and would report it as unrecognized, so it is taken
    // out here. The program name stays first, where Initialize expects it.
    std::vector<char *> rest;
    Bench::Scale scale;
    for (int i = 0; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--smoke")
            scale.smoke = true;
        else
            rest.push_back(argv[i]);
    }
    // Must precede the registration, which reads the document sizes from the scale.
    Bench::setScale(scale);
    if (scale.smoke)
        Probes::markSmokeRound();
    int restCount = int(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    if (benchmark::ReportUnrecognizedArguments(restCount, rest.data()))
        return 2;

    // Registering the whole set once per round spreads the rounds of a case over the run, instead
    // of repeating it back to back.
    for (int round = 0; round < scale.rounds(); ++round) {
        Bench::registerLoadCases();
        Bench::registerEditCases();
        Bench::registerLongLineCases();
        Bench::registerProcessCases();
        Bench::registerWriteCases();
        Bench::registerBufferCases();
    }

    // A goal of 1.10 lets Veskor take a tenth more than the reference, 0.2 demands a fifth of it.
    // The names must equal the registered ones, or the case is left out of the results.
    PairReporter reporter({{"load-1mb", 1.10}, {"load-16mb", 1.10}, {"load-64mb", 1.10}, {"load-64mb-freeze", 0.2},
                           {"save-64mb", 1.20}, {"append-64mb", 1.5}, {"insert-64mb", 1.5}, {"key-64mb", 1.5},
                           {"resize-64mb", 1.10}, {"key-longline-1mb", 0.10}, {"repaint-longline-5mb", 0.05},
                           {"idle-longline-5mb", 0.05}, {"startup", 1.40}, {"memory-64mb", 1.10},
                           {"key-longline-16mb", 3}, {"load-longline-16mb", 1.5}, {"memory-longline-16mb", 1.5},
                           {"jump-longline-16mb", 20}, {"memory-jump-longline-16mb", 1.3}, {"appendline-longline-16mb", 3},
                           {"write-replace-64mb", 1.20}, {"write-inplace-64mb", 2.0},
                           {"buffer-load-64mb", PairReporter::noGoal}, {"buffer-key-64mb", PairReporter::noGoal},
                           {"buffer-jump-64mb", PairReporter::noGoal}, {"buffer-save-64mb", PairReporter::noGoal},
                           {"buffer-memory-64mb", PairReporter::noGoal}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.failures() == 0 ? 0 : 1;
}
