/*
 * Gathers the runs into cases and rounds while the benchmarks go on, and prints the verdict once
 * they are over. Google Benchmark calls ReportContext first, ReportRuns as results come in and
 * Finalize at the end; failures() reads the same collected cases afterwards. The order of runs
 * carries meaning: a Veskor run opens a round and the reference run after it completes that round.
 * Progress goes to stderr and results to stdout, so the two can be separated.
 */
#include "report.h"

#include "bench.h"

#include <algorithm>
#include <cstdio>

namespace {

std::string formatted(const char *format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string shown(double value, const std::string &unit)
{
    // Small values keep three significant digits and larger ones a single decimal: 0.01234 becomes
    // 0.0123, and 123.456 becomes 123.5.
    return formatted(value < 10 ? "%.3g" : "%.1f", value) + unit;
}

}

PairReporter::PairReporter(std::vector<std::pair<std::string, double>> goals)
    : goals(std::move(goals))
{
}

bool PairReporter::ReportContext(const Context &context)
{
    std::fprintf(stderr, "bench: %d cores at %.0f MHz\n", context.cpu_info.num_cpus, context.cpu_info.cycles_per_second / 1e6);
    if (Bench::scale().smoke)
        std::fprintf(stderr, "bench: smoke round: small documents, one round; it proves that every case runs, "
                             "and its timings judge nothing\n");
    // False would make Google Benchmark skip the run.
    return true;
}

void PairReporter::ReportRuns(const std::vector<Run> &runs)
{
    for (const Run &run : runs) {
        const std::string name = run.run_name.function_name;
        // "load-1mb/veskor" splits at its last slash into the case "load-1mb" and the side
        // "veskor".
        const size_t slash = name.rfind('/');
        Rounds &rounds = cases[name.substr(0, slash)];
        // Each round runs Veskor's side first.
        const bool veskor = name.substr(slash + 1) == "veskor";
        // A reference run joins the latest round. When a filter has left out Veskor's side there
        // is none yet, so one is opened, and it stays unmeasured for want of the other side.
        if (veskor || rounds.empty())
            rounds.emplace_back();
        Side &side = veskor ? rounds.back().veskor : rounds.back().reference;
        side.error = run.error_occurred ? run.error_message : std::string();
        const auto value = run.counters.find("value");
        // A run counts only if it ended without an error and carries the counter "value".
        // Otherwise the number stays 0 and must not enter a ratio.
        side.measured = !run.error_occurred && value != run.counters.end();
        if (side.measured) {
            side.value = value->second.value;
            side.unit = run.report_label;
        }
        std::fprintf(stderr, "bench: measured %s%s%s\n", name.c_str(), side.error.empty() ? "" : ": ", side.error.c_str());
    }
}

// One incomplete round is enough to fail the whole case. The pointer leads into the given rounds,
// so it holds only as long as they are unchanged.
const PairReporter::Round *PairReporter::unmeasured(const Rounds &rounds)
{
    const auto found = std::find_if(rounds.begin(), rounds.end(), [](const Round &round) { return !round.measured(); });
    return found == rounds.end() ? nullptr : &*found;
}

// Needs at least one round, and all of them measured, which callers make sure of through
// unmeasured().
const PairReporter::Round &PairReporter::median(const Rounds &rounds)
{
    std::vector<const Round *> sorted;
    for (const Round &round : rounds)
        sorted.push_back(&round);
    std::sort(sorted.begin(), sorted.end(), [](const Round *a, const Round *b) { return a->ratio() < b->ratio(); });
    // A real round is picked, never an average, so the two values shown belong to the ratio beside
    // them. Three rounds give the second; four also give the second, the lower of the middle two.
    return *sorted[(sorted.size() - 1) / 2];
}

std::string PairReporter::error(const Round &failed)
{
    // Veskor's error goes first when both sides failed. The text is empty if the side simply never
    // ran.
    return failed.veskor.measured ? failed.reference.error : failed.veskor.error;
}

void PairReporter::Finalize()
{
    if (Bench::scale().smoke)
        reportSmoke();
    else
        reportGoals();
    std::fflush(stdout);
}

void PairReporter::reportSmoke() const
{
    int ran = 0;
    // Goes through all cases that ran, in the alphabetical order of the map, whether or not they
    // have a goal.
    for (const auto &[name, rounds] : cases) {
        if (const Round *failed = unmeasured(rounds))
            std::printf("bench: %s failed: %s\n", name.c_str(), error(*failed).c_str());
        else
            ++ran;
    }
    std::printf("bench: smoke round: %d of %zu cases ran\n", ran, cases.size());
}

void PairReporter::reportGoals() const
{
    std::string table = "\ncase                   veskor         reference      ratio   goal    result\n";
    int met = 0;
    int measured = 0;
    // The list of goals sets the order of the table. A case that did not run, for instance because
    // of a filter, is passed over without counting.
    for (const auto &[name, goal] : goals) {
        const auto found = cases.find(name);
        if (found == cases.end())
            continue;
        const Rounds &rounds = found->second;
        char row[256];
        if (const Round *failed = unmeasured(rounds)) {
            const std::string reason = error(*failed);
            std::printf("bench: %s failed: %s\n", name.c_str(), reason.c_str());
            std::snprintf(row, sizeof row, "%-22s %-14s %-14s %-7s %-7s failed: %s\n", name.c_str(), "-", "-", "-",
                          goal != noGoal ? formatted("<=%.2f", goal).c_str() : "none", reason.c_str());
            table += row;
            continue;
        }
        const Round &shownRound = median(rounds);
        const double ratio = shownRound.ratio();
        const bool judged = goal != noGoal;
        // Equality passes: 110 ms against 100 ms meets a goal of 1.10. For noGoal this comparison
        // means nothing, so each use of it checks judged first.
        const bool passed = ratio <= goal;
        measured += judged;
        met += judged && passed;
        const std::string veskor = shown(shownRound.veskor.value, shownRound.veskor.unit);
        const std::string reference = shown(shownRound.reference.value, shownRound.reference.unit);
        const std::string goalText = judged ? formatted("<=%.2f", goal) : "none";
        std::printf("bench: %s veskor=%s reference=%s ratio=%.3f goal=%s\n", name.c_str(), veskor.c_str(),
                    reference.c_str(), ratio, goalText.c_str());
        // Printed in the order the rounds ran, since median() sorts only pointers; a drift of the
        // machine during the run shows here.
        if (rounds.size() > 1) {
            std::string ratios;
            for (const Round &round : rounds)
                ratios += formatted(" %.3f", round.ratio());
            std::printf("bench: %s ratios of the %zu rounds:%s\n", name.c_str(), rounds.size(), ratios.c_str());
        }
        // The column widths match the heading and the row for failed cases; change all three
        // together.
        std::snprintf(row, sizeof row, "%-22s %-14s %-14s %-7.3f %-7s %s\n", name.c_str(), veskor.c_str(),
                      reference.c_str(), ratio, goalText.c_str(), !judged ? "-" : passed ? "met" : "missed");
        table += row;
    }
    std::printf("%s\ngoals met: %d of %d measured cases\n", table.c_str(), met, measured);
}

// Looks only at cases in the list of goals. Slow results are not failures, and neither is a case
// that never ran.
int PairReporter::failures() const
{
    int failed = 0;
    for (const auto &[name, goal] : goals) {
        const auto found = cases.find(name);
        failed += found != cases.end() && unmeasured(found->second);
    }
    return failed;
}
