#include "core/backup/backup_service.h"

#include <dlfcn.h>
#include <sys/resource.h>
#include <grp.h>
#include <sys/wait.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <fstream>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/backup/backup_json.h"
#include "core/common/entity_json.h"
#include "core/common/errors.h"
#include "core/storage/standard_duty_type_seeder.h"
#include "support/access_list.h"
#include "support/backup_sample.h"
#include "support/repository_fixture.h"

namespace {

// A step of the process on the disk while a test records it: a flush ("flush", the path then and, for a file,
// its size then) or a rename ("rename", the path renamed and the name it took).
struct Flush {
    std::string Step;
    std::string Path;
    long long Size;
    std::string To;
};
// The next flush of a file, of a folder, or the next rename, that fails with this error while recording.
enum class Fault { None, FileFlush, FolderFlush, Rename };
std::mutex gFlushMutex;
bool gRecording = false;
Fault gFault = Fault::None;
int gFaultError = 0;
std::vector<Flush> gFlushes;

std::string PathOf(int fd) {
    char target[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

// Whether the step fails as planned; the plan is then spent.
bool Fails(Fault step) {
    if (!gRecording || gFault != step) return false;
    gFault = Fault::None;
    errno = gFaultError;
    return true;
}

}  // namespace

// Counts each flush of the process on its way to the system's own.
extern "C" int fsync(int fd) {
    using Real = int (*)(int);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "fsync"));
    {
        std::lock_guard lock(gFlushMutex);
        if (gRecording) {
            struct stat st {};
            const bool known = ::fstat(fd, &st) == 0;
            gFlushes.push_back({"flush", PathOf(fd),
                                known && S_ISREG(st.st_mode) ? static_cast<long long>(st.st_size) : -1, {}});
            if (known && Fails(S_ISDIR(st.st_mode) ? Fault::FolderFlush : Fault::FileFlush)) return -1;
        }
    }
    return real(fd);
}

extern "C" int renameat(int fromDir, const char* from, int toDir, const char* to) {
    using Real = int (*)(int, const char*, int, const char*);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "renameat"));
    {
        std::lock_guard lock(gFlushMutex);
        if (gRecording) {
            gFlushes.push_back({"rename", PathOf(fromDir) + "/" + from, -1, PathOf(toDir) + "/" + to});
            if (Fails(Fault::Rename)) return -1;
        }
    }
    return real(fromDir, from, toDir, to);
}

namespace tavrel::core::backup {
namespace {

// The flushes and renames made while it lives; the fault, when given, is met by the first step of its kind.
struct FlushRecording {
    explicit FlushRecording(Fault fault = Fault::None, int error = 0) {
        std::lock_guard lock(gFlushMutex);
        gFlushes.clear();
        gFault = fault;
        gFaultError = error;
        gRecording = true;
    }
    ~FlushRecording() {
        std::lock_guard lock(gFlushMutex);
        gRecording = false;
        gFault = Fault::None;
    }
    FlushRecording(const FlushRecording&) = delete;
    FlushRecording& operator=(const FlushRecording&) = delete;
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
    RestoreProgress progress;
    BackupService::RestoreIntoNewDatabase(target.repo, *read, progress);
    EXPECT_EQ(synchronous(), before);
    // Every item written was counted, once.
    const std::size_t items = 1 + read->Groups.size() + read->People.size() + read->DutyAssignments.size() +
                              read->MeetingTimes.size() + read->Assignments.size() + read->Unavailability.size() +
                              read->CircuitOverseerVisits.size();
    EXPECT_EQ(progress.Total.load(), items);
    EXPECT_EQ(progress.Written.load(), items);
    EXPECT_EQ(progress.Text(), fmt::format("Restoring the backup\u2026 {} of {} items written.", items, items));
    BackupData again = BackupService::Export(target.repo, clock);
    test::ExpectSameFields(exported, again, "$");
    // The restored rows keep the stamps of the file.
    EXPECT_EQ(again.People[0].UpdatedAt, Instant(Date(2026, 4, 1), TimeOfDay(8, 0), 120));
}

// A backup written, and its copy where the user chose, each over an earlier one: a new file beside the name is
// flushed whole, then renamed over the name, then the folder is flushed, and nothing follows before the call
// returns and the page says it is saved.
TEST(BackupService, AWrittenOrCopiedBackupIsOnTheDiskWithItsNameWhenTheCallReturns) {
    TempRepository source;
    BackupService::Restore(source.repo, test::SampleBackup(30, 2, Date(2025, 1, 1)));
    const BackupData data = BackupService::Export(source.repo);
    test::TempDir dir;
    std::filesystem::create_directory(dir / "chosen");
    const auto written = std::filesystem::canonical(dir.Path()) / "backup.json";
    const auto copied = std::filesystem::canonical(dir.Path()) / "chosen" / "copy.json";
    std::ofstream(written) << "an earlier backup";
    std::ofstream(copied) << "an earlier copy";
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
        ASSERT_EQ(flushes.size(), 3u);
        const std::filesystem::path made = flushes[0].Path;
        EXPECT_EQ(flushes[0].Step, "flush");
        EXPECT_EQ(made.parent_path(), file.parent_path());
        EXPECT_NE(made, file);
        EXPECT_EQ(flushes[0].Size, size) << "the new file was not flushed whole";
        EXPECT_EQ(flushes[1].Step, "rename");
        // The new file gets its hidden name beside the file once it is flushed.
        EXPECT_EQ(std::filesystem::path(flushes[1].Path).parent_path(), file.parent_path());
        EXPECT_NE(flushes[1].Path, file.string());
        EXPECT_EQ(flushes[1].To, file.string());
        EXPECT_EQ(flushes[2].Step, "flush");
        EXPECT_EQ(flushes[2].Path, file.parent_path().string()) << "the folder was not flushed last";
        EXPECT_EQ(Mode(file), 0600u);
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "chosen"), {}), 1);
}

std::string Bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> Names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

constexpr uid_t kUser = 54322;       // the user who saves, in the cases that need two users
constexpr uid_t kOtherUser = 54321;  // a local user who is not the one saving

// Runs the save in a child process, as `uid` when given; the kind of its DatabaseError, or -1 when it saved,
// -2 for any other failure.
int SaveInChild(const std::function<void()>& save, std::optional<uid_t> uid, std::optional<rlim_t> fileLimit) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (uid && (::setgid(*uid) != 0 || ::setuid(*uid) != 0)) ::_exit(100);
        if (fileLimit) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{*fileLimit, *fileLimit};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(101);
        }
        try {
            save();
        } catch (const DatabaseError& e) {
            ::_exit(static_cast<int>(e.Kind));
        } catch (...) {
            ::_exit(102);
        }
        ::_exit(99);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -3;
    const int code = WEXITSTATUS(status);
    return code == 99 ? -1 : code >= 100 ? -2 - (code - 100) : code;
}

// A save that fails at any step, or meets a link or another user's file at the chosen name: what was there
// stays byte for byte (a link and its target both), no new file is left beside it, and the earlier backup
// still reads. Only a failing flush of the folder, after the rename, leaves the new backup at the name.
TEST(BackupService, AFailedSaveLeavesWhatWasAtTheNameByteForByteAndNoFileBeside) {
    TempRepository source;
    BackupService::Restore(source.repo, test::SampleBackup(30, 2, Date(2025, 1, 1)));
    const BackupData newer = BackupService::Export(source.repo);
    const BackupData earlier = test::SampleBackup(3, 1, Date(2024, 1, 1));
    struct Case {
        const char* what;
        Fault fault;
        int error;
        bool twoUsers;                    // the save runs as kUser, in a child
        std::optional<rlim_t> fileLimit;  // the save runs in a child under this file-size limit
        mode_t folderMode;
        enum { File, OthersFile, OthersLink } there;
        int kind;          // the save's DatabaseError's kind, or -1 when it saves
        bool replaced;     // the name holds the new backup afterwards
    };
    const Case cases[] = {
        {"a write cut short by the file-size limit", Fault::None, 0, false, 64 * 1024, 0700, Case::File,
         static_cast<int>(DatabaseFailure::FileTooLarge), false},
        {"a failing flush of the new file", Fault::FileFlush, EIO, false, {}, 0700, Case::File,
         static_cast<int>(DatabaseFailure::Io), false},
        {"a failing rename", Fault::Rename, ENOSPC, false, {}, 0700, Case::File,
         static_cast<int>(DatabaseFailure::Full), false},
        {"a failing flush of the folder after the rename", Fault::FolderFlush, EIO, false, {}, 0700, Case::File,
         static_cast<int>(DatabaseFailure::NotConfirmed), true},
        {"another user's file in a sticky folder open to all", Fault::None, 0, true, {}, 01777, Case::OthersFile,
         static_cast<int>(DatabaseFailure::ReadOnly), false},
        {"another user's link to the user's file in a sticky folder open to all", Fault::None, 0, true, {},
         01777, Case::OthersLink, static_cast<int>(DatabaseFailure::ReadOnly), false},
        {"another user's link to the user's file in a folder open to all", Fault::None, 0, true, {}, 0777,
         Case::OthersLink, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.twoUsers && ::geteuid() != 0) {
            ADD_FAILURE() << "needs root, to run the save as another user";
            continue;
        }
        test::TempDir dir;
        ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
        const auto folder = std::filesystem::canonical(dir.Path()) / "chosen";
        const auto mine = std::filesystem::canonical(dir.Path()) / "mine";
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
        ASSERT_EQ(::mkdir(mine.c_str(), 0700), 0);
        const auto name = folder / "backup.json";
        // The file whose bytes must stay: the earlier backup at the name, or the link's target.
        const bool link = c.there == Case::OthersLink;
        const auto kept = link ? mine / "earlier.json" : name;
        BackupService::Write(kept, earlier);
        ::chmod(kept.c_str(), 0644);
        if (link) std::filesystem::create_symlink(kept, name);
        if (c.twoUsers) {
            ASSERT_EQ(::chown(mine.c_str(), kUser, kUser), 0);
            ASSERT_EQ(::chown(kept.c_str(), kUser, kUser), 0);
            if (c.folderMode == 0700) {
                ASSERT_EQ(::chown(folder.c_str(), kUser, kUser), 0);
            }
        }
        // Planted by the other user.
        if (c.there == Case::OthersFile) {
            ASSERT_EQ(::chown(name.c_str(), kOtherUser, kOtherUser), 0);
        }
        if (link) {
            ASSERT_EQ(::lchown(name.c_str(), kOtherUser, kOtherUser), 0);
        }
        const std::string before = Bytes(kept);
        const auto namesBefore = Names(folder);

        int kind = -1;
        {
            FlushRecording recording(c.fault, c.error);
            auto save = [&] { BackupService::Write(name, newer); };
            if (c.twoUsers || c.fileLimit) {
                kind = SaveInChild(save, c.twoUsers ? std::optional<uid_t>(kUser) : std::nullopt, c.fileLimit);
            } else {
                try {
                    save();
                } catch (const DatabaseError& e) {
                    kind = static_cast<int>(e.Kind);
                } catch (...) {
                    kind = -2;
                }
            }
        }
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(Names(folder), namesBefore) << "a file was left beside the name, or the name went";
        if (link || !c.replaced) {
            EXPECT_TRUE(Bytes(kept) == before) << "the earlier file changed";
        }
        if (link) {
            EXPECT_EQ(Mode(kept), 0644u) << "the link's target was narrowed";
            EXPECT_EQ(std::filesystem::is_symlink(name), !c.replaced);
        }
        if (c.replaced) {
            EXPECT_TRUE(Bytes(name) == WriteBackupJson(newer)) << "the new backup is not at the name";
            EXPECT_EQ(Mode(name), 0600u);
        } else {
            std::optional<BackupData> read;
            EXPECT_NO_THROW(read = BackupService::Read(name)) << "the earlier backup no longer reads";
            EXPECT_EQ(read ? read->People.size() : 0u, earlier.People.size());
        }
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

// The clean-up of earlier runs' copies, run as a user who is not root, removes only the user's own plain
// files of the backup names in a folder that is the user's alone: another user who may write ~/.cache (by its
// access list, or by the home's default list that a program making ~/.cache passed on) or who made a cache
// in /tmp first, and who points the folder of copies at the user's own backups, gets none of them removed;
// nor does a link, a second name or another user's file in the user's own folder.
TEST(BackupService, StaleCopiesGoOnlyFromTheUsersOwnFolderAndNeverTheUsersBackupsElsewhere) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run as a user who is not root and plant as another";
    namespace fs = std::filesystem;
    constexpr uid_t kUser = 54321, kOther = 54322;
    const std::string kStale = "tavrel-fieldservice-backup-20260101-000000.json";
    // What a write killed before its rename left there in an earlier version.
    const std::string kLeftover = ".tavrel-fieldservice-backup-20260105-000000.json.0123456789ab.part";
    const std::string kKept[] = {"tavrel-fieldservice-backup-20261201-101010.json",
                                 "tavrel-fieldservice-backup-20261215-101010.json"};
    auto own = [](const fs::path& p, uid_t uid) { ASSERT_EQ(::lchown(p.c_str(), uid, uid), 0); };
    auto folder = [&](const fs::path& p, mode_t mode, uid_t uid) {
        ASSERT_EQ(::mkdir(p.c_str(), mode), 0) << p;
        ASSERT_EQ(::chmod(p.c_str(), mode), 0);
        own(p, uid);
    };
    auto file = [&](const fs::path& p, uid_t uid, const std::string& text) {
        std::ofstream(p) << text;
        ::chmod(p.c_str(), 0600);
        own(p, uid);
    };
    // The other user's folders of copies at `cache`, the last a link to the user's backups.
    auto planted = [&](const fs::path& cache, const fs::path& backups) {
        folder(cache / "Tavrel", 0755, kOther);
        folder(cache / "Tavrel/tavrel", 0755, kOther);
        fs::create_directory_symlink(backups, cache / "Tavrel/tavrel/backup");
        own(cache / "Tavrel/tavrel/backup", kOther);
    };
    struct Case {
        const char* what;
        // Makes the cache under the home (or elsewhere under `top`) and gives the folder of copies.
        std::function<fs::path(const fs::path& top, const fs::path& home)> plant;
        bool staleGoes;  // the user's own copy in the folder is removed
    };
    const Case cases[] = {
        {"an access list on ~/.cache lets another write it",
         [&](const fs::path&, const fs::path& home) {
             folder(home / ".cache", 0770, kUser);
             EXPECT_TRUE(test::SetAccessList(home / ".cache", "u::rwx,u:54322:rwx,g::---,m::rwx,o::---"));
             planted(home / ".cache", home / "Documents");
             return home / ".cache/Tavrel/tavrel/backup";
         },
         false},
        {"the home's default list passed on to ~/.cache",
         [&](const fs::path&, const fs::path& home) {
             EXPECT_TRUE(test::SetAccessList(home, "u::rwx,u:54322:rwx,g::r-x,m::rwx,o::r-x", true));
             EXPECT_EQ(::mkdir((home / ".cache").c_str(), 0777), 0);  // as a program makes it
             own(home / ".cache", kUser);
             planted(home / ".cache", home / "Documents");
             return home / ".cache/Tavrel/tavrel/backup";
         },
         false},
        {"a cache in /tmp that another user made first",
         [&](const fs::path& top, const fs::path& home) {
             folder(top / "tmp", 01777, 0);
             folder(top / "tmp/cache", 0755, kOther);
             planted(top / "tmp/cache", home / "Documents");
             return top / "tmp/cache/Tavrel/tavrel/backup";
         },
         false},
        {"the user's own link at the folder's name",
         [&](const fs::path&, const fs::path& home) {
             for (auto p : {".cache", ".cache/Tavrel", ".cache/Tavrel/tavrel"}) folder(home / p, 0700, kUser);
             fs::create_directory_symlink(home / "Documents", home / ".cache/Tavrel/tavrel/backup");
             own(home / ".cache/Tavrel/tavrel/backup", kUser);
             return home / ".cache/Tavrel/tavrel/backup";
         },
         false},
        {"the folder of copies open to all",
         [&](const fs::path&, const fs::path& home) {
             for (auto p : {".cache", ".cache/Tavrel", ".cache/Tavrel/tavrel"}) folder(home / p, 0700, kUser);
             folder(home / ".cache/Tavrel/tavrel/backup", 0777, kUser);
             file(home / ".cache/Tavrel/tavrel/backup" / kStale, kUser, "{}");
             return home / ".cache/Tavrel/tavrel/backup";
         },
         false},
        {"the user's own closed folder, with a link, a second name and another user's file in it",
         [&](const fs::path&, const fs::path& home) {
             for (auto p : {".cache", ".cache/Tavrel", ".cache/Tavrel/tavrel", ".cache/Tavrel/tavrel/backup"})
                 folder(home / p, 0700, kUser);
             const auto copies = home / ".cache/Tavrel/tavrel/backup";
             file(copies / kStale, kUser, "{}");
             file(copies / kLeftover, kUser, "{}");
             fs::create_symlink(home / "Documents" / kKept[0],
                                copies / "tavrel-fieldservice-backup-20260102-000000.json");
             own(copies / "tavrel-fieldservice-backup-20260102-000000.json", kUser);
             fs::create_hard_link(home / "Documents" / kKept[1],
                                  copies / "tavrel-fieldservice-backup-20260103-000000.json");
             file(copies / "tavrel-fieldservice-backup-20260104-000000.json", kOther, "theirs");
             file(copies / "other.json", kUser, "mine");
             return copies;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        ::chmod(dir.Path().c_str(), 0755);
        const auto top = dir / "top";
        const auto home = top / "home";
        folder(top, 0755, 0);
        folder(home, 0755, kUser);
        folder(home / "Documents", 0700, kUser);
        for (const auto& name : kKept) file(home / "Documents" / name, kUser, "the user's backup " + name);
        const fs::path copies = c.plant(top, home);
        // Every entry under `top`, links told apart.
        auto listing = [&] {
            std::map<std::string, bool> found;
            for (const auto& e : fs::recursive_directory_iterator(top))
                found[e.path().string()] = e.is_symlink();
            return found;
        };
        auto before = listing();

        const pid_t child = ::fork();
        if (child == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(kUser) != 0 || ::setuid(kUser) != 0) ::_exit(3);
            BackupService::RemoveStaleCopies(copies);
            ::_exit(0);
        }
        int status = -1;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

        int deleted = 0;
        for (const auto& name : kKept) {
            if (!fs::exists(home / "Documents" / name)) {
                ++deleted;
                continue;
            }
            std::ifstream in(home / "Documents" / name);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the user's backup " + name);
        }
        EXPECT_EQ(deleted, 0) << "of the user's backups deleted";
        if (c.staleGoes) {
            before.erase((copies / kStale).string());
            before.erase((copies / kLeftover).string());
        }
        EXPECT_EQ(listing(), before);
    }
}

}  // namespace
}  // namespace tavrel::core::backup
