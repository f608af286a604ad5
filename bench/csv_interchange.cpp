// Parsing a large people file and planning its import.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <string>

#include "core/common/clock.h"
#include "core/interchange/csv_util.h"
#include "core/interchange/people_import.h"

namespace {

using namespace tavrel;
using namespace tavrel::core::interchange;

// The quoted second and last fields carry a comma and doubled quotes, so a parser must handle
// quoting on every row; row 13 is in Group 1 (13 % 12) and its note reads says "hi".
std::string PeopleText(int count) {
    std::string text = "Name,Full Name,Phone,Group,Notes\n";
    for (int i = 0; i < count; ++i)
        text += fmt::format("Person {0},\"Person {0}, Jr.\",+49 30 {0},Group {1},\"says \"\"hi\"\"\"\n", i,
                            i % 12);
    return text;
}

// The text is built before the loop, so only the parsing is timed.
void BM_ParseRecords(benchmark::State& state) {
    std::string text = PeopleText(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(CsvUtil::ParseRecords(text));
    // Both factors are widened before multiplying, so the byte total behind the reported
    // throughput can't overflow an int.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ParseRecords)->Arg(1000)->Arg(20000);

void BM_PlanImport(benchmark::State& state) {
    std::string text = PeopleText(static_cast<int>(state.range(0)));
    FixedClock clock(Date(2024, 1, 1));
    // Reading the file is timed together with the planning.
    for (auto _ : state) {
        PeopleFile file = PeopleImport::ReadFile(text);
        benchmark::DoNotOptimize(PeopleImport::MakePlan(file, {}, {}, clock));
    }
}
BENCHMARK(BM_PlanImport)->Arg(500);

}  // namespace

BENCHMARK_MAIN();
