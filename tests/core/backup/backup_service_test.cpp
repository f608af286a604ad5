#include "core/backup/backup_service.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/backup/backup_json.h"
#include "core/common/entity_json.h"
#include "core/common/errors.h"
#include "core/storage/standard_duty_type_seeder.h"
#include "support/backup_sample.h"
#include "support/repository_fixture.h"

namespace {

// What the process flushed while a test records it: each path and, for a file, its size then.
struct Flush {
    std::string Path;
    long long Size;
};
std::mutex gFlushMutex;
bool gRecording = false;
std::vector<Flush> gFlushes;

}  // namespace

// Counts each flush of the process on its way to the system's own.
extern "C" int fsync(int fd) {
    using Real = int (*)(int);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "fsync"));
    {
        std::lock_guard lock(gFlushMutex);
        if (gRecording) {
            char target[PATH_MAX];
            const std::string link = "/proc/self/fd/" + std::to_string(fd);
            const ssize_t n = ::readlink(link.c_str(), target, sizeof target);
            struct stat st {};
            const bool known = ::fstat(fd, &st) == 0;
            gFlushes.push_back({n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string(),
                                known && S_ISREG(st.st_mode) ? static_cast<long long>(st.st_size) : -1});
        }
    }
    return real(fd);
}

namespace tavrel::core::backup {
namespace {

// The flushes made while it lives.
struct FlushRecording {
    FlushRecording() {
        std::lock_guard lock(gFlushMutex);
        gFlushes.clear();
        gRecording = true;
    }
    ~FlushRecording() {
        std::lock_guard lock(gFlushMutex);
        gRecording = false;
    }
    std::vector<Flush> Taken() {
        std::lock_guard lock(gFlushMutex);
        return std::exchange(gFlushes, {});
    }
};

using namespace tavrel::core::entities;
using test::TempRepository;

unsigned Mode(const std::filesystem::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0);
    return st.st_mode & 0777;
}

TEST(BackupService, RestoresAFixtureIntoANewDatabaseFieldByField) {
    const FixedClock clock(Instant(Date(2026, 6, 15), TimeOfDay(10, 0), 120));
    TempRepository source;
    BackupService::Restore(source.repo, test::SampleBackup(30, 2, Date(2025, 1, 1)));
    BackupData exported = BackupService::Export(source.repo, clock);
    ASSERT_EQ(exported.People.size(), 30u);
    ASSERT_GT(exported.Assignments.size(), 300u);
    EXPECT_EQ(exported.CreatedAt, clock.LocalNow());
    EXPECT_EQ(exported.RidedorudureName, "Nord & Süd");

    test::TempDir dir;
    auto file = dir / "backup.json";
    BackupService::Write(file, exported);
    EXPECT_EQ(Mode(file), 0600u);
    auto read = BackupService::Read(file);
    ASSERT_TRUE(read);

    TempRepository target;
    auto synchronous = [&] { return target.repo.Open()->Scalar("PRAGMA synchronous").AsInteger(); };
    const auto before = synchronous();
    BackupService::RestoreIntoNewDatabase(target.repo, *read);
    EXPECT_EQ(synchronous(), before);
    BackupData again = BackupService::Export(target.repo, clock);
    test::ExpectSameFields(exported, again, "$");
    // The restored rows keep the stamps of the file.
    EXPECT_EQ(again.People[0].UpdatedAt, Instant(Date(2026, 4, 1), TimeOfDay(8, 0), 120));
}

// A backup written, and its copy where the user chose, is flushed whole, and then its folder, before the call
// returns and the page says it is saved.
TEST(BackupService, AWrittenOrCopiedBackupIsOnTheDiskWithItsNameWhenTheCallReturns) {
    TempRepository source;
    BackupService::Restore(source.repo, test::SampleBackup(30, 2, Date(2025, 1, 1)));
    const BackupData data = BackupService::Export(source.repo);
    test::TempDir dir;
    std::filesystem::create_directory(dir / "chosen");
    const auto written = std::filesystem::canonical(dir.Path()) / "backup.json";
    const auto copied = std::filesystem::canonical(dir.Path()) / "chosen" / "copy.json";
    for (const bool copy : {false, true}) {
        SCOPED_TRACE(copy ? "copy" : "write");
        const auto file = copy ? copied : written;
        std::vector<Flush> flushes;
        {
            FlushRecording recording;
            if (copy)
                BackupService::CopyFile(written, copied);
            else
                BackupService::Write(written, data);
            flushes = recording.Taken();
        }
        const auto size = static_cast<long long>(std::filesystem::file_size(file));
        ASSERT_GT(size, 1000);
        std::size_t fileAt = flushes.size(), folderAt = flushes.size();
        for (std::size_t i = 0; i < flushes.size(); ++i) {
            if (flushes[i].Path == file.string() && flushes[i].Size == size && fileAt == flushes.size())
                fileAt = i;
            if (flushes[i].Path == file.parent_path().string()) folderAt = i;
        }
        ASSERT_LT(fileAt, flushes.size()) << "the whole file was never flushed";
        ASSERT_LT(folderAt, flushes.size()) << "its folder was never flushed";
        EXPECT_GT(folderAt, fileAt) << "the folder before the file";
    }
}

TEST(BackupService, ExportsAssignmentsOfTenYearsAroundTodayAndOnlyVisits) {
    TempRepository t;
    auto assignment = [&](Date d) {
        FieldServiceAssignment a;
        a.Date = d;
        a.StartTime = TimeOfDay(9, 0);
        t.repo.FieldService().SaveFieldServiceAssignment(a);
    };
    for (Date d : {Date(2023, 2, 27), Date(2023, 2, 28), Date(2033, 2, 28), Date(2033, 3, 1)}) assignment(d);
    for (int type : {0, 3, 4, 6}) {
        RidedorudureEvent e;
        e.Id = Guid::NewGuid();
        e.Type = static_cast<RidedorudureEventType>(type);
        e.Name = "e";
        t.repo.Events().SaveRidedorudureEvent(e);
    }
    BackupData d = BackupService::Export(t.repo, FixedClock(Date(2028, 2, 29)));
    ASSERT_EQ(d.Assignments.size(), 2u);
    EXPECT_EQ(d.Assignments[0].Date, Date(2023, 2, 28));
    EXPECT_EQ(d.Assignments[1].Date, Date(2033, 2, 28));
    ASSERT_EQ(d.CircuitOverseerVisits.size(), 1u);
    EXPECT_EQ(d.CircuitOverseerVisits[0].Type, RidedorudureEventType::CircuitOverseerVisit);
    EXPECT_FALSE(d.Profile);
    EXPECT_FALSE(d.RidedorudureName);
}

TEST(BackupService, DescribesTheBackup) {
    BackupData d;
    d.RidedorudureName = "   ";
    d.People.resize(2);
    d.Assignments.resize(3);
    EXPECT_EQ(BackupService::Describe(d),
              "Backup of the field-service data\nCreated: unknown\nPeople: 2, groups: 0, meeting times: 0."
              "\nAssignments: 3, times away: 0, CO visits: 0.");
    d.RidedorudureName = "Nord";
    d.CreatedAt = Instant(Date(2026, 3, 14), TimeOfDay(12, 7), 0);
    std::string s = BackupService::Describe(d);
    EXPECT_NE(s.find("\nRidedorudure: Nord\n"), std::string::npos) << s;
    EXPECT_EQ(s.find("unknown"), std::string::npos) << s;
    EXPECT_NE(s.find("\nCreated: 14.03.2026 "), std::string::npos) << s;  // the application's date format
}

// Only a document that a backup writer made is restored: the writer always writes FormatVersion and CreatedAt
// at the root, also for an empty database.
TEST(BackupService, RefusesToRestoreADocumentThatNoBackupWriterMade) {
    BackupData empty;
    empty.CreatedAt = Instant(Date(2026, 3, 14), TimeOfDay(14, 7), 0);
    const std::string_view none;
    const struct {
        std::string text;
        std::string_view refusal;
    } cases[] = {
        {WriteBackupJson(empty), none},
        {WriteBackupJson(BackupData{}), none},
        {WriteBackupJson(test::SampleBackup(3, 1, Date(2026, 1, 1))), none},
        {R"({"FormatVersion": 1, "CreatedAt": "2026-03-14T14:07:00Z"})", none},
        {"{}", kNotABackupText},
        {R"({"hello": "this is not a backup"})", kNotABackupText},
        {R"({"FormatVersion": 1, "People": []})", kNotABackupText},
        {R"({"CreatedAt": "2026-03-14T14:07:00Z"})", kNotABackupText},
        {R"({"FormatVersion": 1, "Groups": [{"Id": "11111111-2222-4333-8444-555555555555", "Name": "North",)"
         R"( "CreatedAt": "2026-03-14T14:07:00Z", "UpdatedAt": "2026-03-14T14:07:00Z"}]})",
         kNotABackupText},  // a CreatedAt of a record, not of the backup
        {R"({"FormatVersion": 0, "CreatedAt": "2026-03-14T14:07:00Z"})", kNotABackupText},
        {R"({"FormatVersion": 2, "CreatedAt": "2026-03-14T14:07:00Z"})", kNewerBackupText},
        {R"({"FormatVersion": 2})", kNewerBackupText},
    };
    for (const auto& c : cases) {
        auto read = ReadBackupJson(json::AsBytes(c.text));
        ASSERT_TRUE(read) << c.text;
        EXPECT_EQ(BackupService::RestoreRefusal(*read).value_or(none), c.refusal) << c.text;
    }
}

TEST(BackupService, SuggestsAFileNameThatItRecognises) {
    std::string name = BackupService::SuggestedFileName(FixedClock(Instant(Date(2026, 3, 4), TimeOfDay(5, 6, 7), 60)));
    EXPECT_EQ(name, "tavrel-fieldservice-backup-20260304-050607.json");
    EXPECT_TRUE(BackupService::IsBackupFileName(name));
    EXPECT_FALSE(BackupService::IsBackupFileName("notes.json"));
}

TEST(BackupService, ReplacesAnExistingFileWhollyAndPrivately) {
    test::TempDir dir;
    auto file = dir / "b.json";
    { std::ofstream(file) << std::string(100000, 'x'); }
    ::chmod(file.c_str(), 0644);
    BackupService::Write(file, BackupData{});
    EXPECT_EQ(Mode(file), 0600u);
    EXPECT_EQ(std::filesystem::file_size(file), WriteBackupJson(BackupData{}).size());
    auto copy = dir / "copy.json";
    BackupService::CopyFile(file, copy);
    EXPECT_EQ(Mode(copy), 0600u);
    EXPECT_TRUE(BackupService::Read(copy));
}

TEST(BackupService, RefusesAFileBeyondTheSizeLimitWithoutReadingIt) {
    test::TempDir dir;
    auto file = dir / "huge.json";
    { std::ofstream(file) << "{}"; }
    std::filesystem::resize_file(file, BackupService::kMaxFileBytes + 1);  // sparse
    try {
        BackupService::Read(file);
        ADD_FAILURE() << "read";
    } catch (const FormatError& e) {
        EXPECT_NE(std::string(e.what()).find("larger than 100 MB"), std::string::npos) << e.what();
    }
    EXPECT_THROW(BackupService::Read(dir / "missing.json"), Error);
}

TEST(BackupService, RemovesOnlyItsOwnStaleCopies) {
    test::TempDir dir;
    for (auto name : {"tavrel-fieldservice-backup-20260101-000000.json", "other.json"})
        std::ofstream(dir / name) << "{}";
    BackupService::RemoveStaleCopies(dir.Path());
    EXPECT_FALSE(std::filesystem::exists(dir / "tavrel-fieldservice-backup-20260101-000000.json"));
    EXPECT_TRUE(std::filesystem::exists(dir / "other.json"));
}

}  // namespace
}  // namespace tavrel::core::backup
