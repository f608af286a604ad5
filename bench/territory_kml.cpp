// Reading and writing KML of many territories: the time should grow with the count, no faster.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/territories/territory_interchange.h"

namespace {

using namespace tavrel::core::territories;

// Times the writing and parsing of generated territories at two counts, and measures the peak
// memory of reading a text of about 49 MiB. The memory part runs first, in forked children, and
// main keeps its result for the report printed after the timed runs. The report divides the time
// at 2000 territories by that at 1000, so linear growth shows as a ratio near 2.
constexpr int kPoints = 50;

std::vector<KmlTerritory> Territories(int count) {
    std::vector<KmlTerritory> out;
    for (int t = 0; t < count; ++t) {
        std::string points;
        for (int p = 0; p < kPoints; ++p) {
            // The separator goes before each point but the first, so the list has no trailing one.
            if (p) points += ';';
            points += fmt::format("{},{}", 47.0 + t * 0.001 + p * 0.0001, 19.0 + p * 0.00013);
        }
        // The name holds characters that XML must escape, so both directions pay for escaping: t =
        // 8 gives "T-8 & <1>".
        out.push_back({fmt::format("T-{} & <{}>", t, t % 7), std::move(points)});
    }
    return out;
}

void BM_ParseKml(benchmark::State& state) {
    // Written outside the loop, so only the parsing is timed.
    const std::string kml = TerritoryInterchange::WriteKml(Territories(static_cast<int>(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(TerritoryInterchange::ParseKml(kml));
}

void BM_WriteKml(benchmark::State& state) {
    const std::vector<KmlTerritory> territories = Territories(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(TerritoryInterchange::WriteKml(territories));
}

// A read's peak memory, measured in a child process of its own: the child makes a KML text of just under
// the reader's 50 MiB cap and, unless it is the baseline, reads it. Two files: one outline of a million
// points, and a document of tiny elements (a tree of them cost 17 times the file).
struct PeakMemory {
    // All in MiB. The last three are whole-process peaks that include the text itself, and are
    // negative when their child failed.
    double FileMiB = 0, BaselineMiB = 0, RingMiB = 0, ElementsMiB = 0;
};

std::string BigKml(bool ring) {
    constexpr std::size_t kTarget = 49u * 1024 * 1024;
    std::string kml;
    // Reserved in full at the start: growing the string would hold the old and new buffers at once
    // and raise the very peak being measured.
    kml.reserve(kTarget + 4096);
    kml += "<kml><Document>";
    if (ring) {
        // One outline of 22-character points, the second being "19.000001,47.000007,0 ", which
        // makes about 2.3 million of them. The loop stops 200 bytes short to leave room for the
        // closing tags.
        kml += "<Placemark><name>ring</name><Polygon><outerBoundaryIs><LinearRing><coordinates>";
        for (int i = 0; kml.size() < kTarget - 200; ++i)
            kml += fmt::format("19.{:06d},47.{:06d},0 ", i % 1000000, (i * 7) % 1000000);
        kml += "</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark>";
    } else {
        while (kml.size() < kTarget - 100) kml += "<a/>";
    }
    kml += "</Document></kml>";
    return kml;
}

// The child's peak resident memory in MiB, or a negative value when it failed.
double ChildPeakMiB(bool ring, bool read) {
    // A process's peak never falls again, so each measurement needs a new process.
    const pid_t child = fork();
    if (child == 0) {
        const std::string kml = BigKml(ring);
        if (read) benchmark::DoNotOptimize(TerritoryInterchange::ParseKml(kml));
        // Leaves without running the exit handlers or flushing the output buffers copied from the
        // parent.
        _exit(0);
    }
    int status = 0;
    rusage usage{};
    // A failed fork is tested first, since wait4 on -1 would wait for any child. A child ended by
    // a signal, as when memory runs out, counts as failed too.
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return -1;
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

PeakMemory MeasurePeakMemory() {
    PeakMemory m;
    // The temporary text is freed before the first fork, so the children do not inherit it.
    m.FileMiB = static_cast<double>(BigKml(false).size()) / (1024.0 * 1024.0);
    // One baseline serves both reads, as the two texts differ in size by no more than a few
    // hundred bytes.
    m.BaselineMiB = ChildPeakMiB(false, false);
    m.RingMiB = ChildPeakMiB(true, true);
    m.ElementsMiB = ChildPeakMiB(false, true);
    return m;
}

// The argument, repetitions and real time form part of the names main looks up, so a change here
// must be made there too.
BENCHMARK(BM_ParseKml)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(BM_WriteKml)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // Taken before the benchmarks, whose memory would otherwise be in the parent when it forks.
    const PeakMemory memory = MeasurePeakMemory();
    return tavrel::bench::RunInterleaved(argc, argv, [&](const tavrel::bench::MedianReporter& r) {
        // With a baseline of 60 MiB, an outline peak of 130 and an elements peak of 110, the reads
        // cost 70 and 50, and the worst is 70 / 49 = 1.43 times the file.
        if (memory.BaselineMiB > 0 && memory.RingMiB > 0 && memory.ElementsMiB > 0)
            std::printf(
                "KML read of %.0f MiB, peak memory beside the text's %.0f MiB: one outline %.0f MiB, tiny "
                "elements %.0f MiB; the most %.2f times the file (goal: <= 3)\n",
                memory.FileMiB, memory.BaselineMiB, std::max(0.0, memory.RingMiB - memory.BaselineMiB),
                std::max(0.0, memory.ElementsMiB - memory.BaselineMiB),
                (std::max(memory.RingMiB, memory.ElementsMiB) - memory.BaselineMiB) / memory.FileMiB);
        const double parse1 = r.Median("BM_ParseKml/1000/repeats:5/real_time");
        const double parse2 = r.Median("BM_ParseKml/2000/repeats:5/real_time");
        const double write1 = r.Median("BM_WriteKml/1000/repeats:5/real_time");
        const double write2 = r.Median("BM_WriteKml/2000/repeats:5/real_time");
        // Also keeps the ratios below from dividing by zero.
        if (parse1 <= 0 || parse2 <= 0 || write1 <= 0 || write2 <= 0) return;
        // The worse ratio leads: parsing from 40 to 84 ms (2.10) and writing from 20 to 41 ms
        // (2.05) print 2.10.
        std::printf(
            "KML of 50-point territories (median wall): parse %.1f ms at 1000, %.1f ms at 2000; write %.1f ms at "
            "1000, %.1f ms at 2000; ratio %.2f (parse %.2f, write %.2f) (goal: ratio <= 2.2)\n",
            parse1, parse2, write1, write2, std::max(parse2 / parse1, write2 / write1), parse2 / parse1,
            write2 / write1);
    });
}
