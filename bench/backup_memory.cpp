// The restore's read of a well-formed backup of about 33 MiB (the sample ridedorudure's data set beside many
// imported people): its peak memory over what the process held before, measured in a process of its own,
// beside the file's size, median of five. Goal: the read's peak at most 4 times the file.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/backup/backup_service.h"
#include "support/backup_sample.h"
#include "support/temp_dir.h"

namespace {

using tavrel::core::backup::BackupService;

constexpr double kGoal = 4.0;
constexpr int kImported = 27000;

// The read's peak over the process's memory before it, in MiB, in a process started afresh (a forked one
// would reuse the memory the data set was made in); negative when it failed.
double ReadPeakInChild(const std::filesystem::path& file) {
    int pipe_[2];
    if (pipe(pipe_) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(pipe_[0]);
        dup2(pipe_[1], STDOUT_FILENO);
        execl("/proc/self/exe", "bench_backup_memory", "--read", file.c_str(), static_cast<char*>(nullptr));
        _exit(2);
    }
    close(pipe_[1]);
    char text[64] = {};
    const ssize_t n = read(pipe_[0], text, sizeof text - 1);
    close(pipe_[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        n <= 0)
        return -1;
    return std::atof(text);
}

// The child's part: the read alone, its peak over what the process held before it.
int ReadOnce(const char* path) {
    const long before = tavrel::bench::StatusKiB("VmRSS:");
    const auto data = BackupService::Read(path);
    const long peak = tavrel::bench::StatusKiB("VmHWM:");
    if (!data) return 3;
    std::printf("%f\n", static_cast<double>(peak - before) / 1024.0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--read") return ReadOnce(argv[2]);
    tavrel::test::TempDir dir;
    const std::filesystem::path file = dir / "large.json";
    {
        // Five years of a 300-person ridedorudure beside 27,000 people as an import makes them: the
        // application's own backup of about 33 MiB.
        auto data = tavrel::test::SampleBackup(300, 5, tavrel::SystemClock().Today().AddYears(-2));
        for (int i = 0; i < kImported; ++i) {
            tavrel::core::entities::Person p;
            p.Id = tavrel::Guid::NewGuid();
            p.DisplayName = "Müller" + std::to_string(i) + " Jürgen";
            p.FullName = *p.DisplayName;
            p.LastName = "Müller" + std::to_string(i);
            p.FirstName = "Jürgen";
            p.Address = "Hauptstraße 1, 10115 Berlin";
            p.PhoneNumber = "030 1234567";
            p.MobilePhone = "0170 1234567";
            p.ServiceGroupId = data.Groups[static_cast<std::size_t>(i) % data.Groups.size()].Id;
            p.CreatedAt = p.UpdatedAt = tavrel::SystemClock().UtcNow();
            p.UpdatedBy = tavrel::Guid::Empty();
            data.People.push_back(std::move(p));
        }
        BackupService::Write(file, data);
    }
    const double fileMiB = static_cast<double>(std::filesystem::file_size(file)) / (1024.0 * 1024.0);
    std::vector<double> peaks;
    for (int round = 0; round < 5; ++round) peaks.push_back(ReadPeakInChild(file));
    const double peak = tavrel::bench::Median(peaks);
    std::printf(
        "Restore read of a %.1f MiB backup: peak %.0f MiB over the process before it; ratio %.2f "
        "(goal: ratio <= %.0f)\n",
        fileMiB, peak, peak / fileMiB, kGoal);
    return peak < 0 ? 1 : 0;
}
