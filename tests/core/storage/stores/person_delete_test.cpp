/*
 * Deletes one of two people whose rows reach into many tables and checks what the cascade removes,
 * what it only unlinks and what it records. The fixture fills the database partly through the
 * stores, which stamp sync state, and partly with direct row writes, which do not. Tombstones are
 * compared in timestamp order, with the person last. Whole-database snapshots then show that a
 * delete which fails or is cancelled changes nothing, and with stamping suppressed the rows still
 * go but no change records appear.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/common/errors.h"
#include "core/storage/frames/row_writer.h"
#include "core/storage/repository.h"
#include "people_test_support.h"
#include "support/repository_fixture.h"

namespace tavrel::core::storage {
namespace {

using test::BarePerson;
using test::Count;
using test::Tombstones;

// Written in the text layout that instants have in the tables, for the rows that bypass the
// stores.
const std::string kStamp = "2024-01-01T00:00:00.0000000+00:00";

// Two people with rows of every dependent kind; the cascade deletes the first.
class PersonDeleteTest : public ::testing::Test {
protected:
    // The saves through the stores come first and leave seven sync states: two people, three
    // absences and two duty links. The rows written after them through UpsertRow get none, which
    // the count of remaining states in the first test relies on.
    PersonDeleteTest() {
        repo.People().SavePerson(p);
        repo.People().SavePerson(q);
        // Both entries cover the same days, so their tombstones are expected in the order they are
        // saved here, u1 before u2.
        for (const Guid& id : {u1, u2}) repo.Absences().SaveUnavailabilityEntry({id, p.Id, Date(2024, 1, 1), Date(2024, 1, 7), {}});
        repo.Absences().SaveUnavailabilityEntry({Guid::NewGuid(), q.Id, Date(2024, 1, 1), Date(2024, 1, 7), "away"});
        repo.GroupsAndLinks().SavePersonDutyTypeAssignment({p.Id, duty});
        repo.GroupsAndLinks().SavePersonDutyTypeAssignment({q.Id, duty});

        auto c = repo.Open();
        auto row = [&](std::string_view table, db::Params values) { UpsertRow(*c, table, values); };
        const std::string pid = p.Id.ToString(), qid = q.Id.ToString();
        row("EmergencyContact", {{"@Id", contact.ToString()}, {"@PersonId", pid}});
        // This contact belongs to the other person and merely links to the deleted one. The
        // cascade has to clear the link and keep the row.
        row("EmergencyContact", {{"@Id", Guid::NewGuid().ToString()}, {"@PersonId", qid}, {"@LinkedPersonId", pid}});
        using Rows = std::initializer_list<std::pair<Guid, std::string>>;
        for (const auto& [id, person] : Rows{{activity, pid}, {Guid::NewGuid(), qid}})
            row("FieldServiceActivity", {{"@Id", id.ToString()}, {"@PersonId", person}, {"@Date", "2024-02-01"},
                                         {"@UpdatedAt", kStamp}, {"@UpdatedBy", qid}});
        for (const auto& [id, person] : Rows{{territory, pid}, {Guid::NewGuid(), qid}})
            row("TerritoryAssignment", {{"@Id", id.ToString()}, {"@TerritoryId", "t"}, {"@PersonId", person},
                                        {"@DateOut", "2024-02-01"}, {"@UpdatedAt", kStamp}, {"@UpdatedBy", qid}});
        row("SwapRequest", {{"@Id", swap.ToString()}, {"@AssignmentSlotId", "s"}, {"@RequestedByPersonId", pid}});
        // The second request was made by the other person but names the deleted one twice, as
        // replacement and as resolver. It must survive with both columns set to NULL, while the
        // first request is deleted.
        row("SwapRequest", {{"@Id", Guid::NewGuid().ToString()}, {"@AssignmentSlotId", "s"},
                            {"@RequestedByPersonId", qid}, {"@ProposedReplacementPersonId", pid},
                            {"@ResolvedByPersonId", pid}});
        // Two categories for each person, so the cascade has to write one tombstone per row, with
        // keys ending in |1 and |2.
        for (const std::string& person : {pid, qid})
            for (int category : {1, 2})
                row("DutyCategoryPermission", {{"@PersonId", person}, {"@DutyCategory", category},
                                               {"@UpdatedAt", kStamp}, {"@UpdatedBy", qid}});
        // The bars in the menu key check that the cascade builds the same unescaped key as a
        // direct delete would: the person's id, a bar, then menu|with|bars.
        for (const std::string& person : {pid, qid})
            row("MenuPermission", {{"@PersonId", person}, {"@MenuKey", "menu|with|bars"}, {"@Level", 2},
                                   {"@UpdatedAt", kStamp}, {"@UpdatedBy", qid}});
        for (const std::string& person : {pid, qid})
            row("PublicWitnessingSignup", {{"@ShiftId", (person == pid ? shift : Guid::NewGuid()).ToString()},
                                           {"@PersonId", person}, {"@UpdatedAt", kStamp}, {"@UpdatedBy", qid}});
        // The deleted person holds positions 1 and 2, and the other person position 3 of the same
        // date and duty. Deleting by date and duty alone would take the third row as well.
        for (int position : {1, 2})
            row("MeetingTaskAssignment", {{"@Date", "2024-03-04"}, {"@DutyTypeId", duty.ToString()},
                                          {"@Position", position}, {"@PersonId", pid}, {"@UpdatedAt", kStamp},
                                          {"@UpdatedBy", qid}});
        row("MeetingTaskAssignment", {{"@Date", "2024-03-04"}, {"@DutyTypeId", duty.ToString()}, {"@Position", 3},
                                      {"@PersonId", qid}, {"@UpdatedAt", kStamp}, {"@UpdatedBy", qid}});
        // These tables have at most one row per person here. The first two get tombstones when the
        // person is deleted, but MobileAppUser and Device rows disappear without one.
        for (const std::string& person : {pid, qid}) {
            row("UserActivity", {{"@PersonId", person}, {"@LastSeenUtc", kStamp}, {"@UpdatedAt", kStamp},
                                 {"@UpdatedBy", qid}});
            row("GlobalPermissionGrant", {{"@PersonId", person}, {"@UpdatedAt", kStamp}, {"@UpdatedBy", qid}});
            row("MobileAppUser", {{"@PersonId", person}, {"@UpdatedAt", kStamp}, {"@UpdatedBy", qid}});
            row("Device", {{"@DeviceId", "device of " + person}, {"@PersonId", person}});
        }
        // The slot and the part name the person in optional columns only, so both rows stay and
        // the references become NULL. The part holds the same person as assignee and as assistant,
        // and both have to be cleared.
        row("AssignmentSlot", {{"@Id", "slot"}, {"@ScheduleEventId", "e"}, {"@DutyTypeId", "d"},
                               {"@AssignedPersonId", pid}});
        row("LifeAndMinistryPart", {{"@Id", "part"}, {"@WeekStart", "2024-03-04"}, {"@Title", "Talk"},
                                    {"@AssigneeId", pid}, {"@AssistantId", pid}});
    }

    // Declared before repo, which refers into it.
    tavrel::test::TempRepository fixture;
    SqliteRidedorudureRepository& repo = fixture.repo;
    entities::Person p = BarePerson("Paul");
    entities::Person q = BarePerson("Quinn");
    // Ids of the deleted person's own rows, kept so that the expected tombstone keys can be built.
    // The other person's rows mostly use ids made on the spot, since no test has to name them.
    Guid u1 = Guid::NewGuid(), u2 = Guid::NewGuid(), contact = Guid::NewGuid(), activity = Guid::NewGuid(),
         territory = Guid::NewGuid(), swap = Guid::NewGuid(), shift = Guid::NewGuid(), duty = Guid::NewGuid();
};

TEST_F(PersonDeleteTest, RemovesEveryDependentRowAndTombstonesEachBeforeThePerson) {
    repo.People().DeletePerson(p.Id);
    const std::string pid = p.Id.ToString(), d = duty.ToString();
    // The order matters as much as the content: dependents first, the person last. Key parts
    // follow each table's own order, so the signup key starts with the shift and the meeting task
    // key is date, duty and position, with no person in it.
    EXPECT_EQ(Tombstones(repo), (std::vector<std::string>{
                                    "UnavailabilityEntry " + u1.ToString(),
                                    "UnavailabilityEntry " + u2.ToString(),
                                    "EmergencyContact " + contact.ToString(),
                                    "FieldServiceActivity " + activity.ToString(),
                                    "TerritoryAssignment " + territory.ToString(),
                                    "SwapRequest " + swap.ToString(),
                                    "DutyCategoryPermission " + pid + "|1",
                                    "DutyCategoryPermission " + pid + "|2",
                                    "MenuPermission " + pid + "|menu|with|bars",
                                    "PersonDutyTypeAssignment " + pid + "|" + d,
                                    "PublicWitnessingSignup " + shift.ToString() + "|" + pid,
                                    "MeetingTaskAssignment 2024-03-04|" + d + "|1",
                                    "MeetingTaskAssignment 2024-03-04|" + d + "|2",
                                    "UserActivity " + pid,
                                    "GlobalPermissionGrant " + pid,
                                    "Person " + pid,
                                }));
    EXPECT_EQ(Count(repo, "SELECT count(*) FROM sync_tombstone WHERE DeletedBy <> '00000000-0000-0000-0000-000000000000'"),
              0);
    // Each of the 16 tombstones must have an outbox entry for a delete with the very same
    // timestamp, so the two records of one change cannot drift apart.
    EXPECT_EQ(Count(repo, "SELECT count(*) FROM sync_tombstone t JOIN sync_outbox o USING (EntityType, EntityId) "
                          "WHERE o.Operation = 'Delete' AND o.HlcTimestamp = t.HlcTimestamp"),
              16);
    // The sync states of the removed rows that had been stamped are gone; the other person's stay.
    EXPECT_EQ(Count(repo, "SELECT count(*) FROM sync_state WHERE EntityId LIKE '%" + pid + "%' OR EntityId IN ('" +
                              u1.ToString() + "', '" + u2.ToString() + "')"),
              0);
    // Of the seven states from the fixture, four belong to the deleted person: the person, two
    // absences and one duty link.
    EXPECT_EQ(Count(repo, "SELECT count(*) FROM sync_state"), 3);  // the other person, the entry and the link

    // Nothing of the person is left anywhere, and the other person keeps everything.
    const char* perPerson[] = {"UnavailabilityEntry", "EmergencyContact", "FieldServiceActivity",
                               "TerritoryAssignment", "DutyCategoryPermission", "MenuPermission",
                               "PersonDutyTypeAssignment", "PublicWitnessingSignup", "MeetingTaskAssignment",
                               "UserActivity", "GlobalPermissionGrant", "MobileAppUser", "Device"};
    // Checking that the other person still has rows in each table rules out a delete that simply
    // empties it. SwapRequest, AssignmentSlot and LifeAndMinistryPart are checked separately,
    // because they name people in columns other than PersonId.
    for (const char* table : perPerson) {
        std::string from = std::string(" FROM ") + table + " WHERE PersonId = ";
        EXPECT_EQ(Count(repo, "SELECT count(*)" + from + "'" + pid + "'"), 0) << table;
        EXPECT_GT(Count(repo, "SELECT count(*)" + from + "'" + q.Id.ToString() + "'"), 0) << table;
    }
    EXPECT_EQ(Count(repo, "SELECT count(*) FROM SwapRequest"), 1);
    EXPECT_EQ(Count(repo, "SELECT count(*) FROM SwapRequest WHERE ProposedReplacementPersonId IS NULL "
                          "AND ResolvedByPersonId IS NULL"),
              1);
    EXPECT_EQ(Count(repo, "SELECT count(*) FROM EmergencyContact WHERE LinkedPersonId IS NULL"), 1);
    EXPECT_EQ(Count(repo, "SELECT count(*) FROM AssignmentSlot WHERE AssignedPersonId IS NULL"), 1);
    EXPECT_EQ(Count(repo, "SELECT count(*) FROM LifeAndMinistryPart WHERE AssigneeId IS NULL AND AssistantId IS NULL"),
              1);
    EXPECT_FALSE(repo.People().FindPerson(p.Id).has_value());
    EXPECT_TRUE(repo.People().FindPerson(q.Id).has_value());
}

TEST_F(PersonDeleteTest, ADeleteOfSomeoneWithoutRowsStillWritesThePersonKeyedTombstones) {
    const Guid nobody = Guid::NewGuid();
    // The second round must not add to the first: a repeated delete replaces the tombstones and
    // outbox entries under the same keys, so there are 3 of each and not 6.
    for (int round = 0; round < 2; ++round) repo.People().DeletePerson(nobody);
    const std::string id = nobody.ToString();
    // Only the three records keyed by the person's id alone can appear, as the other keys need
    // parts that come from a stored row.
    EXPECT_EQ(Tombstones(repo),
              (std::vector<std::string>{"UserActivity " + id, "GlobalPermissionGrant " + id, "Person " + id}));
    EXPECT_EQ(Count(repo, "SELECT count(*) FROM sync_outbox WHERE Operation = 'Delete'"), 3);
    EXPECT_EQ(Count(repo, "SELECT count(*) FROM Person"), 2);
}

TEST_F(PersonDeleteTest, AFailureAtAnyStepLeavesTheDatabaseAsItWas) {
    // Spread over the cascade from its first table to the last tombstone, including an update that
    // clears a reference. The last trigger fires only for the person's own tombstone, when the
    // dependents have already been handled.
    const char* triggers[] = {
        "BEFORE DELETE ON UnavailabilityEntry",
        "BEFORE DELETE ON MenuPermission",
        "BEFORE DELETE ON MeetingTaskAssignment",
        "BEFORE DELETE ON GlobalPermissionGrant",
        "BEFORE UPDATE ON SwapRequest",
        "BEFORE DELETE ON Person",
        "BEFORE INSERT ON sync_tombstone WHEN NEW.EntityType = 'Person'",
    };
    // One snapshot serves all rounds, since each failed delete has to return to this same state.
    const std::string before = test::Snapshot(repo);
    for (const char* trigger : triggers) {
        {
            auto c = repo.Open();
            // RAISE(ABORT) undoes only the statement that hit the trigger. The steps before it
            // stay in effect until the delete rolls back its whole transaction, and that is what
            // the snapshot comparison tests.
            c->Execute(std::string("CREATE TRIGGER fail ") + trigger + " BEGIN SELECT RAISE(ABORT, 'injected'); END");
        }
        try {
            repo.People().DeletePerson(p.Id);
            ADD_FAILURE() << "no failure at " << trigger;
        } catch (const DatabaseError& e) {
            // The message shows that the planted trigger caused the failure, not some unrelated
            // database error.
            EXPECT_NE(std::string(e.what()).find("injected"), std::string::npos) << trigger;
        }
        {
            auto c = repo.Open();  // the gate is free again
            // The trigger has to go before the next round creates one with the same name, and
            // before the final delete, which must succeed on the restored data.
            c->Execute("DROP TRIGGER fail");
        }
        EXPECT_EQ(test::Snapshot(repo), before) << trigger;
    }
    repo.People().DeletePerson(p.Id);
    EXPECT_FALSE(repo.People().FindPerson(p.Id).has_value());
}

TEST_F(PersonDeleteTest, AStoppedTokenChangesNothing) {
    const std::string before = test::Snapshot(repo);
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(repo.People().DeletePerson(p.Id, stop.get_token()), OperationCanceledError);
    // The snapshot covers the sync tables in the schema as well as the people, so a change record
    // left by a cancelled delete would show up too.
    EXPECT_EQ(test::Snapshot(repo), before);
}

TEST_F(PersonDeleteTest, WithStampingSuppressedTheRowsGoWithoutChangeRecords) {
    const auto states = Count(repo, "SELECT count(*) FROM sync_state");
    const auto outbox = Count(repo, "SELECT count(*) FROM sync_outbox");
    {
        // The block limits the suppression to this one delete. The fixture's saves ran before it
        // and were stamped as usual.
        auto suppression = repo.Changes().SuppressSyncStamping();
        repo.People().DeletePerson(p.Id);
    }
    EXPECT_FALSE(repo.People().FindPerson(p.Id).has_value());
    EXPECT_EQ(Count(repo, "SELECT count(*) FROM MenuPermission"), 1);
    EXPECT_EQ(Count(repo, "SELECT count(*) FROM sync_tombstone"), 0);
    // The count does not drop: without stamping, even the states of the removed rows stay where
    // they were.
    EXPECT_EQ(Count(repo, "SELECT count(*) FROM sync_state"), states);
    EXPECT_EQ(Count(repo, "SELECT count(*) FROM sync_outbox"), outbox);
}

}  // namespace
}  // namespace tavrel::core::storage
