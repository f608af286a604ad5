// Public-witnessing locations, shifts and sign-ups with their change records, on a real encrypted database.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

#include "core/common/errors.h"
#include "core/storage/text/value_text.h"
#include "support/numbered_ids.h"
#include "support/repository_fixture.h"

namespace tavrel::core::storage {
namespace {

using entities::PublicWitnessingLocation;
using entities::PublicWitnessingShift;
using entities::PublicWitnessingSignup;

using tavrel::test::IdN;

// Drives saves, deletes and range reads of locations, shifts and sign-ups, and checks that the
// entity tables and the sync tables move together. Tests write through store() and then look at
// the raw tables with Count and Rows, so a row and its change record are seen separately. Exec
// plants text that the typed entities could not carry. Small numbers stand for ids throughout, and
// the same numbers rebuild the text key under which a tombstone is filed.
class PublicWitnessingStoreTest : public test::RepositoryFixture {
protected:
    IPublicWitnessingStore& store() { return repo.PublicWitnessing(); }

    // The shift points at location 1, which the shift tests never save, so a shift is accepted
    // without its location row. EndTime stays unset, and the range test relies on that when it
    // checks for an absent end.
    static PublicWitnessingShift Shift(int n, Date date, TimeOfDay start = TimeOfDay(9, 0)) {
        PublicWitnessingShift s;
        s.Id = IdN(n);
        s.LocationId = IdN(1);
        s.Date = date;
        s.StartTime = start;
        s.UpdatedAt = ParseInstant("2024-03-01T08:00:00.0000000+00:00");
        return s;
    }
    // Fills in just the two ids that form the key. The shift need not exist: the suppression test
    // signs person 101 up to shift 11, which it never saves.
    void SignUp(int shift, int person) {
        PublicWitnessingSignup u;
        u.ShiftId = IdN(shift);
        u.PersonId = IdN(person);
        store().SavePublicWitnessingSignup(u);
    }
    // The shift comes first, then a bar, then the person. Swapping the two would build a key that
    // matches no tombstone.
    static std::string Key(int shift, int person) { return ToText(IdN(shift)) + "|" + ToText(IdN(person)); }
    // Count fetches one stored number here, the clock value of the record, rather than a total of
    // rows. Comparing two such values tells which record was stamped first.
    std::int64_t TombstoneHlc(std::string_view type, const std::string& id) {
        return Count(fmt::format(
            R"(SELECT "HlcTimestamp" FROM "sync_tombstone" WHERE "EntityType" = '{}' AND "EntityId" = '{}')",
            type, id));
    }
};

TEST_F(PublicWitnessingStoreTest, AShiftDeleteTombstonesItsSignUpsBelowTheShiftAndKeepsOtherShifts) {
    store().SavePublicWitnessingShift(Shift(10, Date(2024, 3, 9)));
    store().SavePublicWitnessingShift(Shift(11, Date(2024, 3, 9)));
    SignUp(10, 100);
    SignUp(10, 101);
    // Person 100 is on both shifts, so a delete that matched on the person instead of the shift
    // would take this row too.
    SignUp(11, 100);

    store().DeletePublicWitnessingShift(IdN(10));

    EXPECT_EQ(Count(R"(SELECT count(*) FROM "PublicWitnessingShift")"), 1);
    EXPECT_EQ(Rows(R"(SELECT "ShiftId", "PersonId" FROM "PublicWitnessingSignup")"),
              ToText(IdN(11)) + " | " + ToText(IdN(100)) + "\n");
    const std::int64_t shift = TombstoneHlc("PublicWitnessingShift", ToText(IdN(10)));
    const std::int64_t first = TombstoneHlc("PublicWitnessingSignup", Key(10, 100));
    const std::int64_t second = TombstoneHlc("PublicWitnessingSignup", Key(10, 101));
    EXPECT_GT(first, 0);
    // Clock values grow with each stamp, so these two checks fix the order: sign-up 100, then
    // sign-up 101, then the shift itself. The dependants are therefore recorded before the row
    // they belong to.
    EXPECT_LT(first, second);
    EXPECT_LT(second, shift);
    // Two sign-ups and one shift give 3 outbox deletes. The delete call takes no actor, so all
    // three carry the same default one.
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "sync_outbox" WHERE "Operation" = 'Delete' AND "UpdatedBy" = )"
                    R"('00000000-0000-0000-0000-000000000000')"),
              3);
}

TEST_F(PublicWitnessingStoreTest, ABadStoredPersonIdFailsTheShiftDeleteAndDeletesNothing) {
    store().SavePublicWitnessingShift(Shift(10, Date(2024, 3, 9)));
    SignUp(10, 100);
    // The values are positional, with the shift id and person id as the first two of four columns.
    // The row belongs to shift 10, so the delete meets it while building the sign-up keys, and
    // 'nobody' does not parse as an id.
    Exec(fmt::format(R"(INSERT INTO "PublicWitnessingSignup" VALUES ('{}', 'nobody', 'x', 'y'))",
                     ToText(IdN(10))));
    EXPECT_THROW(store().DeletePublicWitnessingShift(IdN(10)), FormatError);
    // Sign-up 100 is valid and could have been handled before the bad one, yet both sign-ups and
    // the shift remain and no tombstone is left. The delete is all or nothing.
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "PublicWitnessingShift")"), 1);
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "PublicWitnessingSignup")"), 2);
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "sync_tombstone")"), 0);
}

TEST_F(PublicWitnessingStoreTest, SuppressedDeletesRemoveRowsAndDrawNoClockValue) {
    store().SavePublicWitnessingShift(Shift(10, Date(2024, 3, 9)));
    SignUp(10, 100);
    SignUp(11, 101);
    // Read after the saves, so that clock values drawn by them do not enter the comparison.
    const std::int64_t clock = repo.Db().Hlc().Current();
    {
        // Suppression lasts as long as this object, so it has to be a named local. A discarded
        // temporary would end with the statement and the deletes below would be stamped.
        auto suppression = repo.Changes().SuppressSyncStamping();
        store().DeletePublicWitnessingShift(IdN(10));
        store().DeletePublicWitnessingSignup(IdN(11), IdN(101));
        // Location 1 was never saved, so this also shows that deleting a missing row is accepted.
        store().DeletePublicWitnessingLocation(IdN(1));
    }
    EXPECT_EQ(repo.Db().Hlc().Current(), clock);
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "PublicWitnessingSignup")"), 0);
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "sync_tombstone")"), 0);
}

TEST_F(PublicWitnessingStoreTest, ASignUpDeleteWithoutARowStillTombstonesItsShiftFirstKey) {
    // No sign-up is stored at all. The tombstone depends on the call and its two ids, not on a row
    // having been removed.
    store().DeletePublicWitnessingSignup(IdN(10), IdN(100));
    EXPECT_EQ(Rows(R"(SELECT "EntityType", "EntityId" FROM "sync_tombstone")"),
              "PublicWitnessingSignup | " + Key(10, 100) + "\n");
    // Each id is 36 characters of text, and the bar adds one: 36 + 1 + 36 = 73.
    EXPECT_EQ(Key(10, 100).size(), 73u);
}

TEST_F(PublicWitnessingStoreTest, TheShiftRangeIncludesBothEndsAndLeavesOutUnreadableStartTimes) {
    // Ids equal the day of the month, so shift 3 is the one on 3 March. The range from 2 to 4
    // March covers three shifts, and spoiling the start time of shift 3 leaves two. The unreadable
    // row is passed over and does not fail the whole read.
    for (int d = 1; d <= 4; ++d) store().SavePublicWitnessingShift(Shift(d, Date(2024, 3, d)));
    Exec(fmt::format(R"(UPDATE "PublicWitnessingShift" SET "StartTime" = 'soon' WHERE "Id" = '{}')",
                     ToText(IdN(3))));
    const auto shifts = store().GetPublicWitnessingShiftsInRange(Date(2024, 3, 2), Date(2024, 3, 4));
    ASSERT_EQ(shifts.size(), 2u);
    EXPECT_EQ(shifts[0].Date, Date(2024, 3, 2));
    EXPECT_EQ(shifts[1].Date, Date(2024, 3, 4));
    EXPECT_FALSE(shifts[0].EndTime);
}

TEST_F(PublicWitnessingStoreTest, ALocationWithoutANameIsNeitherWrittenNorStampedAndNullTextsReadBackAbsent) {
    PublicWitnessingLocation l;
    // Name is still unset at the first save. The empty outbox shows that the check comes before
    // any stamping, and the same object is then saved once it has a name.
    l.Id = IdN(1);
    EXPECT_THROW(store().SavePublicWitnessingLocation(l), InvalidOperationError);
    EXPECT_EQ(Count(R"(SELECT count(*) FROM "sync_outbox")"), 0);

    l.Name = "Station";
    l.IsActive = false;
    store().SavePublicWitnessingLocation(l);
    const auto all = store().GetAllPublicWitnessingLocations();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_FALSE(all[0].Address);
    EXPECT_FALSE(all[0].Notes);
    EXPECT_FALSE(all[0].IsActive);
}

}  // namespace
}  // namespace tavrel::core::storage
