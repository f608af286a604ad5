// The sample seeding run on a fresh encrypted database (a new one per repetition), the workbook feed refusing
// connections on loopback and its retry pauses skipped, so the time is the run's own writes and reads.
// Goal: the run under 2 s (median of wall times).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <memory>

#include "bench_support.h"
#include "core/common/clock.h"
#include "core/common/sleeper.h"
#include "core/meeting_workbook/meeting_workbook_web_importer.h"
#include "core/sample_data/sample_data_seeder.h"
#include "core/storage/repository.h"
#include "support/temp_dir.h"

namespace {

using namespace tavrel;
using namespace tavrel::core;

class NoPauses final : public ISleeper {
public:
    void Sleep(std::chrono::milliseconds, std::stop_token) override {}
};

void SeedRun(benchmark::State& state) {
    std::array<std::uint8_t, 32> key{};
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(i * 13 + 5);
    auto clock = std::make_shared<FixedClock>(Instant(Date(2026, 12, 17), TimeOfDay(12, 0)));
    meeting_workbook::WorkbookImporterOptions options{"http://127.0.0.1:9/feed/", true, clock,
                                                      std::make_shared<NoPauses>()};
    meeting_workbook::MeetingWorkbookWebImporter importer(nullptr, options);
    std::unique_ptr<storage::SqliteRidedorudureRepository> repository;
    std::unique_ptr<test::TempDir> dir;
    for (auto _ : state) {
        state.PauseTiming();
        repository.reset();
        dir = std::make_unique<test::TempDir>();
        repository =
            std::make_unique<storage::SqliteRidedorudureRepository>(*dir / "sample.db", key, true, clock);
        repository->Initialize();
        state.ResumeTiming();
        benchmark::DoNotOptimize(sample_data::Seed(*repository, importer));
    }
}

BENCHMARK(SeedRun)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    return tavrel::bench::RunInterleaved(argc, argv, [](const tavrel::bench::MedianReporter& r) {
        const double run = r.Median("SeedRun/iterations:1/repeats:5/real_time");
        if (run <= 0) return;
        std::printf("sample seeding run (median wall): %.1f ms, ratio to goal %.2f (goal < 2000 ms)\n", run,
                    run / 2000.0);
    });
}
