/*
 * Checks how permission rows become yes or no answers for one person. A table of cases puts the
 * same rows through the free functions and through a PersonPermissions object and expects equal
 * results, so the two paths cannot drift apart. The later tests cover the lookup of a single row,
 * the two global flags, and PermissionService, which reads the grant and then the rows from a fake
 * store that records its calls and can be told to fail.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "core/permissions/person_permissions.h"
#include "fake_permission_reads.h"

namespace tavrel::core::permissions {
namespace {

using entities::DutyCategory;
using entities::DutyCategoryPermission;
using C = DutyCategory;

// PersonId is left at its default, because the lookups under test go by category alone; the
// service test sets it afterwards.
DutyCategoryPermission Row(C category, bool view, bool edit, bool publish, bool approve) {
    DutyCategoryPermission p;
    p.DutyCategory = category;
    p.CanView = view;
    p.CanEditSchedule = edit;
    p.CanPublish = publish;
    p.CanApproveSwaps = approve;
    return p;
}

struct RightsCase {
    const char* what;
    std::vector<DutyCategoryPermission> rows;
    DutyCategory category;
    // The order must match the arrays built in the test body, since they are compared position by
    // position.
    std::array<bool, 4> expected;  // view, edit schedule, publish, approve swaps
};

class DutyCategoryRightsCases : public ::testing::TestWithParam<RightsCase> {};

TEST_P(DutyCategoryRightsCases, Rights) {
    const auto& c = GetParam();
    namespace Ext = DutyCategoryPermissionExtensions;
    std::array<bool, 4> got{Ext::CanView(c.rows, c.category), Ext::CanEditSchedule(c.rows, c.category),
                            Ext::CanPublish(c.rows, c.category), Ext::CanApproveSwaps(c.rows, c.category)};
    EXPECT_EQ(got, c.expected) << c.what;

    // An administrator's loaded permissions answer exactly like the rows.
    entities::GlobalPermissionGrant grant;
    // The flag is set on purpose: the case without rows still expects four times false, so being
    // an administrator must not add any category right.
    grant.IsAdmin = true;
    PersonPermissions person(grant, c.rows);
    std::array<bool, 4> viaPerson{person.CanView(c.category), person.CanEditSchedule(c.category),
                                  person.CanPublish(c.category), person.CanApproveSwaps(c.category)};
    EXPECT_EQ(viaPerson, c.expected) << c.what;
}

// Rights are taken from one row and never merged: with two Cleaning rows, the first all false and
// the second all true, the answer is all false. A category without a row gives false for
// everything, and a code outside the named values is matched like the others.
INSTANTIATE_TEST_SUITE_P(
    Table, DutyCategoryRightsCases,
    ::testing::Values(
        RightsCase{"no rows", {}, C::Program, {false, false, false, false}},
        RightsCase{"no row of the category", {Row(C::Cleaning, true, true, true, true), Row(C::MeetingTasks, true, true, true, true)}, C::FieldService, {false, false, false, false}},
        RightsCase{"category 0 like any other", {Row(C::Cleaning, true, true, true, true)}, C::Program, {false, false, false, false}},
        RightsCase{"flags are independent", {Row(C::FieldService, false, false, true, false)}, C::FieldService, {false, false, true, false}},
        RightsCase{"the row of the asked category", {Row(C::Cleaning, false, false, false, false), Row(C::Program, true, true, false, true)}, C::Program, {true, true, false, true}},
        RightsCase{"the first of two rows decides", {Row(C::Cleaning, false, false, false, false), Row(C::Cleaning, true, true, true, true)}, C::Cleaning, {false, false, false, false}},
        RightsCase{"an unlisted category code", {Row(static_cast<C>(9), true, false, false, false)}, static_cast<C>(9), {true, false, false, false}}));

TEST(DutyCategoryPermissionExtensions, FindGivesTheFirstRowOfTheCategory) {
    std::vector<DutyCategoryPermission> rows{Row(C::Cleaning, true, false, false, false),
                                             Row(C::Program, false, true, false, false),
                                             Row(C::Program, true, true, true, true)};
    // Comparing addresses shows that the result points into the caller's vector. rows[2] has the
    // same category, so a search that kept the last match would fail here.
    EXPECT_EQ(DutyCategoryPermissionExtensions::Find(rows, C::Program), &rows[1]);
    EXPECT_EQ(DutyCategoryPermissionExtensions::Find(rows, C::FieldService), nullptr);
    EXPECT_EQ(DutyCategoryPermissionExtensions::Find({}, C::Program), nullptr);
}

TEST(PersonPermissions, GrantFlags) {
    PersonPermissions none(std::nullopt, {});
    EXPECT_FALSE(none.IsAdmin());
    EXPECT_FALSE(none.IsSharingAdministrator());
    entities::GlobalPermissionGrant grant;
    grant.IsSharingAdministrator = true;
    PersonPermissions sharing(grant, {});
    EXPECT_FALSE(sharing.IsAdmin());
    EXPECT_TRUE(sharing.IsSharingAdministrator());
}

TEST(PermissionService, LoadsTheGrantThenThePersonsRows) {
    test::FakePermissionReads store;
    Guid person = Guid::NewGuid();
    store.AddGrant(person, false, true);
    auto mine = Row(C::MeetingTasks, true, false, false, false);
    mine.PersonId = person;
    auto theirs = Row(C::Cleaning, true, true, true, true);
    theirs.PersonId = Guid::NewGuid();
    // The other person's row comes first and grants everything, so loading without a filter on the
    // person would show up as a right to view Cleaning.
    store.categoryRows = {theirs, mine};

    PermissionService service(store);
    PersonPermissions loaded = service.Load(person);
    // The whole list is compared, so a swapped order or an additional read fails too.
    EXPECT_EQ(store.calls, (std::vector<std::string>{"FindGlobalPermissionGrant", "GetDutyCategoryPermissionsForPerson"}));
    EXPECT_TRUE(loaded.IsSharingAdministrator());
    EXPECT_TRUE(loaded.CanView(C::MeetingTasks));
    EXPECT_FALSE(loaded.CanView(C::Cleaning));

    // Somebody with neither grant nor rows gets an object that denies, not an exception.
    PersonPermissions nobody = service.Load(Guid::NewGuid());
    EXPECT_FALSE(nobody.IsAdmin());
    EXPECT_FALSE(nobody.CanView(C::MeetingTasks));
}

TEST(PermissionService, AFailingReadMakesNoPermissions) {
    // Each of the two reads fails once. The error has to leave Load, because an object built from
    // half the data would look like a person with fewer rights.
    for (const char* read : {"FindGlobalPermissionGrant", "GetDutyCategoryPermissionsForPerson"}) {
        test::FakePermissionReads store;
        store.failOn = read;
        PermissionService service(store);
        EXPECT_THROW(service.Load(Guid::NewGuid()), OperationCanceledError) << read;
    }
}

}  // namespace
}  // namespace tavrel::core::permissions
