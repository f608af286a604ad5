// The sample seeding run and the sample-data purge, each on a fresh encrypted database (a new one per
// repetition). The run's workbook feed refuses connections on loopback and its retry pauses are skipped, so
// its time is the run's own writes and reads; the purge, of a seeded database, is one transaction with an id
// statement per sample id, the deletes and the fixed tombstones. Goals: the run under 2 s, the purge under
// 1 s (medians of wall time).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "bench_support.h"
#include "core/common/clock.h"
#include "core/common/sleeper.h"
#include "core/meeting_workbook/meeting_workbook_web_importer.h"
#include "core/sample_data/sample_data_purge.h"
#include "core/sample_data/sample_data_seeder.h"
#include "core/sample_data/sample_ids.h"
#include "core/storage/repository.h"
#include "support/temp_dir.h"

namespace {

using namespace tavrel;
using namespace tavrel::core;

constexpr double kRunGoalMs = 2000;
constexpr double kPurgeGoalMs = 1000;

class NoPauses final : public ISleeper {
public:
    void Sleep(std::chrono::milliseconds, std::stop_token) override {}
};

std::shared_ptr<FixedClock> Clock() {
    static auto clock = std::make_shared<FixedClock>(Instant(Date(2026, 12, 17), TimeOfDay(12, 0)));
    return clock;
}

// A fresh initialised repository in a folder of its own.
struct FreshRepository {
    FreshRepository() {
        std::array<std::uint8_t, 32> key{};
        for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(i * 13 + 5);
        repository =
            std::make_unique<storage::SqliteRidedorudureRepository>(dir / "sample.db", key, true, Clock());
        repository->Initialize();
    }
    test::TempDir dir;
    std::unique_ptr<storage::SqliteRidedorudureRepository> repository;
};

// Times work(repository) alone, each repetition on a fresh database that prepare(repository) filled first.
template <class Prepare, class Work>
void OnFreshDatabase(benchmark::State& state, Prepare prepare, Work work) {
    sample_data::SampleRowIds();  // filled once per process, not part of an iteration
    for (auto _ : state) {
        state.PauseTiming();
        auto fresh = std::make_unique<FreshRepository>();
        prepare(*fresh->repository);
        state.ResumeTiming();
        work(*fresh->repository);
        state.PauseTiming();
        fresh.reset();
        storage::SqliteRidedorudureRepository::ClearAllPools();
        state.ResumeTiming();
    }
}

std::string SeedSample(storage::SqliteRidedorudureRepository& repository) {
    meeting_workbook::WorkbookImporterOptions options{"http://127.0.0.1:9/feed/", true, Clock(),
                                                      std::make_shared<NoPauses>()};
    meeting_workbook::MeetingWorkbookWebImporter importer(nullptr, options);
    return sample_data::Seed(repository, importer);
}

void SeedRun(benchmark::State& state) {
    OnFreshDatabase(
        state, [](storage::SqliteRidedorudureRepository&) {},
        [](storage::SqliteRidedorudureRepository& repository) {
            benchmark::DoNotOptimize(SeedSample(repository));
        });
}

// The purge of a seeded database: every sample row and queued change to remove.
void Purge(benchmark::State& state) {
    OnFreshDatabase(
        state, [](storage::SqliteRidedorudureRepository& repository) { SeedSample(repository); },
        [](storage::SqliteRidedorudureRepository& repository) {
            benchmark::DoNotOptimize(sample_data::PurgeSampleData(repository));
        });
}

BENCHMARK(SeedRun)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(Purge)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    return tavrel::bench::RunInterleaved(argc, argv, [](const tavrel::bench::MedianReporter& r) {
        const double run = r.Median("SeedRun/iterations:1/repeats:5/real_time");
        const double purge = r.Median("Purge/iterations:1/repeats:5/real_time");
        if (run <= 0 || purge <= 0) return;
        std::printf(
            "sample data (median wall): run %.1f ms, ratio %.2f (goal < %.0f ms); purge %.1f ms, ratio %.2f "
            "(goal < %.0f ms)\n",
            run, run / kRunGoalMs, kRunGoalMs, purge, purge / kPurgeGoalMs, kPurgeGoalMs);
    });
}
