// Backup and restore of five years of a 300-person ridedorudure: the export and the file written, then the
// file read and restored into a fresh encrypted database.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "core/backup/backup_service.h"
#include "core/storage/standard_duty_type_seeder.h"
#include "support/backup_sample.h"
#include "support/repository_fixture.h"

namespace {

using tavrel::Date;
using tavrel::core::backup::BackupService;
using tavrel::core::storage::SqliteRidedorudureRepository;

constexpr int kPeople = 300;
constexpr int kYears = 5;
constexpr double kBackupGoalSeconds = 0.5;
constexpr double kRestoreGoalSeconds = 2.0;

double backupSeconds = 0;
double restoreSeconds = 0;

std::unique_ptr<SqliteRidedorudureRepository> FreshRepository(const std::filesystem::path& path) {
    auto repo = std::make_unique<SqliteRidedorudureRepository>(path, tavrel::test::RepositoryKey(), true);
    tavrel::core::storage::InitializeRepository(*repo);
    return repo;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BackupAndRestore(benchmark::State& state) {
    tavrel::test::TempDir dir;
    const Date today = tavrel::SystemClock().Today();
    auto source = FreshRepository(dir / "source.db");
    BackupService::Restore(*source, tavrel::test::SampleBackup(kPeople, kYears, today.AddYears(-kYears / 2)));
    int run = 0;
    for (auto _ : state) {
        auto file = dir / "backup.json";
        auto t0 = std::chrono::steady_clock::now();
        BackupService::Write(file, BackupService::Export(*source));
        auto t1 = std::chrono::steady_clock::now();
        auto target = FreshRepository(dir / ("target" + std::to_string(run++) + ".db"));
        auto t2 = std::chrono::steady_clock::now();
        BackupService::RestoreIntoNewDatabase(*target, *BackupService::Read(file));
        auto t3 = std::chrono::steady_clock::now();
        backupSeconds = Seconds(t1 - t0);
        restoreSeconds = Seconds(t3 - t2);
        state.SetIterationTime(backupSeconds + restoreSeconds);
        state.counters["backup_s"] = backupSeconds;
        state.counters["restore_s"] = restoreSeconds;
    }
}

BENCHMARK(BackupAndRestore)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("backup %.3f s (ratio %.2f, goal under %.1f s), restore %.3f s (ratio %.2f, goal under %.1f s)\n",
                backupSeconds, backupSeconds / kBackupGoalSeconds, kBackupGoalSeconds, restoreSeconds,
                restoreSeconds / kRestoreGoalSeconds, kRestoreGoalSeconds);
    benchmark::Shutdown();
    return 0;
}
