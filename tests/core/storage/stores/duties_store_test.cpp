/*
 * Exercises the duty type store through the repository and compares what it returns with the raw
 * columns and the three change tables. Most tests build a duty with MakeDuty, save or delete it,
 * then check the row through StoredRow and the records through ChangeRecords or a query. They
 * cover the stored form of each column, replacement under the same id, refusal of incomplete
 * input, malformed rows, deletes without a row, suppressed stamping and cancelled calls.
 */
#include <gtest/gtest.h>

#include <stop_token>

#include "core/common/errors.h"
#include "core/entities/duties.h"
#include "support/repository_fixture.h"

namespace tavrel::core::storage {
namespace {

using entities::DutyCategory;
using entities::DutySection;
using entities::DutyType;
using entities::EligibilityRule;
using entities::Gender;
using entities::RidedorudureRole;

// Gives the least that the store accepts: a name and an eligibility rule. Each call draws a new
// id, so two duties never share a row unless a test saves the same object again.
DutyType MakeDuty(std::string name) {
    DutyType d;
    d.Id = Guid::NewGuid();
    d.Name = std::move(name);
    d.EligibilityRule = EligibilityRule();
    return d;
}

class DutiesStoreTest : public tavrel::test::RepositoryFixture {
protected:
    // Rows puts " | " between columns, writes NULL for a missing value and ends each row with a
    // newline. An id without a row gives an empty string.
    std::string StoredRow(const Guid& id) {
        return Rows(
            "SELECT Name, Category, AllowedRoles, AllowedGenders, RecurrencePattern, Section FROM DutyType "
            "WHERE Id = '" +
            id.ToString() + "'");
    }
    // Joins the contents of the three change tables with slashes, so "//" means that none of them
    // has a row. The clock values are included, so even a repeated stamp of the same key would
    // show.
    std::string ChangeRecords() {
        return Rows("SELECT EntityType, EntityId, HlcTimestamp FROM sync_state ORDER BY 1, 2") + "/" +
               Rows("SELECT EntityType, EntityId, HlcTimestamp FROM sync_tombstone ORDER BY 1, 2") + "/" +
               Rows("SELECT EntityType, EntityId, Operation, HlcTimestamp FROM sync_outbox ORDER BY 1, 2");
    }
};

// One duty type as it goes in, together with the row text it must produce.
struct RoundTrip {
    const char* name;
    std::vector<RidedorudureRole> roles;
    std::vector<Gender> genders;
    Text pattern;
    DutyCategory category;
    DutySection section;
    const char* stored;  // Name | Category | AllowedRoles | AllowedGenders | RecurrencePattern | Section
};

TEST_F(DutiesStoreTest, StoresEachColumnInItsFormAndReadsItBack) {
    // The lists are stored as comma-separated numbers. Roles 2, 0, 2 become "2,0,2", so neither
    // order nor repeats are lost, and an empty list becomes an empty text. The pattern tells
    // absent from empty. Codes such as 41, 9 and -3 must pass through unchanged, without a check
    // against the known values.
    const RoundTrip cases[] = {
        {"no restriction",
         {},
         {},
         std::nullopt,
         DutyCategory::Program,
         DutySection::MeetingTasks,
         "no restriction | 0 |  |  | NULL | 5\n"},
        {"roles in order",
         {RidedorudureRole(2), RidedorudureRole(0), RidedorudureRole(2)},
         {Gender(1)},
         "",
         DutyCategory::Cleaning,
         DutySection::Cleaning,
         "roles in order | 1 | 2,0,2 | 1 |  | 6\n"},
        {"unknown codes",
         {RidedorudureRole(41)},
         {},
         "weekly",
         DutyCategory(9),
         DutySection(-3),
         "unknown codes | 9 | 41 |  | weekly | -3\n"},
    };
    for (const RoundTrip& c : cases) {
        DutyType d = MakeDuty(c.name);
        d.EligibilityRule->AllowedRoles = c.roles;
        d.EligibilityRule->AllowedGenders = c.genders;
        d.RecurrencePattern = c.pattern;
        d.Category = c.category;
        d.Section = c.section;
        repo.Duties().SaveDutyType(d);
        // The raw row is checked before reading back. A writer and a reader that shared the same
        // mistake would still pass the round trip alone.
        EXPECT_EQ(StoredRow(d.Id), c.stored) << c.name;
        auto back = repo.Duties().FindDutyType(d.Id);
        ASSERT_TRUE(back) << c.name;
        EXPECT_EQ(back->Name, d.Name);
        EXPECT_EQ(back->Category, c.category) << c.name;
        EXPECT_EQ(back->Section, c.section) << c.name;
        ASSERT_TRUE(back->EligibilityRule) << c.name;
        EXPECT_EQ(std::vector<RidedorudureRole>(back->EligibilityRule->AllowedRoles), c.roles) << c.name;
        EXPECT_EQ(std::vector<Gender>(back->EligibilityRule->AllowedGenders), c.genders) << c.name;
        EXPECT_EQ(back->RecurrencePattern, c.pattern) << c.name;
    }
}

TEST_F(DutiesStoreTest, ANewDutyTypeIsStoredWithItsDefaults) {
    DutyType d;
    d.Id = Guid::NewGuid();
    d.Name = "Usher";
    d.EligibilityRule = EligibilityRule();
    repo.Duties().SaveDutyType(d);
    // Category and section were not set here, so 0 and 5 are the defaults of the entity itself.
    EXPECT_EQ(StoredRow(d.Id), "Usher | 0 |  |  | NULL | 5\n");
}

TEST_F(DutiesStoreTest, SavingAnIdAgainReplacesTheWholeRowAndStampsAgain) {
    DutyType d = MakeDuty("Audio");
    d.EligibilityRule->AllowedRoles = {RidedorudureRole(1), RidedorudureRole(3)};
    d.RecurrencePattern = "weekly";
    repo.Duties().SaveDutyType(d);
    // Remembers the clock value of the first save. There is one duty type, so the query finds a
    // single row.
    const std::int64_t firstHlc = Count("SELECT HlcTimestamp FROM sync_state WHERE EntityType = 'DutyType'");

    d.Name = "Sound";
    // Clears the roles and, below, the pattern. Values left over from the first save would show
    // that the row was merged and not replaced.
    d.EligibilityRule->AllowedRoles = {};
    d.RecurrencePattern.reset();
    repo.Duties().SaveDutyType(d);
    EXPECT_EQ(StoredRow(d.Id), "Sound | 0 |  |  | NULL | 5\n");
    EXPECT_EQ(Count("SELECT count(*) FROM DutyType"), 1);
    // Two saves leave one outbox entry. DutyType saves are recorded with the empty Guid as actor.
    EXPECT_EQ(Rows("SELECT EntityType, EntityId, Operation, UpdatedBy FROM sync_outbox"),
              "DutyType | " + d.Id.ToString() + " | Upsert | 00000000-0000-0000-0000-000000000000\n");
    EXPECT_GT(Count("SELECT HlcTimestamp FROM sync_state WHERE EntityType = 'DutyType'"), firstHlc);
    // The payload is cast to text so that instr searches characters. Finding the new name, quotes
    // included, shows that the remaining entry carries the second save.
    EXPECT_EQ(Count("SELECT count(*) FROM sync_outbox WHERE instr(CAST(Payload AS TEXT), '\"Sound\"') > 0"),
              1);
}

TEST_F(DutiesStoreTest, AnIncompleteDutyTypeIsRefusedBeforeAnythingIsWritten) {
    DutyType noRule = MakeDuty("No rule");
    noRule.EligibilityRule.reset();
    DutyType noName = MakeDuty("x");
    noName.Name.reset();
    DutyType absentRoles = MakeDuty("Absent roles");
    // A null list is not an empty one: empty means no restriction and is stored, null is refused.
    absentRoles.EligibilityRule->AllowedRoles = List<RidedorudureRole>::Null();
    DutyType absentGenders = MakeDuty("Absent genders");
    absentGenders.EligibilityRule->AllowedGenders = List<Gender>::Null();
    // Each duty lacks exactly one part, so each refusal can be traced to that part.
    for (const DutyType* d : {&noRule, &noName, &absentRoles, &absentGenders}) {
        EXPECT_THROW(repo.Duties().SaveDutyType(*d), ArgumentError) << d->Name.value_or("(no name)");
    }
    EXPECT_EQ(Count("SELECT count(*) FROM DutyType"), 0);
    EXPECT_EQ(ChangeRecords(), "//");
}

TEST_F(DutiesStoreTest, ReadsGiveRowsInTheOrderTheyWereFirstStored) {
    EXPECT_TRUE(repo.Duties().GetAllDutyTypes().empty());
    EXPECT_FALSE(repo.Duties().FindDutyType(Guid::NewGuid()));
    DutyType a = MakeDuty("A"), b = MakeDuty("B"), c = MakeDuty("C");
    // Saved as B, A, C, so that neither the order of names nor that of the variables matches the
    // expected result.
    for (const DutyType* d : {&b, &a, &c}) repo.Duties().SaveDutyType(*d);
    b.Name = "B again";
    // Saving B again must not move it to the end; it stays first under its new name.
    repo.Duties().SaveDutyType(b);
    std::vector<std::string> names;
    for (const DutyType& d : repo.Duties().GetAllDutyTypes()) names.push_back(*d.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"B again", "A", "C"}));
}

TEST_F(DutiesStoreTest, AMalformedRowFailsTheWholeRead) {
    repo.Duties().SaveDutyType(MakeDuty("Good"));
    DutyType bad = MakeDuty("Bad");
    repo.Duties().SaveDutyType(bad);
    // An empty element, a trailing comma and a text that is no number. One such row makes the list
    // read throw, although the other row is good, and so does the read by id.
    for (const char* roles : {"1,,2", "1,", "x"}) {
        Exec(std::string("UPDATE DutyType SET AllowedRoles = '") + roles + "' WHERE Name = 'Bad'");
        EXPECT_THROW(repo.Duties().GetAllDutyTypes(), FormatError) << roles;
        EXPECT_THROW(repo.Duties().FindDutyType(bad.Id), FormatError) << roles;
    }
    // The roles are made valid again, which leaves the id as the only malformed value.
    Exec("UPDATE DutyType SET AllowedRoles = '', Id = 'not a guid' WHERE Name = 'Bad'");
    EXPECT_THROW(repo.Duties().GetAllDutyTypes(), FormatError);
}

TEST_F(DutiesStoreTest, DeleteRemovesTheRowOnlyAndAlwaysWritesItsTombstone) {
    DutyType d = MakeDuty("Attendant");
    repo.Duties().SaveDutyType(d);
    // A row that refers to the duty type. It must still be there after the delete, which does not
    // reach into this table.
    Exec("INSERT INTO PersonDutyTypeAssignment (PersonId, DutyTypeId) VALUES ('" +
         Guid::NewGuid().ToString() + "', '" + d.Id.ToString() + "')");
    const Guid never = Guid::NewGuid();
    // A stored id, one that was never stored and the empty Guid. All three must end up with a
    // tombstone.
    for (const Guid& id : {d.Id, never, Guid()}) repo.Duties().DeleteDutyType(id);

    EXPECT_EQ(Count("SELECT count(*) FROM DutyType"), 0);
    EXPECT_EQ(Count("SELECT count(*) FROM PersonDutyTypeAssignment"), 1);
    EXPECT_EQ(Count("SELECT count(*) FROM sync_state"), 0);
    for (const Guid& id : {d.Id, never, Guid()}) {
        // The join gives one line per matching pair, so the single expected line proves one
        // tombstone and one outbox entry for the id. The final 1 says that the payload is NULL.
        EXPECT_EQ(
            Rows(
                "SELECT t.DeletedBy, o.Operation, o.Payload IS NULL FROM sync_tombstone t JOIN sync_outbox o "
                "USING (EntityType, EntityId) WHERE EntityType = 'DutyType' AND EntityId = '" +
                id.ToString() + "'"),
            "00000000-0000-0000-0000-000000000000 | Delete | 1\n")
            << id.ToString();
    }
    const std::int64_t before =
        Count("SELECT HlcTimestamp FROM sync_tombstone WHERE EntityId = '" + never.ToString() + "'");
    // Deleting the same unknown id again moves the clock value of its tombstone forward but adds
    // no second outbox entry.
    repo.Duties().DeleteDutyType(never);
    EXPECT_GT(Count("SELECT HlcTimestamp FROM sync_tombstone WHERE EntityId = '" + never.ToString() + "'"),
              before);
    EXPECT_EQ(Count("SELECT count(*) FROM sync_outbox WHERE EntityId = '" + never.ToString() + "'"), 1);
}

TEST_F(DutiesStoreTest, WhileStampingIsSuppressedOnlyTheRowsChange) {
    DutyType d = MakeDuty("Video");
    {
        auto suppression = repo.Changes().SuppressSyncStamping();
        repo.Duties().SaveDutyType(d);
        // Checked while stamping is still off. Without it, the final count of zero would also hold
        // if the save had written nothing.
        EXPECT_EQ(Count("SELECT count(*) FROM DutyType"), 1);
        repo.Duties().DeleteDutyType(d.Id);
    }
    EXPECT_EQ(Count("SELECT count(*) FROM DutyType"), 0);
    EXPECT_EQ(ChangeRecords(), "//");
}

TEST_F(DutiesStoreTest, ACancelledCallChangesNothingAndFreesTheGate) {
    std::stop_source source;
    // The stop is requested before the first call, so each call meets a token that is already
    // cancelled and the outcome does not depend on timing.
    source.request_stop();
    DutyType d = MakeDuty("Platform");
    EXPECT_THROW(repo.Duties().SaveDutyType(d, source.get_token()), OperationCanceledError);
    EXPECT_THROW(repo.Duties().DeleteDutyType(d.Id, source.get_token()), OperationCanceledError);
    EXPECT_THROW(repo.Duties().GetAllDutyTypes(source.get_token()), OperationCanceledError);
    EXPECT_EQ(Count("SELECT count(*) FROM DutyType"), 0);
    EXPECT_EQ(ChangeRecords(), "//");
}

}  // namespace
}  // namespace tavrel::core::storage
