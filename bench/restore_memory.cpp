// The restore of the largest ridedorudure, 55,000 people (two imports) in ten groups, as the backup page runs
// it: the file read, then the database in place replaced by one restored from it. Measured in a process
// started afresh over the database in place: the peak resident memory of the read and the restore together,
// beside what the process held before them, and the restore's time (medians of five). Goal: the peak at most
// 256 MiB.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "people_fixture.h"
#include "core/backup/backup_service.h"
#include "core/backup/database_replacement.h"
#include "core/common/clock.h"
#include "core/interchange/people_import.h"
#include "core/storage/repository_provider.h"
#include "support/fake_key_store.h"
#include "support/temp_dir.h"

namespace {

using namespace tavrel;
using core::backup::BackupService;

constexpr int kPeople = 55000;
constexpr double kGoalMiB = 256;

// The child's part: the provider opens the database in place, then the file is read and restored over it.
int RestoreOnce(const std::filesystem::path& keys, const std::filesystem::path& database,
                const std::filesystem::path& file) {
    test::FakeKeyStore keyStore(keys);
    core::storage::FieldServiceRepositoryProvider provider(keyStore, database);
    provider.GetRepository();
    const long before = tavrel::bench::StatusKiB("VmRSS:");
    const auto data = BackupService::Read(file);
    if (!data) return 3;
    core::backup::DatabaseOwner owner;
    owner.DatabasePath = provider.DatabaseFilePath();
    owner.Replace = [&provider](const auto& work) { provider.ReplaceDatabase(work); };
    core::backup::RestoreProgress progress;
    const auto start = std::chrono::steady_clock::now();
    const auto stored = core::backup::RestoreReplacingDatabase(owner, *data, progress);
    if (stored.People != static_cast<std::size_t>(kPeople)) return 4;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.3f %.3f %.3f\n", static_cast<double>(tavrel::bench::StatusKiB("VmHWM:")) / 1024.0,
                static_cast<double>(before) / 1024.0, seconds);
    return 0;
}

// The peak and the memory before, in MiB, of a restore in a process started afresh; false when it failed.
bool RestoreInChild(const std::filesystem::path& keys, const std::filesystem::path& database,
                    const std::filesystem::path& file, double& peak, double& before, double& seconds) {
    int pipe_[2];
    if (pipe(pipe_) != 0) return false;
    const pid_t child = fork();
    if (child == 0) {
        close(pipe_[0]);
        dup2(pipe_[1], STDOUT_FILENO);
        execl("/proc/self/exe", "bench_restore_memory", "--restore", keys.c_str(), database.c_str(), file.c_str(),
              static_cast<char*>(nullptr));
        _exit(2);
    }
    close(pipe_[1]);
    char text[128] = {};
    const ssize_t n = read(pipe_[0], text, sizeof text - 1);
    close(pipe_[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        n <= 0)
        return false;
    return std::sscanf(text, "%lf %lf %lf", &peak, &before, &seconds) == 3;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--restore") return RestoreOnce(argv[2], argv[3], argv[4]);
    test::TempDir dir;
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    setenv("HOME", dir.Path().c_str(), 1);
    const std::filesystem::path keys = dir / "keys", database = dir / "tavrel.db", file = dir / "backup.json";
    std::filesystem::create_directories(keys);
    // Made in a child process, so that the import's memory is not this process's.
    const pid_t child = fork();
    if (child == 0) {
        test::FakeKeyStore keyStore(keys);
        core::storage::FieldServiceRepositoryProvider provider(keyStore, database);
        bench::ImportPeople(*provider.GetRepository(), kPeople);
        BackupService::Write(file, BackupService::Export(*provider.GetRepository()));
        _exit(0);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::printf("restore memory: the database could not be made\n");
        return 1;
    }
    std::vector<double> peaks, befores, times;
    for (int i = 0; i < 5; ++i) {
        double peak = 0, before = 0, seconds = 0;
        if (!RestoreInChild(keys, database, file, peak, before, seconds)) {
            std::printf("restore memory: a restore failed\n");
            return 1;
        }
        peaks.push_back(peak);
        befores.push_back(before);
        times.push_back(seconds);
    }
    const double peak = bench::Median(peaks), before = bench::Median(befores);
    std::printf("restore of %d people from a file of %.1f MiB: peak %.1f MiB (%.1f MiB before the read, +%.1f MiB), "
                "the restore itself %.1f s (medians); ratio to goal %.2f; goal: the peak at most %.0f MiB\n",
                kPeople, static_cast<double>(std::filesystem::file_size(file)) / (1024.0 * 1024.0), peak, before,
                peak - before, bench::Median(times), peak / kGoalMiB, kGoalMiB);
    return 0;
}
