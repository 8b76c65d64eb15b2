#include "report.h"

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
    return true;
}

void PairReporter::ReportRuns(const std::vector<Run> &runs)
{
    for (const Run &run : runs) {
        const std::string name = run.run_name.function_name;
        const size_t slash = name.rfind('/');
        Pair &pair = pairs[name.substr(0, slash)];
        Side &side = name.substr(slash + 1) == "veskor" ? pair.veskor : pair.reference;
        side.error = run.error_occurred ? run.error_message : std::string();
        const auto value = run.counters.find("value");
        side.measured = !run.error_occurred && value != run.counters.end();
        if (side.measured) {
            side.value = value->second.value;
            side.unit = run.report_label;
        }
        std::fprintf(stderr, "bench: measured %s%s%s\n", name.c_str(), side.error.empty() ? "" : ": ", side.error.c_str());
    }
}

void PairReporter::Finalize()
{
    std::string table = "\ncase                   veskor         reference      ratio   goal    result\n";
    int met = 0;
    int measured = 0;
    for (const auto &[name, goal] : goals) {
        const auto found = pairs.find(name);
        if (found == pairs.end())
            continue;
        const Pair &pair = found->second;
        char row[256];
        if (!pair.veskor.measured || !pair.reference.measured) {
            const std::string &error = pair.veskor.measured ? pair.reference.error : pair.veskor.error;
            std::printf("bench: %s failed: %s\n", name.c_str(), error.c_str());
            std::snprintf(row, sizeof row, "%-22s %-14s %-14s %-7s <=%-5.2f failed: %s\n", name.c_str(), "-", "-", "-", goal,
                          error.c_str());
            table += row;
            continue;
        }
        const double ratio = pair.veskor.value / pair.reference.value;
        const bool passed = ratio <= goal;
        ++measured;
        met += passed;
        const std::string veskor = shown(pair.veskor.value, pair.veskor.unit);
        const std::string reference = shown(pair.reference.value, pair.reference.unit);
        std::printf("bench: %s veskor=%s reference=%s ratio=%.3f goal=<=%.2f\n", name.c_str(), veskor.c_str(),
                    reference.c_str(), ratio, goal);
        std::snprintf(row, sizeof row, "%-22s %-14s %-14s %-7.3f <=%-5.2f %s\n", name.c_str(), veskor.c_str(),
                      reference.c_str(), ratio, goal, passed ? "met" : "missed");
        table += row;
    }
    std::printf("%s\ngoals met: %d of %d measured cases\n", table.c_str(), met, measured);
    std::fflush(stdout);
}

int PairReporter::failures() const
{
    int failed = 0;
    for (const auto &[name, goal] : goals) {
        const auto found = pairs.find(name);
        failed += found != pairs.end() && !(found->second.veskor.measured && found->second.reference.measured);
    }
    return failed;
}
