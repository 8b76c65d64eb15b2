#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// Pairs each case's two sides into one line, "bench: <case> veskor=… reference=…
// ratio=… goal=<=…", then sums the run up in a table.
class PairReporter : public benchmark::BenchmarkReporter
{
public:
    // The goal of each case: the largest ratio of Veskor to the reference that passes.
    explicit PairReporter(std::vector<std::pair<std::string, double>> goals);

    bool ReportContext(const Context &context) override;
    void ReportRuns(const std::vector<Run> &runs) override;
    void Finalize() override;

    // Cases whose sides could not both be measured.
    int failures() const;

private:
    struct Side
    {
        bool measured = false;
        double value = 0;
        std::string unit;
        std::string error;
    };
    struct Pair
    {
        Side veskor;
        Side reference;
    };

    std::vector<std::pair<std::string, double>> goals;
    std::map<std::string, Pair> pairs;
};
