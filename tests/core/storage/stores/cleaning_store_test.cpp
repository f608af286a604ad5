// The cleaning rota: the replacement of one week's groups in one transaction with its change records, and the
// single-row writes that record nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/changes/change_keys.h"
#include "core/common/errors.h"
#include "meetings_store_fixture.h"

namespace tavrel::core::storage {
namespace {

using entities::CleaningAssignment;

const Date kWeek(2026, 3, 9);
const Guid kDuty = Guid::Parse("11111111-2222-4333-8444-555555555555");
const Guid kOtherDuty = Guid::Parse("99999999-2222-4333-8444-555555555555");

class CleaningStoreTest : public test::MeetingsStoreTest {
protected:
    ICleaningStore& store = repo.Cleaning();
    // The guids from G end in the two digits of its argument, so G(10) shows up as "10" in the
    // shortened forms below.
    const Guid A = G(10), B = G(11), C = G(12), D = G(13);
    const Guid actor = G(42);

    // The groups of the week and duty with their change values, in stored order.
    std::string GroupRows(Date week = kWeek, const Guid& duty = kDuty) {
        // Sorting by the first column orders the rows by the text of the group guid, so the
        // expected strings do not depend on the order of insertion.
        return Rows(R"(SELECT "ServiceGroupId", "UpdatedAt", "UpdatedBy" FROM "CleaningAssignment" WHERE "WeekStart" = ')" +
                    week.ToIsoString() + "' AND \"DutyTypeId\" = '" + duty.ToString() + "' ORDER BY 1");
    }
    // The entity id that the change records use for one group in kWeek and kDuty. Its parts are
    // joined with '|', the group last.
    static std::string Key(const Guid& group) { return changes::MakeKey(kWeek, kDuty, group); }
    // The change records of the call in clock order: "Delete <group>" or "Upsert <group>".
    std::vector<std::string> Recorded() {
        std::vector<std::string> out;
        auto c = repo.Open();
        auto row = c->Query(R"(SELECT "Operation", "EntityId", "UpdatedBy" FROM "sync_outbox" ORDER BY "HlcTimestamp")");
        while (row.Next()) {
            // Takes what follows the last '|', which is the 36-character group guid, and keeps its
            // final two characters. With the actor cut the same way, an entry reads "Delete 10 by
            // 42".
            std::string id = row.GetString(1);
            out.push_back(row.GetString(0) + " " + id.substr(id.rfind('|') + 1).substr(34) + " by " +
                          row.GetString(2).substr(34));
        }
        return out;
    }
    // Replaces the groups of kWeek and kDuty as the fixed actor. The day sets the change time, so
    // a test can tell rows stamped by a second call from rows left by the first.
    void Set(std::vector<Guid> groups, int day = 2) {
        store.SetCleaningGroups(kWeek, kDuty, groups, At(day), actor);
    }
    void ClearOutbox() { Exec(R"(DELETE FROM "sync_outbox";)"); }
    static std::string Id(const Guid& g) { return g.ToString().substr(34); }
};

TEST_F(CleaningStoreTest, ReplacingGroupsTombstonesTheLeaversFirstThenStampsEveryGivenGroup) {
    // These two rows share group A but lie in another week or under another duty. They must
    // survive the replacement below.
    store.UpsertCleaningAssignment({kWeek.AddDays(7), kDuty, A, At(1), Guid()});
    store.UpsertCleaningAssignment({kWeek, kOtherDuty, A, At(1), Guid()});
    Set({A, B, C}, 1);
    // Drops the records of the setup, so that Recorded shows the replacement alone.
    ClearOutbox();

    // A leaves, D joins, and B and C stay. The staying groups are stamped again too, with the new
    // time and actor.
    Set({B, C, D});
    const std::string at = FormatInstant(At(2)), by = actor.ToString();
    EXPECT_EQ(GroupRows(), B.ToString() + " | " + at + " | " + by + "\n" + C.ToString() + " | " + at + " | " + by +
                               "\n" + D.ToString() + " | " + at + " | " + by + "\n");
    // Recorded sorts by clock value, so this list also proves that the delete was stamped before
    // the upserts.
    EXPECT_EQ(Recorded(), (std::vector<std::string>{"Delete 10 by 42", "Upsert 11 by 42", "Upsert 12 by 42",
                                                    "Upsert 13 by 42"}));
    EXPECT_EQ(KeyState("CleaningAssignment", Key(A)), "tombstone by " + by + "\n / Delete | " + by + "\n");
    auto payload = Rows(R"(SELECT "Payload" FROM "sync_outbox" WHERE "EntityId" = ')" + Key(D) + "'");
    EXPECT_NE(payload.find(R"("ServiceGroupId":")" + D.ToString()), std::string::npos) << payload;
    EXPECT_NE(payload.find(R"("UpdatedBy":")" + by), std::string::npos) << payload;
    // Other weeks and duties are untouched.
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "CleaningAssignment")"), 5);
    // A guid is 36 characters long, so the prefix is the group of the first row. The total of five
    // above is B, C and D plus the two rows from the setup.
    EXPECT_EQ(GroupRows(kWeek, kOtherDuty).substr(0, 36), A.ToString());
}

TEST_F(CleaningStoreTest, RepeatsEmptyListsAndTheEmptyGuidAsTables) {
    struct Case {
        std::string name;
        std::vector<Guid> before, given;
        std::vector<std::string> groups, recorded;
    };
    // The rows are compared as a sorted set, the records in the order given. A, B, A therefore
    // yields one upsert each for 10 and 11, while B, A over the same groups yields 11 before 10.
    // The empty Guid counts as an ordinary group.
    for (const Case& c : std::vector<Case>{
             {"repeats", {}, {A, B, A}, {"10", "11"}, {"Upsert 10 by 42", "Upsert 11 by 42"}},
             {"empty list", {A, B}, {}, {}, {"Delete 10 by 42", "Delete 11 by 42"}},
             {"same list again", {A, B}, {B, A}, {"10", "11"}, {"Upsert 11 by 42", "Upsert 10 by 42"}},
             {"empty Guid", {}, {Guid()}, {"00"}, {"Upsert 00 by 42"}}}) {
        // Clears what the previous case left in these tables. The outbox is emptied only after the
        // starting groups are set, because setting them writes to it as well.
        Exec(R"(DELETE FROM "CleaningAssignment"; DELETE FROM "sync_state"; DELETE FROM "sync_tombstone";)");
        Set(c.before, 1);
        ClearOutbox();
        Set(c.given);
        std::vector<std::string> groups;
        for (const auto& r : store.GetCleaningAssignmentsInRange(kWeek, kWeek)) {
            groups.push_back(Id(r.ServiceGroupId));
            EXPECT_EQ(r.UpdatedAt, At(2)) << c.name;
        }
        std::sort(groups.begin(), groups.end());
        EXPECT_EQ(groups, c.groups) << c.name;
        EXPECT_EQ(Recorded(), c.recorded) << c.name;
    }
}

TEST_F(CleaningStoreTest, AFailureBeforeTheCommitRollsEverythingBack) {
    Set({A, B, C}, 1);
    // Snapshots of the rows and records from the first call, compared after each failed attempt.
    const std::string rows = GroupRows(), changes = ChangeRecords();
    // D is the last group given, so the delete of A and the upserts of B and C come before the
    // failure and have to be undone.
    FailOn(R"(INSERT ON "sync_outbox")", "NEW.\"EntityId\" = '" + Key(D) + "'");  // the last stamp
    EXPECT_THROW(Set({B, C, D}), DatabaseError);
    EXPECT_EQ(GroupRows(), rows);
    EXPECT_EQ(ChangeRecords(), changes);

    std::stop_source cancelled;
    // The stop is requested before the call, so the result does not depend on timing. The store is
    // called directly because Set takes no token.
    cancelled.request_stop();
    EXPECT_THROW(store.SetCleaningGroups(kWeek, kDuty, std::vector<Guid>{D}, At(3), actor, cancelled.get_token()),
                 OperationCanceledError);
    EXPECT_EQ(GroupRows(), rows);
    EXPECT_EQ(ChangeRecords(), changes);
}

TEST_F(CleaningStoreTest, SuppressedReplacementChangesRowsAndRecordsNothing) {
    {
        // Stamping is off for as long as this object lives, hence the inner block around the call.
        auto suppressed = repo.Changes().SuppressSyncStamping();
        Set({A, B});
    }
    EXPECT_EQ(store.GetCleaningAssignmentsInRange(kWeek, kWeek).size(), 2u);
    EXPECT_EQ(ChangeCount(), 0);
}

TEST_F(CleaningStoreTest, SingleRowWritesKeepOneRowAndRecordNothing) {
    Set({A});
    // Set has already recorded A, so the single-row writes are checked against this snapshot and
    // not against an empty table.
    const std::string changes = ChangeRecords();
    // A already has a row, which takes the new time and actor. B has none and gets one, with the
    // empty Guid as its actor.
    store.UpsertCleaningAssignment({kWeek, kDuty, A, At(5), G(7)});
    store.UpsertCleaningAssignment({kWeek, kDuty, B, At(5), Guid()});
    EXPECT_EQ(GroupRows(), A.ToString() + " | " + FormatInstant(At(5)) + " | " + G(7).ToString() + "\n" +
                               B.ToString() + " | " + FormatInstant(At(5)) + " | " + std::string(kEmpty) + "\n");
    store.DeleteCleaningAssignment(kWeek, kDuty, A);
    store.DeleteCleaningAssignment(kWeek, kDuty, C);  // no row: no error
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "CleaningAssignment")"), 1);
    EXPECT_EQ(ChangeRecords(), changes);
    auto rows = store.GetCleaningAssignmentsInRange(kWeek, kWeek);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].UpdatedBy, Guid());
}

}  // namespace
}  // namespace tavrel::core::storage
