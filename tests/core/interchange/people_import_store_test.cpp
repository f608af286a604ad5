// The people import against a real encrypted database.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/common/clock.h"
#include "core/common/errors.h"
#include "core/interchange/people_import.h"
#include "core/storage/standard_duty_type_seeder.h"
#include "core/storage/stores/people_test_support.h"
#include "support/repository_fixture.h"
#include "support/stopping_clock.h"

namespace tavrel::core::interchange {
namespace {

using entities::Person;
using entities::PersonStatus;
using entities::ServiceGroup;
using storage::test::Count;

const FixedClock kClock(Instant(Date(2024, 5, 6), TimeOfDay(10, 30)));

class PeopleImportStoreTest : public ::testing::Test {
protected:
    Person Stored(const char* display, const char* full, PersonStatus status) {
        Person p = storage::test::BarePerson(display);
        p.FullName = full;
        p.Status = status;
        p.PhoneNumber = "030 1";
        p.UpdatedBy = Guid::NewGuid();
        repo.People().SavePerson(p);
        return p;
    }
    const Person& Named(const std::vector<Person>& people, const char* display) {
        auto it = std::find_if(people.begin(), people.end(),
                               [&](const Person& p) { return p.DisplayName == display; });
        EXPECT_NE(it, people.end()) << display;
        return *it;
    }

    tavrel::test::TempRepository fixture;
    storage::SqliteRidedorudureRepository& repo = fixture.repo;
};

TEST_F(PeopleImportStoreTest, CreatesAndMatchesPeopleAndMakesEachNewGroupOnce) {
    ServiceGroup north{Guid::NewGuid(), "North", {}, {}};
    repo.GroupsAndLinks().SaveServiceGroup(north);
    Person moved = Stored("Mia", "Mia Moved", PersonStatus::Moved);
    Person idle = Stored("Ida", "Ida Idle", PersonStatus::Idle);
    Person active = Stored("Abe", "Abe Active", PersonStatus::Active);
    const std::string file =
        "Name,Full Name,Phone,Group,Active,Moved\n"
        "MIA,,,north,yes,\n"               // matched ignoring case; moved stays moved; the stored group
        "Ida Ida,Ida Idle,,NORTH ,yes,\n"  // matched by full name; idle becomes active
        "abe,,0171,South,no,\n"            // active becomes idle; a new group
        "Neu,,,SOUTH,,yes\n"               // new person, moved; the group made by the line before
        "Neu,,040,,,\n";                   // the person the line before made

    auto result = PeopleImport::Apply(repo, file, kClock);
    EXPECT_EQ(result, (PeopleImport::Result{1, 3, 1, 0, {{5, 6}}, {}}));

    auto people = repo.People().GetAllPeople();
    ASSERT_EQ(people.size(), 4u);
    auto groups = repo.GroupsAndLinks().GetAllServiceGroups();
    ASSERT_EQ(groups.size(), 2u);
    const ServiceGroup& south = groups[0].Id == north.Id ? groups[1] : groups[0];
    EXPECT_EQ(south.Name, Text("South"));

    const Person& mia = Named(people, "MIA");
    EXPECT_EQ(mia.Id, moved.Id);
    EXPECT_EQ(mia.Status, PersonStatus::Moved);
    EXPECT_EQ(mia.ServiceGroupId, north.Id);
    EXPECT_EQ(mia.PhoneNumber, Text("030 1"));  // a blank phone keeps the stored one
    EXPECT_EQ(mia.UpdatedBy, moved.UpdatedBy);
    EXPECT_EQ(mia.UpdatedAt, kClock.UtcNow());
    const Person& ida = Named(people, "Ida Ida");
    EXPECT_EQ(ida.Id, idle.Id);
    EXPECT_EQ(ida.Status, PersonStatus::Active);
    EXPECT_EQ(ida.ServiceGroupId, north.Id);
    const Person& abe = Named(people, "abe");
    EXPECT_EQ(abe.Id, active.Id);
    EXPECT_EQ(abe.Status, PersonStatus::Idle);
    EXPECT_EQ(abe.PhoneNumber, Text("0171"));
    EXPECT_EQ(abe.ServiceGroupId, south.Id);
    const Person& neu = Named(people, "Neu");
    EXPECT_EQ(neu.FullName, Text("Neu"));
    EXPECT_EQ(neu.Status, PersonStatus::Moved);
    EXPECT_EQ(neu.PhoneNumber, Text("040"));
    EXPECT_EQ(neu.ServiceGroupId, south.Id);
    EXPECT_EQ(neu.CreatedAt, kClock.UtcNow());

    // Every save is stamped as a single save would be: one state per person and group.
    EXPECT_EQ(Count(repo, "SELECT count(*) FROM sync_state WHERE EntityType = 'Person'"), 4);
    EXPECT_EQ(Count(repo, "SELECT count(*) FROM sync_state WHERE EntityType = 'ServiceGroup'"), 2);
    EXPECT_EQ(Count(repo,
                    "SELECT count(*) FROM sync_state s JOIN sync_outbox o USING (EntityType, EntityId) "
                    "WHERE s.EntityType = 'Person' AND s.EntityId = '" +
                        neu.Id.ToString() + "' AND s.HlcTimestamp = o.HlcTimestamp"),
              1);
}

TEST_F(PeopleImportStoreTest, AnUnreadableFileLeavesTheStoreUnchanged) {
    Stored("Anna", "Anna Meier", PersonStatus::Active);
    const std::string before = storage::test::Snapshot(repo);
    const std::string files[] = {
        "Phone,Group\n123,North\n",          // no name column
        "Name,Group\nAnna,North\n\"Bob,\n",  // a quotation mark left open
        "Name\nAnn\xE9\n",                   // not UTF-8
        [] {                                 // more lines than any list of people has
            std::string text = "Name\n";
            for (std::size_t i = 0; i <= PeopleImport::kMaxLines; ++i) text += "a\n";
            return text;
        }(),
        "Name;Telefon,Handy\nAnna;1,2\n",  // a header that reads two ways
    };
    for (const std::string& file : files) {
        EXPECT_THROW(PeopleImport::Apply(repo, file, kClock), FormatError) << file;
        EXPECT_EQ(storage::test::Snapshot(repo), before) << file;
    }
}

// The failing save leaves nothing of itself, also when it fails after its row was written (in its change
// records); the saves before it stay.
TEST_F(PeopleImportStoreTest, AFailedSaveKeepsTheSavesBeforeIt) {
    const char* const triggers[] = {
        "CREATE TRIGGER fail BEFORE INSERT ON Person WHEN NEW.DisplayName = 'Carl' "
        "BEGIN SELECT RAISE(ABORT, 'injected'); END",
        "CREATE TRIGGER fail BEFORE INSERT ON sync_outbox "
        "WHEN NEW.EntityId = (SELECT Id FROM Person WHERE DisplayName = 'Carl') "
        "BEGIN SELECT RAISE(ABORT, 'injected'); END",
    };
    for (const char* trigger : triggers) {
        SCOPED_TRACE(trigger);
        {
            auto c = repo.Open();
            c->Execute("DELETE FROM Person");
            c->Execute("DELETE FROM ServiceGroup");
            c->Execute("DELETE FROM sync_state");
            c->Execute("DROP TRIGGER IF EXISTS fail");
            c->Execute(trigger);
        }
        PeopleImport::Partial partial;
        EXPECT_THROW(
            PeopleImport::Apply(repo, "Name,Group\nAnna,\nBob,\nCarl,East\nDora,\n", kClock, &partial),
            DatabaseError);
        EXPECT_EQ(partial,
                  (PeopleImport::Partial{2, 4, 4, true}));  // Carl's line, after the two people before it
        auto people = repo.People().GetAllPeople();
        ASSERT_EQ(people.size(), 2u);
        EXPECT_EQ(people[0].DisplayName, Text("Anna"));
        EXPECT_EQ(people[1].DisplayName, Text("Bob"));
        // The group saved just before the failing person stays, as it would after a single save of it.
        ASSERT_EQ(repo.GroupsAndLinks().GetAllServiceGroups().size(), 1u);
        EXPECT_EQ(Count(repo, "SELECT count(*) FROM sync_state"), 3);
    }
}

// The saves before a failed one run anew in its chunk: a person that several of them name is stored with
// every one of its lines before the failure, as made the first time.
TEST_F(PeopleImportStoreTest, APersonOfSeveralLinesKeepsEachOfThemWhenALaterSaveFails) {
    {
        auto c = repo.Open();
        c->Execute(
            "CREATE TRIGGER fail BEFORE INSERT ON Person WHEN NEW.DisplayName = 'Carl' "
            "BEGIN SELECT RAISE(ABORT, 'injected'); END");
    }
    PeopleImport::Partial partial;
    EXPECT_THROW(PeopleImport::Apply(repo,
                                     "Name,Full Name,Phone,Mobile,Group\n"
                                     "Anna,Anna Berg,1,,North\n"
                                     "Bob,,,,\n"
                                     "anna,Anna Berg,,2,\n"
                                     "Anni,Anna Berg,3,,South\n"
                                     "Carl,,,,\n",
                                     kClock, &partial),
                 DatabaseError);
    EXPECT_EQ(partial, (PeopleImport::Partial{2, 6, 6, true}));  // Anna (three lines) and Bob
    auto people = repo.People().GetAllPeople();
    ASSERT_EQ(people.size(), 2u);
    const Person& anna = Named(people, "Anni");
    EXPECT_EQ(anna.FullName, Text("Anna Berg"));
    EXPECT_EQ(anna.PhoneNumber, Text("3"));
    EXPECT_EQ(anna.MobilePhone, Text("2"));
    EXPECT_EQ(anna.CreatedAt, kClock.UtcNow());
    auto groups = repo.GroupsAndLinks().GetAllServiceGroups();
    ASSERT_EQ(groups.size(), 2u);
    const ServiceGroup& south = groups[0].Name == Text("South") ? groups[0] : groups[1];
    EXPECT_EQ(anna.ServiceGroupId, south.Id);
    EXPECT_EQ(Named(people, "Bob").FullName, Text("Bob"));
    EXPECT_EQ(Count(repo, "SELECT count(*) FROM sync_state WHERE EntityType = 'Person'"), 2);
}

// The import tells, after each commit, the people stored so far of those it saves, whatever lines the file
// spends on them; a line without a name and a person's new group take no turn of their own. What it told
// last is what a fresh read holds.
TEST_F(PeopleImportStoreTest, TellsThePeopleCommittedOfThoseItSaves) {
    repo.Db().SetSaveListChunk(2);
    // Saves: North, Anna | Bob, Cleo | anna, Dan.
    const std::string file = "Name,Group\nAnna,North\n\"Bob\nBrown\",North\n,South\nCleo,\nanna,\nDan,\n\n";
    std::vector<std::pair<std::size_t, std::size_t>> told;
    PeopleImport::Apply(repo, file, kClock, nullptr,
                        [&](std::size_t saved, std::size_t people) { told.emplace_back(saved, people); });
    const std::vector<std::pair<std::size_t, std::size_t>> expected = {{1, 4}, {3, 4}, {4, 4}};
    EXPECT_EQ(told, expected);
    EXPECT_EQ(repo.People().GetAllPeople().size(), 4u);
}

// The result counts people, not lines: a person that three lines name is made once or changed once, and the
// counts are those of the people a fresh open finds.
TEST_F(PeopleImportStoreTest, APersonOnThreeLinesCountsOnce) {
    const Person eva = Stored("Eva", "Eva Stern", PersonStatus::Active);
    struct Case {
        const char* file;
        int created, updated;
    } cases[] = {
        {"Name,Phone\nAnna,1\nanna,2\nANNA,3\n", 1, 0},
        {"Name,Phone\nEva,1\nEVA,2\neva,3\n", 0, 1},
        {"Name,Phone\nAnna,1\nEva,2\nanna,3\nBen,4\neva,5\nAnna,6\n", 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        for (const Person& p : repo.People().GetAllPeople())
            if (p.Id != eva.Id) repo.People().DeletePerson(p.Id);
        const PeopleImport::Result result = PeopleImport::Apply(repo, c.file, kClock);
        EXPECT_EQ(result.Created, c.created);
        EXPECT_EQ(result.Updated, c.updated);
        storage::SqliteRidedorudureRepository::ClearAllPools();
        storage::SqliteRidedorudureRepository fresh(fixture.dir / "store.db", tavrel::test::RepositoryKey(),
                                                    true);
        int imported = 0;
        for (const Person& p : fresh.People().GetAllPeople()) imported += p.UpdatedAt == kClock.UtcNow();
        EXPECT_EQ(imported, c.created + c.updated);
        EXPECT_EQ(static_cast<int>(fresh.People().GetAllPeople().size()), 1 + c.created);
    }
}

// A list save that the token stops names the first save it did not keep, as a refused one would.
TEST_F(PeopleImportStoreTest, AStoppedListSaveNamesTheFirstSaveNotKept) {
    const std::vector<storage::PersonSave> saves{{std::nullopt, storage::test::BarePerson("Anna")},
                                                 {std::nullopt, storage::test::BarePerson("Bob")}};
    std::stop_source stop;
    stop.request_stop();
    storage::PeopleSaveProgress progress{5, std::nullopt};
    EXPECT_THROW(repo.People().SavePeople(saves, &progress, stop.get_token()), OperationCanceledError);
    EXPECT_EQ(progress.Failed, std::optional<std::size_t>(0));
    EXPECT_EQ(progress.Kept, 0u);
    EXPECT_TRUE(repo.People().GetAllPeople().empty());
}

// An import committed in chunks of two saves (a group and a person are two), whose second run or commit
// fails: a commit that cannot go through (a deferred reference left dangling) keeps the chunks before it, and
// the import reports exactly the people that a fresh open finds, and the first line it did not keep.
TEST_F(PeopleImportStoreTest, ACutShortImportReportsThePeopleThatAFreshOpenFinds) {
    struct Case {
        const char* dangling;  // whose save leaves the reference that fails the commit
        const char* refused;   // whose save is refused; none when only a commit fails
        PeopleImport::Partial partial;
        const char* text;
    } cases[] = {
        // Chunks: Anna Bob | Carl Dora | Ema. Dora is refused and Carl, run again, cannot be committed.
        {"Carl",
         "Dora",
         {2, 5, 4, true},
         "Line 5 was refused. People saved from the lines before line 4: 2."},
        // Bob is refused; Anna, run again, cannot be committed.
        {"Anna", "Bob", {0, 3, 2, true}, "Line 3 was refused. No person was saved."},
        // Carl is refused and Dora never runs: Anna and Bob's chunk stays.
        {"Dora", "Carl", {2, 4, 4, true}, "Line 4 was refused. People saved from the lines before it: 2."},
        // No save fails; the commit of the second chunk does.
        {"Dora", nullptr, {2, 0, 4, true}, "People saved from the lines before line 4: 2."},
        {"Bob", nullptr, {0, 0, 2, true}, "No person was saved."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dangling << ", " << (c.refused ? c.refused : "-"));
        {
            auto conn = repo.Open();
            conn->ExecuteScript(
                "DELETE FROM Person; DELETE FROM sync_state; DELETE FROM sync_outbox;"
                "DROP TRIGGER IF EXISTS refuse; DROP TRIGGER IF EXISTS dangle; DROP TABLE IF EXISTS child;"
                "DROP TABLE IF EXISTS parent; PRAGMA foreign_keys = ON;"
                "CREATE TABLE parent (id INTEGER PRIMARY KEY);"
                "CREATE TABLE child (pid INTEGER REFERENCES parent (id) DEFERRABLE INITIALLY DEFERRED);");
            conn->Execute(
                std::string("CREATE TRIGGER dangle AFTER INSERT ON Person WHEN NEW.DisplayName = '") +
                c.dangling + "' BEGIN INSERT INTO child VALUES (1); END");
            if (c.refused)
                conn->Execute(
                    std::string("CREATE TRIGGER refuse BEFORE INSERT ON Person WHEN NEW.DisplayName = '") +
                    c.refused + "' BEGIN SELECT RAISE(ABORT, 'refused'); END");
        }
        repo.Db().SetSaveListChunk(2);
        PeopleImport::Partial partial;
        EXPECT_THROW(PeopleImport::Apply(repo, "Name\nAnna\nBob\nCarl\nDora\nEma\n", kClock, &partial),
                     DatabaseError);
        EXPECT_EQ(partial, c.partial);
        EXPECT_EQ(partial.ToString(), c.text);

        storage::SqliteRidedorudureRepository::ClearAllPools();
        storage::SqliteRidedorudureRepository fresh(fixture.dir / "store.db", tavrel::test::RepositoryKey(),
                                                    true);
        EXPECT_EQ(static_cast<int>(fresh.People().GetAllPeople().size()), partial.PeopleSaved);
        EXPECT_EQ(Count(fresh, "SELECT count(*) FROM sync_outbox WHERE EntityType = 'Person'"),
                  partial.PeopleSaved);
    }
}

// A re-import stopped in its plan saves nothing, says so and plans no further than the line it was at;
// stopped in its saves, it keeps the saves before the stop, from the first line on, and says how many people,
// which a fresh open finds.
TEST(PeopleImportStop, AStopInThePlanOrTheSavesTellsWhatAFreshOpenFinds) {
    const Instant earlier(Date(2024, 1, 2), TimeOfDay(9, 0));
    auto lines = [](int count) {
        std::string text = "Name,Group\n";
        for (int i = 0; i < count; ++i) text += fmt::format("P{},G{}\n", i, i % 5);
        return text;
    };
    constexpr int kStored = 20, kLines = 40;
    for (const bool inPlan : {true, false}) {
        SCOPED_TRACE(inPlan ? "plan" : "saves");
        tavrel::test::TempDir dir;
        auto repoClock = std::make_shared<tavrel::test::StoppingClock>(earlier);
        auto repo = std::make_unique<storage::SqliteRidedorudureRepository>(
            dir / "store.db", tavrel::test::RepositoryKey(), true, repoClock);
        repo->Initialize();
        repo->Db().SetSaveListChunk(4);
        PeopleImport::Apply(*repo, lines(kStored), FixedClock(earlier));

        tavrel::test::StoppingClock importClock(kClock.UtcNow());
        std::stop_source stop;
        constexpr int kStopAt = 11;
        (inPlan ? importClock : *repoClock).StopAt(kStopAt, stop);
        PeopleImport::Partial partial;
        EXPECT_THROW(PeopleImport::Apply(*repo, lines(kLines), importClock, &partial, stop.get_token()),
                     OperationCanceledError);
        if (inPlan) {
            EXPECT_EQ(partial, PeopleImport::Partial{});
            EXPECT_LE(importClock.Readings(), kStopAt + 2);
        } else {
            EXPECT_TRUE(partial.SavesBegan);
            EXPECT_GT(partial.PeopleSaved, 0);
            EXPECT_LT(partial.PeopleSaved, kLines);
            EXPECT_EQ(partial.FirstLineNotSaved, static_cast<std::size_t>(partial.PeopleSaved) + 2);
        }

        repo.reset();
        storage::SqliteRidedorudureRepository::ClearAllPools();
        storage::SqliteRidedorudureRepository fresh(dir / "store.db", tavrel::test::RepositoryKey(), true);
        std::vector<std::string> imported;  // the people the stopped import saved, in file order
        const auto people = fresh.People().GetAllPeople();
        for (const Person& p : people)
            if (p.UpdatedAt == kClock.UtcNow()) imported.push_back(*p.DisplayName);
        std::vector<std::string> expected;
        for (int i = 0; i < partial.PeopleSaved; ++i) expected.push_back(fmt::format("P{}", i));
        std::sort(imported.begin(), imported.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(imported, expected);
        EXPECT_EQ(people.size(), static_cast<std::size_t>(std::max(kStored, partial.PeopleSaved)));
    }
}

// Runs the work in a child process whose folder is a file system of the given size, and gives back what the
// work wrote; empty when such a file system cannot be made here.
std::string OnASmallDisk(const std::filesystem::path& folder, int megabytes,
                         const std::function<std::string(const std::filesystem::path&)>& work) {
    int out[2];
    if (pipe(out) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        close(out[0]);
        auto writeAll = [&](const std::string& text) {
            for (std::size_t done = 0; done < text.size();) {
                const ssize_t n = write(out[1], text.data() + done, text.size() - done);
                if (n <= 0) break;
                done += static_cast<std::size_t>(n);
            }
        };
        // A mount of its own, as root or in a user namespace of its own.
        const uid_t uid = getuid();
        const gid_t gid = getgid();
        if (unshare(CLONE_NEWNS) != 0) {
            if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) _exit(0);
            std::ofstream("/proc/self/setgroups") << "deny";
            std::ofstream("/proc/self/uid_map") << fmt::format("{} {} 1", uid, uid);
            std::ofstream("/proc/self/gid_map") << fmt::format("{} {} 1", gid, gid);
        }
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tavrel-test", folder.c_str(), "tmpfs", 0,
                  fmt::format("size={}m,mode=0700", megabytes).c_str()) != 0)
            _exit(0);
        std::string report;
        try {
            report = work(folder);
        } catch (const DatabaseError& e) {
            report = fmt::format("failed: {} (kind {})", e.what(), static_cast<int>(e.Kind));
        } catch (const std::exception& e) {
            report = std::string("failed: ") + e.what();
        }
        writeAll(report.empty() ? "-" : report);
        _exit(0);
    }
    close(out[1]);
    std::string report;
    char buffer[512];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    if (child > 0) waitpid(child, &status, 0);
    return report;
}

std::string ManyPeople(int count) {
    std::string text = "Name,Full Name,Phone,Address,Group\n";
    for (int i = 0; i < count; ++i)
        text += fmt::format("P{0},Person {0},+49 30 {0},\"Weg {0}, Berlin\",Group {1}\n", i, i % 12);
    return text;
}

// An import that fills the disk ends with the disk's error, and the next start on the still full disk (its
// open, schema and standard duty types) opens the database and finds exactly the people the import said it
// kept. Disks of two sizes: a log as long as the import once filled both so that no start could open it.
TEST(PeopleImportOnAFullDisk, TheNextStartOpensWhatTheImportKept) {
    for (int megabytes : {9, 14}) {
        SCOPED_TRACE(megabytes);
        tavrel::test::TempDir dir;
        const std::string report =
            OnASmallDisk(dir.Path(), megabytes, [](const std::filesystem::path& folder) {
                const std::filesystem::path path = folder / "tavrel.db";
                PeopleImport::Partial partial;
                std::string outcome = "no failure";
                {
                    storage::SqliteRidedorudureRepository repo(path, tavrel::test::RepositoryKey(), true);
                    storage::InitializeRepository(repo);
                    try {
                        PeopleImport::Apply(repo, ManyPeople(10000), kClock, &partial);
                    } catch (const DatabaseError& e) {
                        outcome =
                            e.Kind == DatabaseFailure::Full ? "full" : fmt::format("kind {}", int(e.Kind));
                    }
                }
                storage::SqliteRidedorudureRepository::ClearAllPools();
                storage::SqliteRidedorudureRepository next(path, tavrel::test::RepositoryKey(), true);
                storage::InitializeRepository(next);
                const auto found = next.People().GetAllPeople().size();
                return fmt::format(
                    "{}; {}", outcome,
                    partial.PeopleSaved > 0 && found == static_cast<std::size_t>(partial.PeopleSaved)
                        ? "found as kept"
                        : fmt::format("kept {}, found {}", partial.PeopleSaved, found));
            });
        if (report.empty()) GTEST_SKIP() << "no file system of a set size can be mounted here";
        EXPECT_EQ(report, "full; found as kept");
    }
}

}  // namespace
}  // namespace tavrel::core::interchange
