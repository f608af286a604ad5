#pragma once
// What every benchmark here shares: the repetitions of all benchmarks of a binary run interleaved in one run,
// each judged on the median of its wall times, and a last line with the result, its ratio and its goal.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace tavrel::bench {

// Registers a benchmark whose every repetition is one iteration it times itself (a page's time to its paint),
// reported in milliseconds as the aggregates of its repetitions.
inline void RegisterTimedByHand(const char* name, void (*fn)(benchmark::State&), std::vector<std::int64_t> args,
                                int repetitions) {
    benchmark::RegisterBenchmark(name, fn)
        ->Args(args)
        ->Iterations(1)
        ->Repetitions(repetitions)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
}

// Median wall time per benchmark (by its run name without the repetition suffix), in the benchmark's unit.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" && !run.error_occurred) {
                medians[run.run_name.str()] = run.GetAdjustedRealTime();
                cpuMedians[run.run_name.str()] = run.GetAdjustedCPUTime();
            }
        ConsoleReporter::ReportRuns(runs);
    }
    // The median of the benchmark, 0 when it did not run.
    double Median(const std::string& runName) const {
        auto it = medians.find(runName);
        return it == medians.end() ? 0 : it->second;
    }

    // The median CPU time of the benchmark's thread, 0 when it did not run.
    double CpuMedian(const std::string& runName) const {
        auto it = cpuMedians.find(runName);
        return it == cpuMedians.end() ? 0 : it->second;
    }

    std::map<std::string, double> medians;
    std::map<std::string, double> cpuMedians;
};

// The middle value of timings taken by hand (the upper one of an even count).
inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Runs the work with a token that is stopped after the delay. The milliseconds from the stop to the work's
// return when the work ended with a cancellation; none when it ended otherwise.
template <class Cancelled, class Work>
std::optional<double> StopToReturn(std::chrono::milliseconds delay, Work work) {
    using Clock = std::chrono::steady_clock;
    std::stop_source stop;
    Clock::time_point stoppedAt;
    std::thread stopper([&] {
        std::this_thread::sleep_for(delay);
        stoppedAt = Clock::now();
        stop.request_stop();
    });
    bool cancelled = false;
    try {
        work(stop.get_token());
    } catch (const Cancelled&) {
        cancelled = true;
    }
    const Clock::time_point returned = Clock::now();
    stopper.join();
    if (!cancelled) return std::nullopt;
    return std::chrono::duration<double, std::milli>(returned - stoppedAt).count();
}

// Runs the benchmarks with their repetitions interleaved, then prints the summary as the last line.
inline int RunInterleaved(int argc, char** argv, const std::function<void(const MedianReporter&)>& summary) {
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::fflush(stdout);
    summary(reporter);
    benchmark::Shutdown();
    return 0;
}

// A line of /proc/self/status in kilobytes ("VmHWM:", "VmRSS:"); -1 when it has none.
inline long StatusKiB(const std::string& key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(key)) return std::atol(line.c_str() + key.size());
    return -1;
}

}  // namespace tavrel::bench
