#pragma once
// A console reporter that also keeps the median CPU time of every benchmark with repetitions, by its first
// argument, for the ratio line a benchmark prints last (single runs are noisy on a busy machine).
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace tavrel::bench {

class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median" || run.error_occurred) continue;
            medians[std::stoi(run.run_name.args)] = run.GetAdjustedCPUTime();  // in the benchmark's unit
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<int, double> medians;
};

}  // namespace tavrel::bench
