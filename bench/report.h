#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// Pairs each case's two sides into one line, "bench: <case> veskor=… reference=…
// ratio=… goal=<=…", then sums the run up in a table. A case run in several
// rounds shows its round of median ratio: the sides of one round run next to
// each other, so a slow spell of the machine weighs on both alike. A smoke round
// only says which cases ran: the timings of its small documents judge nothing.
class PairReporter : public benchmark::BenchmarkReporter
{
public:
    // The goal of each case: the largest ratio of Veskor to the reference that passes.
    // A case given noGoal only shows its numbers, and counts neither as met nor as missed.
    static constexpr double noGoal = -1;
    explicit PairReporter(std::vector<std::pair<std::string, double>> goals);

    bool ReportContext(const Context &context) override;
    void ReportRuns(const std::vector<Run> &runs) override;
    void Finalize() override;

    // Cases whose sides could not both be measured in every round.
    int failures() const;

private:
    struct Side
    {
        bool measured = false;
        double value = 0;
        std::string unit;
        std::string error;
    };
    struct Round
    {
        Side veskor;
        Side reference;

        bool measured() const { return veskor.measured && reference.measured; }
        double ratio() const { return veskor.value / reference.value; }
    };
    using Rounds = std::vector<Round>;

    static const Round *unmeasured(const Rounds &rounds);
    static const Round &median(const Rounds &rounds);
    static std::string error(const Round &failed);

    void reportSmoke() const;
    void reportGoals() const;

    std::vector<std::pair<std::string, double>> goals;
    std::map<std::string, Rounds> cases;
};
