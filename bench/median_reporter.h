#pragma once
// A console reporter that also keeps the median CPU time of every benchmark with repetitions, by its first
// argument, for the ratio line a benchmark prints last (single runs are noisy on a busy machine).
#include <benchmark/benchmark.h>

#include <functional>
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

// Runs the benchmarks given on the command line, then prints the ratio line: printLast gets the median times
// at the two arguments, when both ran.
inline int RunAndPrintRatio(int argc, char** argv, int small, int large,
                            const std::function<void(double, double)>& printLast) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& m = reporter.medians;
    if (m.contains(small) && m.contains(large) && m[small] > 0) printLast(m[small], m[large]);
    benchmark::Shutdown();
    return 0;
}

}  // namespace tavrel::bench
