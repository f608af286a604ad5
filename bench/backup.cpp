// Backup and restore of five years of a 300-person ridedorudure, interleaved in one run: the file read and
// restored into a fresh encrypted database, the export written to a file, and beside them the same JSON
// text read and written without a database; and a restore of 20,000 people beside its floor. Goals: the restore
// in at most 100 ms, the large one within 2.5 times its floor (medians of wall time).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "bench_support.h"
#include "core/backup/backup_service.h"
#include "core/storage/database/database_files.h"
#include "core/storage/database/kept_file.h"
#include "core/storage/standard_duty_type_seeder.h"
#include "support/backup_sample.h"
#include "support/repository_fixture.h"

namespace {

using tavrel::Date;
using tavrel::core::backup::BackupService;
using tavrel::core::storage::SqliteRidedorudureRepository;

constexpr int kPeople = 300;
constexpr int kYears = 5;
constexpr double kRestoreGoalMs = 100;

std::unique_ptr<SqliteRidedorudureRepository> FreshRepository(const std::filesystem::path& path) {
    auto repo = std::make_unique<SqliteRidedorudureRepository>(path, tavrel::test::RepositoryKey(), true);
    tavrel::core::storage::InitializeRepository(*repo);
    return repo;
}

// The source database and its backup file, made once.
struct Fixture {
    Fixture() {
        const Date today = tavrel::SystemClock().Today();
        source = FreshRepository(dir / "source.db");
        BackupService::RestoreIntoNewDatabase(
            *source, tavrel::test::SampleBackup(kPeople, kYears, today.AddYears(-kYears / 2)));
        BackupService::Write(file, BackupService::Export(*source));
    }
    static Fixture& Get() {
        static Fixture f;
        return f;
    }

    tavrel::test::TempDir dir;
    std::filesystem::path file = dir / "backup.json";
    std::unique_ptr<SqliteRidedorudureRepository> source;
    int targets = 0;
};

// Each run reads the fixture's backup and restores it into a new database of its own, timed from the read to
// the restore's end.
template <class F>
void RestoreInto(benchmark::State& state, F& f) {
    for (auto _ : state) {
        state.PauseTiming();
        auto path = f.dir / ("target" + std::to_string(f.targets++) + ".db");
        auto target = FreshRepository(path);
        state.ResumeTiming();

        BackupService::RestoreIntoNewDatabase(*target, *BackupService::Read(f.file));

        state.PauseTiming();
        target.reset();
        SqliteRidedorudureRepository::ClearAllPools();
        tavrel::core::storage::DeleteDatabaseFiles(path);
        state.ResumeTiming();
    }
}

void Restore(benchmark::State& state) { RestoreInto(state, Fixture::Get()); }

void Backup(benchmark::State& state) {
    Fixture& f = Fixture::Get();
    for (auto _ : state) BackupService::Write(f.dir / "export.json", BackupService::Export(*f.source));
}

// The same text read and written again, without a database.
void JsonOnly(benchmark::State& state) {
    Fixture& f = Fixture::Get();
    for (auto _ : state) BackupService::Write(f.dir / "copy.json", *BackupService::Read(f.file));
}

// A backup of 20,000 people and their groups, restored; beside it its floor: the same file read by the JSON
// reader alone, and the restored database's file copied and flushed to the disk.
struct LargeFixture {
    LargeFixture() {
        auto data = tavrel::test::SampleBackup(kLargePeople, 0, tavrel::SystemClock().Today());
        BackupService::Write(file, data);
        auto repo = FreshRepository(dir / "restored.db");
        BackupService::RestoreIntoNewDatabase(*repo, data);
        repo.reset();
        SqliteRidedorudureRepository::ClearAllPools();
    }
    static LargeFixture& Get() {
        static LargeFixture f;
        return f;
    }
    static constexpr int kLargePeople = 20000;
    tavrel::test::TempDir dir;
    std::filesystem::path file = dir / "large.json";
    int targets = 0;
};

void RestoreLarge(benchmark::State& state) { RestoreInto(state, LargeFixture::Get()); }

void FloorLarge(benchmark::State& state) {
    LargeFixture& f = LargeFixture::Get();
    for (auto _ : state) {
        benchmark::DoNotOptimize(BackupService::Read(f.file));
        tavrel::core::storage::CopyIntoKeptFile(f.dir / "restored.db", f.dir / "copy.db");
    }
}

BENCHMARK(RestoreLarge)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(FloorLarge)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Restore)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Backup)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(JsonOnly)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    Fixture::Get();  // made before timing starts
    LargeFixture::Get();
    return tavrel::bench::RunInterleaved(argc, argv, [](const tavrel::bench::MedianReporter& r) {
        const double restore = r.Median("Restore/iterations:1/repeats:7/real_time");
        const double backup = r.Median("Backup/iterations:1/repeats:7/real_time");
        const double json = r.Median("JsonOnly/iterations:1/repeats:7/real_time");
        if (restore <= 0 || backup <= 0 || json <= 0) return;
        const auto bytes = std::filesystem::file_size(Fixture::Get().file);
        std::printf(
            "restore of %.2f MB (median wall) %.1f ms, backup %.1f ms, the JSON read and written alone %.1f ms; "
            "ratio %.1f (goal: restore <= %.0f ms)\n",
            static_cast<double>(bytes) / 1e6, restore, backup, json, restore / json, kRestoreGoalMs);
        const double large = r.Median("RestoreLarge/iterations:1/repeats:7/real_time");
        const double floor = r.Median("FloorLarge/iterations:1/repeats:7/real_time");
        if (large > 0 && floor > 0)
            std::printf("restore of %d people %.0f ms, its floor (the JSON read and a flushed copy of the database) "
                        "%.0f ms; ratio %.2f (goal: ratio <= 2.5)\n",
                        LargeFixture::kLargePeople, large, floor, large / floor);
    });
}
