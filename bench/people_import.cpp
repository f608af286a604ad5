// Importing a people file of 1,000 and of 2,000 new people into a fresh encrypted database, interleaved in
// one run, and the ratio of the two times. Goal: 1,000 people in under 0.3 s (median of wall time), twice the
// people in about twice the time.
#include "core/interchange/people_import.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "bench_support.h"
#include "core/common/clock.h"
#include "core/storage/repository.h"
#include "support/temp_dir.h"

namespace {

using namespace tavrel;
using namespace tavrel::core;

std::string PeopleText(int count) {
    std::string text = "Name,Full Name,Last Name,First Name,Phone,Mobile,Address,Group,Active\n";
    for (int i = 0; i < count; ++i)
        text += fmt::format(
            "P{0},Person {0},Last {0},First {0},+49 30 {0},0171 {0},\"Weg {0}, Berlin\",Group {1},yes\n", i,
            i % 12);
    return text;
}

void ImportPeople(benchmark::State& state) {
    const std::string text = PeopleText(static_cast<int>(state.range(0)));
    std::array<std::uint8_t, 32> key{};
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(i * 13 + 5);
    SystemClock clock;
    for (auto _ : state) {
        state.PauseTiming();
        auto dir = std::make_unique<test::TempDir>();
        auto repo = std::make_unique<storage::SqliteRidedorudureRepository>(*dir / "import.db", key, true);
        repo->Initialize();
        state.ResumeTiming();

        auto result = interchange::PeopleImport::Apply(*repo, text, clock);
        if (result.Created != state.range(0)) state.SkipWithError("not every person was created");

        state.PauseTiming();
        repo.reset();
        dir.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(ImportPeople)
    ->Arg(1000)
    ->Arg(2000)
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return tavrel::bench::RunInterleaved(argc, argv, [](const tavrel::bench::MedianReporter& r) {
        const double small = r.Median("ImportPeople/1000/iterations:1/repeats:7/real_time");
        const double large = r.Median("ImportPeople/2000/iterations:1/repeats:7/real_time");
        if (small <= 0 || large <= 0) return;
        std::printf(
            "importing people (median wall): 1,000 in %.1f ms, 2,000 in %.1f ms, ratio %.2f "
            "(goal: 1,000 under 300 ms)\n",
            small, large, large / small);
    });
}
