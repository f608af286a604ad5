#pragma once
// A console reporter that also keeps the median CPU time of each benchmark by its first argument (the scale),
// for the ratio a benchmark prints on its last line. Medians of CPU time, since a busy machine makes single
// runs and wall-clock times noisy.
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
            medians_[std::stoi(run.run_name.args)] = run.GetAdjustedCPUTime();  // in the benchmark's unit
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Whether both scales ran, the first with a time above zero.
    bool Has(int small, int large) const {
        return medians_.contains(small) && medians_.contains(large) && medians_.at(small) > 0;
    }
    double At(int scale) const { return medians_.at(scale); }

private:
    std::map<int, double> medians_;
};

}  // namespace tavrel::bench
