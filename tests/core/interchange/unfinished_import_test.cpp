// An import of people cut short by a kill: what its progress told last, what a fresh open finds, and what the
// next start tells of it, once.
#include "core/interchange/unfinished_import.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/common/errors.h"
#include "core/interchange/people_import.h"
#include "core/storage/database/kept_file.h"
#include "core/storage/repository.h"
#include "support/repository_fixture.h"
#include "support/syscall_trap.h"
#include "support/temp_dir.h"

namespace tavrel::core::interchange {
namespace {

const FixedClock kClock(Instant(Date(2024, 5, 6), TimeOfDay(10, 30)));

// A fixed clock whose process is killed at its `killAt`-th reading: in the middle of a save.
class KillingClock final : public IClock {
public:
    explicit KillingClock(int killAt) : killAt_(killAt) {}
    Instant UtcNow() const override {
        if (++readings_ == killAt_) ::kill(::getpid(), SIGKILL);
        return clock_.UtcNow();
    }
    Date Today() const override { return clock_.Today(); }
    Instant LocalNow() const override { return clock_.LocalNow(); }

private:
    FixedClock clock_{Instant(Date(2024, 5, 1), TimeOfDay(8, 0))};
    int killAt_;
    mutable std::atomic<int> readings_{0};
};

// The plan's clock, stepped back an hour after its first reading when `stepped`.
class SteppedClock final : public IClock {
public:
    explicit SteppedClock(bool stepped) : stepped_(stepped) {}
    Instant UtcNow() const override {
        const Instant now = kClock.UtcNow();
        if (readings_++ == 0 || !stepped_) return now;
        return Instant::FromUtcTicks(now.UtcTicks() - 60 * kTicksPerMinute);
    }
    Date Today() const override { return kClock.Today(); }
    Instant LocalNow() const override { return kClock.LocalNow(); }

private:
    bool stepped_;
    mutable std::atomic<int> readings_{0};
};

entities::Person Named(const char* name, Instant updated) {
    entities::Person p;
    p.Id = Guid::NewGuid();
    p.DisplayName = p.FullName = name;
    p.UpdatedAt = updated;
    return p;
}

// Forty people on 46 lines (P3 on three lines, P7 on four), new, beside a stored one.
std::string PeopleFileText() {
    std::string text = "Name,Phone\n";
    for (int i = 0; i < 40; ++i) {
        text += fmt::format("P{0},{0}\n", i);
        if (i == 5 || i == 20) text += "p3,x\n";
        if (i == 9 || i == 11 || i == 30) text += "P7,y\n";
    }
    return text;
}

// A child imports the file, telling its progress into a pipe as it comes, and is killed while saving or once
// its last commit is done; the next start finds the import's record and tells how many of its people the store
// holds: what a fresh open finds, which the progress told last, or but for the chunk whose commit the kill came
// after. A person another page saved while the import was under way, and one stored before it whose stamp lies
// between the import's own when the clock was stepped back, are not the import's. Once told, the record is gone.
TEST(UnfinishedImport, AKilledImportIsToldOnceAtTheNextStartWithWhatTheStoreHolds) {
    struct Case {
        std::optional<int> killAt;  // the clock reading that kills the child; none: killed after the import
        bool stepped = false;       // the plan's clock stepped back while it planned
        bool otherPage = false;     // another page saves a person while the import is under way
    };
    const Case cases[] = {{9}, {22}, {31}, {22, true}, {22, false, true}, {std::nullopt, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("kill at {}, stepped {}, other page {}", c.killAt.value_or(0), c.stepped,
                                 c.otherPage));
        tavrel::test::TempDir dir;
        const auto database = dir / "store.db";
        const Instant before = Instant::FromUtcTicks(kClock.UtcNow().UtcTicks() - 30 * kTicksPerMinute);
        {
            storage::SqliteRidedorudureRepository repo(database, tavrel::test::RepositoryKey(), true);
            repo.Initialize();
            repo.People().SavePerson(Named("Stored", before));
        }
        storage::SqliteRidedorudureRepository::ClearAllPools();
        int told[2];
        ASSERT_EQ(pipe(told), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(told[0]);
            try {
                auto clock = std::make_shared<KillingClock>(c.killAt.value_or(0));
                storage::SqliteRidedorudureRepository repo(database, tavrel::test::RepositoryKey(), true,
                                                           clock);
                repo.Db().SetSaveListChunk(4);
                const std::string text = PeopleFileText();
                const PeopleImport::Plan plan = PeopleImport::Prepare(repo, text, SteppedClock(c.stepped));
                ImportUnderWay underWay(database, UnfinishedImportOf("people.csv", plan));
                if (c.otherPage) repo.People().SavePerson(Named("Other page", kClock.UtcNow()));
                PeopleImport::Save(repo, plan, nullptr, [&](std::size_t saved, std::size_t) {
                    const std::string line = fmt::format("{}\n", saved);
                    if (write(told[1], line.data(), line.size()) < 0) _exit(3);
                });
                if (!c.killAt) ::kill(::getpid(), SIGKILL);
            } catch (...) {
                _exit(2);
            }
            _exit(0);  // the import ended before the kill
        }
        close(told[1]);
        std::string progress;
        char buffer[256];
        for (ssize_t n; (n = read(told[0], buffer, sizeof buffer)) > 0;)
            progress.append(buffer, static_cast<std::size_t>(n));
        close(told[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        std::size_t lastTold = 0;
        for (std::size_t at = 0, end; (end = progress.find('\n', at)) != std::string::npos; at = end + 1)
            lastTold = std::stoul(progress.substr(at, end - at));

        struct stat made {};
        ASSERT_EQ(::stat(UnfinishedImportPath(database).c_str(), &made), 0);
        EXPECT_EQ(made.st_mode & 0777, 0600u);
        storage::SqliteRidedorudureRepository fresh(database, tavrel::test::RepositoryKey(), true);
        const std::size_t found = fresh.People().GetAllPeople().size() - 1 - (c.otherPage ? 1 : 0);
        // Never ahead of the store; behind it by no more than the chunk a kill after its commit left untold.
        EXPECT_LE(lastTold, found) << progress;
        EXPECT_LE(found, lastTold + 4) << progress;
        if (c.killAt) EXPECT_LT(found, 40u);
        else EXPECT_EQ(found, 40u);

        const auto record = FindUnfinishedImport(database);
        ASSERT_TRUE(record.has_value());
        const UnfinishedImport& import = record->Import;
        EXPECT_EQ(import.File, "people.csv");
        EXPECT_EQ(import.People, 40u);
        const std::size_t stored = StoredOf(import, fresh.People());
        EXPECT_EQ(stored, found);
        const std::string said = UnfinishedImportText(import, stored);
        if (c.killAt) {
            EXPECT_NE(said.find(fmt::format("{} of its 40 people", stored)), std::string::npos) << said;
        } else {
            EXPECT_NE(said.find("after all its 40 people were stored"), std::string::npos) << said;
            EXPECT_EQ(said.find("the rest"), std::string::npos) << said;
        }
        ForgetUnfinishedImport(database, *record);
        EXPECT_FALSE(FindUnfinishedImport(database).has_value());
        EXPECT_FALSE(std::filesystem::exists(UnfinishedImportPath(database)));
    }
}

// The folder's flush fails once the record has its name: the import does not begin, and no record is left to
// tell the next start of an import that never began.
TEST(UnfinishedImport, ARecordWhoseFolderFlushFailsIsNotLeft) {
    tavrel::test::TempDir dir;
    const auto database = dir / "store.db";
    static int flushes = 0;
    int code = -1;
    // The record's own flush passes; the folder's after the rename fails.
    const auto end = tavrel::test::RunWithCallsAnswered(
        {SYS_fsync}, [] { return ++flushes == 1 ? 0L : -static_cast<long>(EIO); },
        [&] {
            try {
                ImportUnderWay underWay(database, {"people.csv", kClock.UtcNow(), kClock.UtcNow(), 3});
                return 1;
            } catch (const DatabaseError& e) {
                return e.Kind == DatabaseFailure::NotConfirmed ? 0 : 2;
            } catch (...) {
                return 3;
            }
        },
        code);
    if (end == tavrel::test::ChildEnd::NoFilter) GTEST_SKIP() << "no system call filter here";
    ASSERT_EQ(end, tavrel::test::ChildEnd::Ended);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
    EXPECT_FALSE(FindUnfinishedImport(database).has_value());
}

// The record of an import that was cut short, found at a start, is forgotten by the file read: an import begun
// since then holds its own record under that name, which the start neither tells nor removes.
TEST(UnfinishedImport, TheStartForgetsOnlyTheRecordItRead) {
    tavrel::test::TempDir dir;
    const auto database = dir / "store.db";
    const UnfinishedImport cut{"cut.csv", kClock.UtcNow(), kClock.UtcNow(), 5};
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        try {
            ImportUnderWay underWay(database, cut);
            ::kill(::getpid(), SIGKILL);
        } catch (...) {
        }
        _exit(2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;

    auto found = FindUnfinishedImport(database);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->Import, cut);
    {
        const UnfinishedImport now{"now.csv", kClock.UtcNow(), kClock.UtcNow(), 2};
        ImportUnderWay underWay(database, now);
        EXPECT_FALSE(FindUnfinishedImport(database).has_value()) << "an import under way is not told";
        ForgetUnfinishedImport(database, *found);
        EXPECT_TRUE(std::filesystem::exists(UnfinishedImportPath(database)));
    }
    EXPECT_FALSE(std::filesystem::exists(UnfinishedImportPath(database)));
}

// A record that the earlier version wrote, without its people, is still read: its people are those stamped
// within its instants, never more than it saves.
TEST(UnfinishedImport, ARecordOfTheEarlierVersionIsStillRead) {
    tavrel::test::TempDir dir;
    const auto database = dir / "store.db";
    const Instant at = kClock.UtcNow();
    storage::SqliteRidedorudureRepository repo(database, tavrel::test::RepositoryKey(), true);
    repo.Initialize();
    for (const char* name : {"Anna", "Ben", "Cleo"}) repo.People().SavePerson(Named(name, at));
    repo.People().SavePerson(Named("Dora", Instant::FromUtcTicks(at.UtcTicks() - kTicksPerMinute)));
    storage::ReplaceKeptFile(UnfinishedImportPath(database),
                             fmt::format("Tavrel people import\nfrom {0}\nto {0}\npeople {1}\nfile old\nname.csv",
                                         at.UtcTicks(), 7));
    const auto found = FindUnfinishedImport(database);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->Import, (UnfinishedImport{"old\nname.csv", at, at, 7}));
    EXPECT_EQ(StoredOf(found->Import, repo.People()), 3u);
    EXPECT_EQ(StoredOf({"old.csv", at, at, 2}, repo.People()), 2u);
}

}  // namespace
}  // namespace tavrel::core::interchange
