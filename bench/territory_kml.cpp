// Reading and writing KML of many territories: the time should grow with the count, no faster.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/territories/territory_interchange.h"

namespace {

using namespace tavrel::core::territories;

constexpr int kPoints = 50;

std::vector<KmlTerritory> Territories(int count) {
    std::vector<KmlTerritory> out;
    for (int t = 0; t < count; ++t) {
        std::string points;
        for (int p = 0; p < kPoints; ++p) {
            if (p) points += ';';
            points += fmt::format("{},{}", 47.0 + t * 0.001 + p * 0.0001, 19.0 + p * 0.00013);
        }
        out.push_back({fmt::format("T-{} & <{}>", t, t % 7), std::move(points)});
    }
    return out;
}

void BM_ParseKml(benchmark::State& state) {
    const std::string kml = TerritoryInterchange::WriteKml(Territories(static_cast<int>(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(TerritoryInterchange::ParseKml(kml));
}

void BM_WriteKml(benchmark::State& state) {
    const std::vector<KmlTerritory> territories = Territories(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(TerritoryInterchange::WriteKml(territories));
}

BENCHMARK(BM_ParseKml)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(BM_WriteKml)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return tavrel::bench::RunInterleaved(argc, argv, [](const tavrel::bench::MedianReporter& r) {
        const double parse1 = r.Median("BM_ParseKml/1000/repeats:5/real_time");
        const double parse2 = r.Median("BM_ParseKml/2000/repeats:5/real_time");
        const double write1 = r.Median("BM_WriteKml/1000/repeats:5/real_time");
        const double write2 = r.Median("BM_WriteKml/2000/repeats:5/real_time");
        if (parse1 <= 0 || parse2 <= 0 || write1 <= 0 || write2 <= 0) return;
        std::printf(
            "KML of 50-point territories (median wall): parse %.1f ms at 1000, %.1f ms at 2000; write %.1f ms at "
            "1000, %.1f ms at 2000; ratio %.2f (parse %.2f, write %.2f) (goal: ratio <= 2.2)\n",
            parse1, parse2, write1, write2, std::max(parse2 / parse1, write2 / write1), parse2 / parse1,
            write2 / write1);
    });
}
