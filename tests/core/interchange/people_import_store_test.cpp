// The people import against a real encrypted database.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/common/clock.h"
#include "core/common/errors.h"
#include "core/interchange/people_import.h"
#include "core/storage/stores/people_test_support.h"
#include "support/repository_fixture.h"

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
        auto it = std::find_if(people.begin(), people.end(), [&](const Person& p) { return p.DisplayName == display; });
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
    EXPECT_EQ(result, (PeopleImport::Result{1, 4, 1, 0}));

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
    EXPECT_EQ(Count(repo, "SELECT count(*) FROM sync_state s JOIN sync_outbox o USING (EntityType, EntityId) "
                          "WHERE s.EntityType = 'Person' AND s.EntityId = '" + neu.Id.ToString() +
                          "' AND s.HlcTimestamp = o.HlcTimestamp"),
              1);
}

TEST_F(PeopleImportStoreTest, AnUnreadableFileLeavesTheStoreUnchanged) {
    Stored("Anna", "Anna Meier", PersonStatus::Active);
    const std::string before = storage::test::Snapshot(repo);
    const std::string files[] = {
        "Phone,Group\n123,North\n",        // no name column
        "Name,Group\nAnna,North\n\"Bob,\n",  // a quotation mark left open
        "Name\nAnn\xE9\n",                 // not UTF-8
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
        EXPECT_THROW(PeopleImport::Apply(repo, "Name,Group\nAnna,\nBob,\nCarl,East\nDora,\n", kClock, &partial),
                     DatabaseError);
        EXPECT_EQ(partial, (PeopleImport::Partial{2, 4}));  // Carl's line, after the two people before it
        auto people = repo.People().GetAllPeople();
        ASSERT_EQ(people.size(), 2u);
        EXPECT_EQ(people[0].DisplayName, Text("Anna"));
        EXPECT_EQ(people[1].DisplayName, Text("Bob"));
        // The group saved just before the failing person stays, as it would after a single save of it.
        ASSERT_EQ(repo.GroupsAndLinks().GetAllServiceGroups().size(), 1u);
        EXPECT_EQ(Count(repo, "SELECT count(*) FROM sync_state"), 3);
    }
}

// A list save that the token stops names the first save it did not keep, as a refused one would.
TEST_F(PeopleImportStoreTest, AStoppedListSaveNamesTheFirstSaveNotKept) {
    const std::vector<storage::PersonSave> saves{{std::nullopt, storage::test::BarePerson("Anna")},
                                                 {std::nullopt, storage::test::BarePerson("Bob")}};
    std::stop_source stop;
    stop.request_stop();
    std::optional<std::size_t> failed;
    EXPECT_THROW(repo.People().SavePeople(saves, &failed, stop.get_token()), OperationCanceledError);
    EXPECT_EQ(failed, std::optional<std::size_t>(0));
    EXPECT_TRUE(repo.People().GetAllPeople().empty());
}

}  // namespace
}  // namespace tavrel::core::interchange
