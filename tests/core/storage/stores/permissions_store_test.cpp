/*
 * Exercises the stores for duty category permissions, menu permissions, global grants and role
 * assignments, comparing typed reads with the raw rows. Small builders make the records, and the
 * fixture's two record helpers join the sync tables to the outbox, so a test can follow one key
 * from its save to its delete. Saves replace by key, and the deletes leave a tombstone even for a
 * key that was never stored, unless stamping is suppressed. Keys made of several parts are joined
 * with a bar, and menu keys may contain bars themselves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "core/common/errors.h"
#include "core/entities/duties.h"
#include "core/storage/text/value_text.h"
#include "support/repository_fixture.h"

namespace tavrel::core::storage {
namespace {

using entities::DutyCategory;
using entities::DutyCategoryPermission;
using entities::GlobalPermissionGrant;
using entities::MenuAccessLevel;
using entities::MenuPermission;
using entities::RidedorudureRoleAssignment;

// The offset is not zero, so the comparisons with the full text show that an instant keeps its own
// offset and its seven fractional digits, and is not turned into UTC.
const Instant kWhen = ParseInstant("2024-03-09T19:05:00.0000000+01:00");

// Each call makes a new actor id, so an expected UpdatedBy tells which of two saves under the same
// key was the last. Publishing and swap approval keep their defaults unless the test sets them.
DutyCategoryPermission CategoryRow(const Guid& person, DutyCategory category, bool view, bool edit) {
    DutyCategoryPermission p;
    p.PersonId = person;
    p.DutyCategory = category;
    p.CanView = view;
    p.CanEditSchedule = edit;
    p.UpdatedAt = kWhen;
    p.UpdatedBy = Guid::NewGuid();
    return p;
}

// The key is taken by value and moved into the record, where it is optional: a test can pass an
// empty key here, or reset the member afterwards to get an absent one.
MenuPermission MenuRow(const Guid& person, std::string key, MenuAccessLevel level) {
    MenuPermission m;
    m.PersonId = person;
    m.MenuKey = std::move(key);
    m.Level = level;
    m.UpdatedAt = kWhen;
    m.UpdatedBy = Guid::NewGuid();
    return m;
}

// Takes both flags so that a test can swap them between two saves and see that the second replaces
// the first instead of adding to it.
GlobalPermissionGrant Grant(const Guid& person, bool admin, bool sharing) {
    GlobalPermissionGrant g;
    g.PersonId = person;
    g.IsAdmin = admin;
    g.IsSharingAdministrator = sharing;
    g.UpdatedAt = kWhen;
    g.UpdatedBy = Guid::NewGuid();
    return g;
}

class PermissionsStoreTest : public tavrel::test::RepositoryFixture {
protected:
    // The state entry of the key: its actor, and whether the outbox holds its upsert with a payload.
    std::string UpsertRecord(std::string_view type, const std::string& key) {
        // The inner join gives an empty result as soon as the key has no state row, which is how a
        // test checks that a delete removed it. The key is placed in the SQL text as it is, so it
        // must not contain a single quote.
        return Rows(
            "SELECT s.UpdatedBy, o.Operation, o.Payload IS NOT NULL FROM sync_state s JOIN sync_outbox o "
            "USING (EntityType, EntityId) WHERE EntityType = '" +
            std::string(type) + "' AND EntityId = '" + key + "'");
    }
    // Looks for the tombstone of the key and shows the outbox operation beside it. A key whose
    // tombstone has no outbox entry gives an empty text, so the comparison fails in that case too.
    std::string DeleteRecord(std::string_view type, const std::string& key) {
        return Rows(
            "SELECT t.DeletedBy, o.Operation FROM sync_tombstone t JOIN sync_outbox o "
            "USING (EntityType, EntityId) WHERE EntityType = '" +
            std::string(type) + "' AND EntityId = '" + key + "'");
    }
    // These ids are never saved as people. The permission and role rows are accepted without a
    // matching Person row.
    const Guid alice = Guid::NewGuid();
    const Guid bob = Guid::NewGuid();
};

TEST_F(PermissionsStoreTest, DutyCategoryRowsAreKeptPerPersonAndCategory) {
    // Four saves make three rows: the last one has the same person and category as the first and
    // replaces it. Its view flag goes from true to false while the edit flag goes from false to
    // true, so both clearing and setting are covered.
    repo.Permissions().SaveDutyCategoryPermission(CategoryRow(alice, DutyCategory::MeetingTasks, true, false));
    repo.Permissions().SaveDutyCategoryPermission(CategoryRow(alice, DutyCategory::Cleaning, false, true));
    repo.Permissions().SaveDutyCategoryPermission(CategoryRow(bob, DutyCategory::Cleaning, true, true));
    DutyCategoryPermission later = CategoryRow(alice, DutyCategory::MeetingTasks, false, true);
    later.CanPublish = later.CanApproveSwaps = true;
    repo.Permissions().SaveDutyCategoryPermission(later);

    auto rows = repo.Permissions().GetDutyCategoryPermissionsForPerson(alice);
    ASSERT_EQ(rows.size(), 2u);
    // The order of the returned rows is not part of the contract, so the row is picked by its
    // category.
    const auto& tasks = rows[0].DutyCategory == DutyCategory::MeetingTasks ? rows[0] : rows[1];
    EXPECT_EQ(tasks.PersonId, alice);
    EXPECT_FALSE(tasks.CanView);
    EXPECT_TRUE(tasks.CanEditSchedule && tasks.CanPublish && tasks.CanApproveSwaps);
    EXPECT_EQ(ToText(tasks.UpdatedAt), "2024-03-09T19:05:00.0000000+01:00");
    EXPECT_EQ(tasks.UpdatedBy, later.UpdatedBy);
    // The category is stored as its number, 3 for MeetingTasks. Bob has only a Cleaning row, so
    // the filter matches one row. The same number is the second part of the sync key, after the
    // person's id and a bar.
    EXPECT_EQ(Rows("SELECT CanView, CanEditSchedule, CanPublish, CanApproveSwaps FROM DutyCategoryPermission "
                   "WHERE DutyCategory = 3"),
              "0 | 1 | 1 | 1\n");
    EXPECT_EQ(UpsertRecord("DutyCategoryPermission", alice.ToString() + "|3"),
              later.UpdatedBy.ToString() + " | Upsert | 1\n");
    EXPECT_TRUE(repo.Permissions().GetDutyCategoryPermissionsForPerson(Guid::NewGuid()).empty());
}

TEST_F(PermissionsStoreTest, StoredFlagsAndCodesReadBackWithoutARangeCheck) {
    // A code of 7 is cast into both enums to show that it is stored and read back as it is, with
    // no error and no fallback value.
    repo.Permissions().SaveDutyCategoryPermission(CategoryRow(alice, DutyCategory(7), false, false));
    repo.Permissions().SaveGlobalPermissionGrant(Grant(alice, false, false));
    repo.Permissions().SaveMenuPermission(MenuRow(alice, "PeopleDirectory", MenuAccessLevel(7)));
    // Neither update needs a WHERE, as each table holds a single row. The values 2, 5 and -1 must
    // all read as true, and only 0 as false.
    Exec(
        "UPDATE DutyCategoryPermission SET CanView = 2, CanEditSchedule = -1, CanPublish = 0;"
        "UPDATE GlobalPermissionGrant SET IsAdmin = 5, IsSharingAdministrator = -1;");
    auto rows = repo.Permissions().GetDutyCategoryPermissionsForPerson(alice);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].DutyCategory, DutyCategory(7));
    EXPECT_TRUE(rows[0].CanView && rows[0].CanEditSchedule);
    EXPECT_FALSE(rows[0].CanPublish);
    auto grant = repo.Permissions().FindGlobalPermissionGrant(alice);
    ASSERT_TRUE(grant);
    EXPECT_TRUE(grant->IsAdmin && grant->IsSharingAdministrator);
    EXPECT_EQ(repo.Permissions().GetMenuPermissionsForPerson(alice).at(0).Level, MenuAccessLevel(7));
}

TEST_F(PermissionsStoreTest, APersonHasOneGrantAndItsDeleteLeavesTheOtherRows) {
    EXPECT_FALSE(repo.Permissions().FindGlobalPermissionGrant(alice));
    repo.Permissions().SaveGlobalPermissionGrant(Grant(alice, true, false));
    GlobalPermissionGrant again = Grant(alice, false, true);
    // With an empty actor the state row has to hold the all-zero id as text. A missing actor would
    // show up as NULL in the joined row and fail the comparison.
    again.UpdatedBy = Guid();
    repo.Permissions().SaveGlobalPermissionGrant(again);
    repo.Permissions().SaveDutyCategoryPermission(CategoryRow(alice, DutyCategory::Program, true, true));
    repo.Permissions().SaveMenuPermission(MenuRow(alice, "Duties", MenuAccessLevel::Edit));

    auto grant = repo.Permissions().FindGlobalPermissionGrant(alice);
    ASSERT_TRUE(grant);
    EXPECT_FALSE(grant->IsAdmin);
    EXPECT_TRUE(grant->IsSharingAdministrator);
    EXPECT_EQ(Count("SELECT count(*) FROM GlobalPermissionGrant"), 1);
    EXPECT_EQ(UpsertRecord("GlobalPermissionGrant", alice.ToString()),
              "00000000-0000-0000-0000-000000000000 | Upsert | 1\n");

    // The delete takes no actor, so its tombstone carries the all-zero id. The state row of the
    // key must be gone as well, which the empty upsert record at the end shows.
    repo.Permissions().DeleteGlobalPermissionGrant(alice);
    EXPECT_FALSE(repo.Permissions().FindGlobalPermissionGrant(alice));
    EXPECT_EQ(repo.Permissions().GetDutyCategoryPermissionsForPerson(alice).size(), 1u);
    EXPECT_EQ(repo.Permissions().GetMenuPermissionsForPerson(alice).size(), 1u);
    EXPECT_EQ(DeleteRecord("GlobalPermissionGrant", alice.ToString()),
              "00000000-0000-0000-0000-000000000000 | Delete\n");
    EXPECT_EQ(UpsertRecord("GlobalPermissionGrant", alice.ToString()), "");
}

TEST_F(PermissionsStoreTest, MenuKeysAreStoredMatchedAndKeyedExactlyAsGiven) {
    // The five keys differ only by a bar, by being empty, by case or by a leading space. If they
    // were trimmed, folded or split anywhere, two of them would collide or one would not be found
    // again.
    const std::string keys[] = {"Reports|Monthly", "", "PeopleDirectory", "peopledirectory",
                                " PeopleDirectory"};
    for (const std::string& key : keys) repo.Permissions().SaveMenuPermission(MenuRow(alice, key, MenuAccessLevel::View));
    EXPECT_EQ(repo.Permissions().GetMenuPermissionsForPerson(alice).size(), 5u);
    for (const std::string& key : keys)
        EXPECT_EQ(
            Count("SELECT count(*) FROM sync_state WHERE EntityType = 'MenuPermission' AND EntityId = '" +
                  alice.ToString() + "|" + key + "'"),
            1)
            << '"' << key << '"';

    // Deleting "PeopleDirectory" must leave both its lower-case twin and the one with the leading
    // space.
    repo.Permissions().DeleteMenuPermission(alice, "PeopleDirectory");
    repo.Permissions().DeleteMenuPermission(alice, "Reports|Monthly");
    std::vector<std::string> left;
    for (const auto& m : repo.Permissions().GetMenuPermissionsForPerson(alice)) left.push_back(*m.MenuKey);
    // Sorted because the read order is not fixed. By character value the empty key comes first,
    // then the one starting with a space, then the lower-case one.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"", " PeopleDirectory", "peopledirectory"}));
    // The bar inside the menu key is not escaped. The key still reads unambiguously, since a
    // person's id contains no bar and the first one therefore ends it.
    EXPECT_EQ(DeleteRecord("MenuPermission", alice.ToString() + "|Reports|Monthly"),
              "00000000-0000-0000-0000-000000000000 | Delete\n");
}

TEST_F(PermissionsStoreTest, ARecordWithoutItsKeyIsRefusedBeforeAnythingIsWritten) {
    MenuPermission m = MenuRow(alice, "x", MenuAccessLevel::Edit);
    // An absent key is refused, unlike an empty one, which is a valid menu key. The role
    // assignment below is refused for the same reason, as its RoleKey was never set.
    m.MenuKey.reset();
    EXPECT_THROW(repo.Permissions().SaveMenuPermission(m), ArgumentError);
    RidedorudureRoleAssignment a;
    EXPECT_THROW(repo.RoleAssignments().SaveRidedorudureRoleAssignment(a), ArgumentError);
    EXPECT_EQ(Count("SELECT count(*) FROM MenuPermission") +
                  Count("SELECT count(*) FROM RidedorudureRoleAssignment"),
              0);
    EXPECT_EQ(Count("SELECT count(*) FROM sync_outbox"), 0);
}

TEST_F(PermissionsStoreTest, EveryDeleteWritesItsTombstoneEvenWhenNothingWasStored) {
    struct Case {
        const char* entityType;
        std::string key;
        std::function<void()> remove;
    };
    // Covers keys with and without a stored row, the all-zero person, an empty menu key, which
    // leaves the bar at the end, and a menu key with a bar of its own. The five keys are all
    // different, so each delete adds one tombstone.
    const Case cases[] = {
        {"DutyCategoryPermission", alice.ToString() + "|0",
         [&] { repo.Permissions().DeleteDutyCategoryPermission(alice, DutyCategory::Program); }},
        {"DutyCategoryPermission", bob.ToString() + "|3",
         [&] { repo.Permissions().DeleteDutyCategoryPermission(bob, DutyCategory::MeetingTasks); }},
        {"GlobalPermissionGrant", Guid().ToString(), [&] { repo.Permissions().DeleteGlobalPermissionGrant(Guid()); }},
        {"MenuPermission", alice.ToString() + "|", [&] { repo.Permissions().DeleteMenuPermission(alice, ""); }},
        {"MenuPermission", bob.ToString() + "|a|b", [&] { repo.Permissions().DeleteMenuPermission(bob, "a|b"); }},
    };
    // The only row stored in this test. Its save creates a state entry, and the delete in the
    // second case has to remove both, which brings the two counts after the loop to zero.
    repo.Permissions().SaveDutyCategoryPermission(CategoryRow(bob, DutyCategory::MeetingTasks, true, true));
    for (const Case& c : cases) {
        c.remove();
        EXPECT_EQ(DeleteRecord(c.entityType, c.key), "00000000-0000-0000-0000-000000000000 | Delete\n")
            << c.key;
    }
    EXPECT_EQ(Count("SELECT count(*) FROM DutyCategoryPermission"), 0);
    EXPECT_EQ(Count("SELECT count(*) FROM sync_state"), 0);
    {
        // Stamping is off for as long as this object lives, so the block ends it before the count.
        // The delete inside leaves the number of tombstones at 5.
        auto suppression = repo.Changes().SuppressSyncStamping();
        repo.Permissions().DeleteMenuPermission(alice, "never");
    }
    EXPECT_EQ(Count("SELECT count(*) FROM sync_tombstone"), 5);
}

TEST_F(PermissionsStoreTest, RoleAssignmentsKeepTheirKeyAndAbsentValues) {
    // Has a key and an instant but no title, people or actor, whereas the second record has an
    // empty title and a second helper without a first. Together they show that absent and empty
    // stay apart and that no helper slides into another's column.
    RidedorudureRoleAssignment empty;
    empty.RoleKey = "coordinator";
    empty.UpdatedAt = kWhen;
    RidedorudureRoleAssignment helperOnly;
    helperOnly.RoleKey = "odd key | with bar";
    helperOnly.CustomTitle = "";
    helperOnly.Helper2Id = bob;
    helperOnly.UpdatedBy = alice;
    repo.RoleAssignments().SaveRidedorudureRoleAssignment(empty);
    repo.RoleAssignments().SaveRidedorudureRoleAssignment(helperOnly);

    // An empty title prints as nothing between two separators and an absent one as NULL. The bar
    // in the first column belongs to the role key itself.
    EXPECT_EQ(
        Rows("SELECT RoleKey, CustomTitle, PersonId, Helper1Id, Helper2Id FROM RidedorudureRoleAssignment "
             "ORDER BY RoleKey"),
        "coordinator | NULL | NULL | NULL | NULL\nodd key | with bar |  | NULL | NULL | " + bob.ToString() +
            "\n");
    auto all = repo.RoleAssignments().GetAllRidedorudureRoleAssignments();
    ASSERT_EQ(all.size(), 2u);
    const auto& first = all[0].RoleKey == "coordinator" ? all[0] : all[1];
    const auto& second = all[0].RoleKey == "coordinator" ? all[1] : all[0];
    EXPECT_FALSE(first.CustomTitle || first.PersonId || first.Helper1Id || first.Helper2Id);
    EXPECT_EQ(ToText(first.UpdatedAt), "2024-03-09T19:05:00.0000000+01:00");
    EXPECT_EQ(second.CustomTitle, std::optional<std::string>(""));
    EXPECT_EQ(second.Helper2Id, bob);
    EXPECT_EQ(UpsertRecord("RidedorudureRoleAssignment", "odd key | with bar"),
              alice.ToString() + " | Upsert | 1\n");
    EXPECT_EQ(UpsertRecord("RidedorudureRoleAssignment", "coordinator"),
              "00000000-0000-0000-0000-000000000000 | Upsert | 1\n");

    // Saving under the same role key fills in the person of the existing row, so the count stays
    // at 2.
    empty.PersonId = alice;
    repo.RoleAssignments().SaveRidedorudureRoleAssignment(empty);
    EXPECT_EQ(Count("SELECT count(*) FROM RidedorudureRoleAssignment"), 2);
    EXPECT_EQ(Rows("SELECT PersonId FROM RidedorudureRoleAssignment WHERE RoleKey = 'coordinator'"),
              alice.ToString() + "\n");
}

TEST_F(PermissionsStoreTest, AMalformedRowFailsTheWholeRead) {
    repo.Permissions().SaveMenuPermission(MenuRow(alice, "A", MenuAccessLevel::View));
    repo.Permissions().SaveMenuPermission(MenuRow(alice, "B", MenuAccessLevel::View));
    // Only B is damaged: its instant has a space for the T and lacks seconds and offset. The read
    // still has to throw and not return A alone, so a caller never mistakes part of the rows for
    // all of them.
    Exec("UPDATE MenuPermission SET UpdatedAt = '2024-03-09 19:05' WHERE MenuKey = 'B'");
    EXPECT_THROW(repo.Permissions().GetMenuPermissionsForPerson(alice), FormatError);
    RidedorudureRoleAssignment a;
    a.RoleKey = "secretary";
    repo.RoleAssignments().SaveRidedorudureRoleAssignment(a);
    // The table has one row, so no WHERE is needed. A helper that is not an id must raise an error
    // and not read as absent.
    Exec("UPDATE RidedorudureRoleAssignment SET Helper1Id = 'nobody'");
    EXPECT_THROW(repo.RoleAssignments().GetAllRidedorudureRoleAssignments(), FormatError);
}

}  // namespace
}  // namespace tavrel::core::storage
