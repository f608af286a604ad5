// The sample-data purge on a fresh encrypted database: one transaction with an id statement per sample id,
// the deletes and the fixed tombstones. Goal: under 1 s (median of wall time).
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <memory>

#include "bench_support.h"
#include "core/sample_data/sample_data_purge.h"
#include "core/sample_data/sample_ids.h"
#include "core/storage/repository.h"
#include "support/temp_dir.h"

namespace {

using namespace tavrel;
using namespace tavrel::core;

constexpr double kPurgeGoalMs = 1000;

// A fresh initialised repository in a folder of its own.
struct FreshRepository {
    FreshRepository() {
        std::array<std::uint8_t, 32> key{};
        for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(i * 13 + 5);
        repository = std::make_unique<storage::SqliteRidedorudureRepository>(dir / "sample.db", key, true);
        repository->Initialize();
    }
    test::TempDir dir;
    std::unique_ptr<storage::SqliteRidedorudureRepository> repository;
};

void Purge(benchmark::State& state) {
    sample_data::SampleRowIds();  // filled once per process, not part of a purge
    for (auto _ : state) {
        state.PauseTiming();
        auto fresh = std::make_unique<FreshRepository>();
        state.ResumeTiming();
        benchmark::DoNotOptimize(sample_data::PurgeSampleData(*fresh->repository));
        state.PauseTiming();
        fresh.reset();
        storage::SqliteRidedorudureRepository::ClearAllPools();
        state.ResumeTiming();
    }
}

BENCHMARK(Purge)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    return tavrel::bench::RunInterleaved(argc, argv, [](const tavrel::bench::MedianReporter& r) {
        const double purge = r.Median("Purge/iterations:1/repeats:5/real_time");
        if (purge <= 0) return;
        std::printf("sample data purge (median wall): %.1f ms, ratio to goal %.2f (goal < %.0f ms)\n", purge,
                    purge / kPurgeGoalMs, kPurgeGoalMs);
    });
}
