/*
 * Tests how an access object answers questions about menus and duties, and how the resolver
 * obtains such an object for a person. A MenuAccess combines an administrator flag with a map of
 * levels, and its view and edit answers follow from LevelFor. The resolver looks at the person's
 * global grant first and turns to appointments and stored rows when that does not make the person
 * an administrator. The earlier tests build maps by hand, while the resolver tests go through the
 * in-memory store and check its call log.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/permissions/menu_access.h"
#include "core/permissions/menu_catalog.h"
#include "fake_permission_reads.h"

namespace tavrel::core::permissions {
namespace {

using entities::MenuAccessLevel;
using L = MenuAccessLevel;
namespace k = menu_keys;

// Fixed ids rather than new ones, because the key test below spells out the full text expected for
// this one.
const Guid kDuty1 = Guid::Parse("0b9e3c1a-5d2f-4e8b-9a10-3f4c5d6e7f80");
const Guid kDuty2 = Guid::Parse("1c0f4d2b-6e3a-4f9c-8b21-4a5d6e7f8091");
const Guid kDuty3 = Guid::Parse("2d1a5e3c-7f4b-4a0d-9c32-5b6e7f8091a2");

// The accesses the level table is asked of.
std::shared_ptr<const MenuAccess> AccessNamed(const std::string& name) {
    if (name == "admin") return MenuAccess::FullAdmin();
    if (name == "none") return MenuAccess::None();
    // Stays empty for a name that neither branch below knows, which gives a non-administrator
    // without grants.
    LevelMap m;
    if (name == "granted") {
        m.Set(k::kPeopleDirectory, L::View);
        m.Set(k::kMidweekMeeting, L::Edit);
        m.Set(k::kPermissions, L::Edit);      // admin-only: never opens for a non-administrator
        m.Set("Reports", L::Edit);            // no catalogue key
        m.Set(MenuAccess::DutyPermKey(kDuty1), L::Edit);
        m.Set(MenuAccess::DutyPermKey(kDuty2), L::View);
        // A value that is none of the named levels, used to see that a stored level is handed back
        // unchanged.
        m.Set(k::kMeetingTasks, static_cast<L>(5));
    } else if (name == "all duties") {
        // No key for a single duty is set, so any duty level found with this access comes from the
        // general duties entry.
        m.Set(k::kDuties, L::Edit);
    }
    return std::make_shared<const MenuAccess>(false, std::move(m));
}

struct LevelCase {
    const char* access;
    // Owns its text, since some rows compose the key with DutyPermKey instead of using a constant.
    std::string key;
    MenuAccessLevel expected;
};

class LevelForCases : public ::testing::TestWithParam<LevelCase> {};

TEST_P(LevelForCases, Level) {
    const auto& c = GetParam();
    EXPECT_EQ(AccessNamed(c.access)->LevelFor(c.key), c.expected) << c.access << " / " << c.key;
}

// The administrator gets Edit for any key, even an unknown one. For others, a stored Edit on the
// permissions entry or on "Reports" still reads as None, because the catalogue is consulted before
// the map. The third duty has no grant of its own: it is None under "granted" and Edit under "all
// duties". That inheritance stops at duties, so the duty rosters entry stays None.
INSTANTIATE_TEST_SUITE_P(
    Table, LevelForCases,
    ::testing::Values(
        LevelCase{"admin", std::string(k::kPeopleDirectory), L::Edit},
        LevelCase{"admin", std::string(k::kPermissions), L::Edit},
        LevelCase{"admin", "Reports", L::Edit},
        LevelCase{"admin", MenuAccess::DutyPermKey(kDuty3), L::Edit},
        LevelCase{"none", std::string(k::kPeopleDirectory), L::None},
        LevelCase{"none", std::string(k::kDatabase), L::None},
        // Keys outside the catalogue are closed to non-administrators (a misspelt key grants nothing).
        LevelCase{"none", "Reports", L::None},
        LevelCase{"none", "duties", L::None},
        LevelCase{"none", "", L::None},
        LevelCase{"none", MenuAccess::DutyPermKey(kDuty1), L::None},
        LevelCase{"granted", std::string(k::kPeopleDirectory), L::View},
        LevelCase{"granted", std::string(k::kMidweekMeeting), L::Edit},
        LevelCase{"granted", std::string(k::kWeekendMeeting), L::None},
        LevelCase{"granted", std::string(k::kPermissions), L::None},
        LevelCase{"granted", "Reports", L::None},
        LevelCase{"granted", "peopledirectory", L::None},
        LevelCase{"granted", std::string(k::kMeetingTasks), static_cast<L>(5)},
        // Per-duty keys are resolved from their own grants, or from edit on every duty.
        LevelCase{"granted", MenuAccess::DutyPermKey(kDuty1), L::Edit},
        LevelCase{"granted", MenuAccess::DutyPermKey(kDuty2), L::View},
        LevelCase{"granted", MenuAccess::DutyPermKey(kDuty3), L::None},
        LevelCase{"all duties", MenuAccess::DutyPermKey(kDuty3), L::Edit},
        LevelCase{"all duties", std::string(k::kDuties), L::Edit},
        LevelCase{"all duties", std::string(k::kDutyRosters), L::None}));

TEST(MenuAccess, ViewAndEditFollowTheLevel) {
    auto granted = AccessNamed("granted");
    EXPECT_TRUE(granted->CanView(k::kPeopleDirectory));
    EXPECT_FALSE(granted->CanEdit(k::kPeopleDirectory));
    EXPECT_TRUE(granted->CanView(k::kMidweekMeeting));
    EXPECT_TRUE(granted->CanEdit(k::kMidweekMeeting));
    EXPECT_FALSE(granted->CanView(k::kWeekendMeeting));
    // A level outside the enumeration still allows viewing, but only edit allows editing.
    EXPECT_TRUE(granted->CanView(k::kMeetingTasks));
    EXPECT_FALSE(granted->CanEdit(k::kMeetingTasks));
    // The map does hold Edit for this key, but CanView goes by LevelFor, which closes keys outside
    // the catalogue.
    EXPECT_FALSE(granted->CanView("Reports"));
}

// A duty can be edited in three ways: as administrator, by Edit on its own key, or by Edit on the
// general duties entry.
TEST(MenuAccess, CanEditDuty) {
    EXPECT_TRUE(MenuAccess::FullAdmin()->CanEditDuty(kDuty3));
    EXPECT_FALSE(MenuAccess::None()->CanEditDuty(kDuty1));
    auto granted = AccessNamed("granted");
    EXPECT_TRUE(granted->CanEditDuty(kDuty1));
    EXPECT_FALSE(granted->CanEditDuty(kDuty2));  // view only
    EXPECT_FALSE(granted->CanEditDuty(kDuty3));
    EXPECT_TRUE(AccessNamed("all duties")->CanEditDuty(kDuty3));

    LevelMap viewAll;
    // View on the general entry does not become edit on a duty.
    viewAll.Set(k::kDuties, L::View);
    EXPECT_FALSE(MenuAccess(false, std::move(viewAll)).CanEditDuty(kDuty3));
}

// False for the administrator and for edit on the general duties entry, although CanEditDuty is
// true for both. A caller that wants to know whether some duty can be edited has to consider those
// two cases separately.
TEST(MenuAccess, HasAnyDutyEditLooksOnlyAtPerDutyGrants) {
    EXPECT_FALSE(MenuAccess::FullAdmin()->HasAnyDutyEdit());
    EXPECT_FALSE(MenuAccess::None()->HasAnyDutyEdit());
    EXPECT_TRUE(AccessNamed("granted")->HasAnyDutyEdit());
    EXPECT_FALSE(AccessNamed("all duties")->HasAnyDutyEdit());

    auto single = [](std::string key, L level) {
        LevelMap m;
        m.Set(key, level);
        return MenuAccess(false, std::move(m)).HasAnyDutyEdit();
    };
    EXPECT_FALSE(single(MenuAccess::DutyPermKey(kDuty1), L::View));
    // The bare prefix with no id behind it already counts, so the check looks at how the key
    // begins and does not parse an id.
    EXPECT_TRUE(single(std::string(MenuAccess::kDutyKeyPrefix), L::Edit));
    // The prefix is compared with regard to case, so an upper-case one is not recognised as a duty
    // key.
    EXPECT_FALSE(single("DUTY:" + kDuty1.ToString(), L::Edit));
}

TEST(MenuAccess, AnyControlledVisible) {
    EXPECT_TRUE(MenuAccess::FullAdmin()->AnyControlledVisible());
    EXPECT_FALSE(MenuAccess::None()->AnyControlledVisible());
    EXPECT_TRUE(AccessNamed("granted")->AnyControlledVisible());

    // None of these three makes a menu entry visible: the first is explicitly None, the second is
    // admin-only, and the third is a duty key, which is not a catalogue entry.
    LevelMap hidden;
    hidden.Set(k::kPeopleDirectory, L::None);
    hidden.Set(k::kPermissions, L::Edit);
    hidden.Set(MenuAccess::DutyPermKey(kDuty1), L::Edit);
    EXPECT_FALSE(MenuAccess(false, std::move(hidden)).AnyControlledVisible());
}

TEST(MenuAccess, DutyPermKeyIsThePrefixAndTheLowerCaseId) {
    EXPECT_EQ(MenuAccess::DutyPermKey(kDuty1), "duty:0b9e3c1a-5d2f-4e8b-9a10-3f4c5d6e7f80");
    EXPECT_EQ(MenuAccess::DutyPermKey(kDuty1), MenuAccess::DutyPermKey(Guid::Parse(kDuty1.ToString())));
    EXPECT_NE(MenuAccess::DutyPermKey(kDuty1), MenuAccess::DutyPermKey(kDuty2));
    // Duty keys are not catalogue keys, so LevelFor has to recognise them by their prefix before
    // it closes unknown keys.
    EXPECT_FALSE(MenuCatalog::IsControlled(MenuAccess::DutyPermKey(kDuty1)));
}

TEST(MenuAccessResolver, NoIdOrTheEmptyIdReadsNothing) {
    test::FakePermissionReads store;
    // Compares shared pointers, so the resolver must return the very same shared instance and not
    // an equal copy.
    EXPECT_EQ(MenuAccessResolver::ForPerson(store, std::nullopt), MenuAccess::None());
    EXPECT_EQ(MenuAccessResolver::ForPerson(store, Guid::Empty()), MenuAccess::None());
    EXPECT_TRUE(store.calls.empty());
}

TEST(MenuAccessResolver, AnAdministratorGetsTheSharedFullAccessWithoutFurtherReads) {
    test::FakePermissionReads store;
    Guid person = Guid::NewGuid();
    store.AddGrant(person, true, false);
    // A row that would hide the menu from anyone else. It is not even read, as the call log below
    // shows.
    store.AddMenuRow(person, k::kPeopleDirectory, L::None);
    auto access = MenuAccessResolver::ForPerson(store, person);
    EXPECT_EQ(access, MenuAccess::FullAdmin());
    EXPECT_EQ(store.calls, (std::vector<std::string>{"FindGlobalPermissionGrant"}));
}

TEST(MenuAccessResolver, OtherwiseTheEffectiveLevelsDecide) {
    test::FakePermissionReads store;
    Guid person = Guid::NewGuid();
    store.AddGrant(person, false, true);  // sharing administrator only: no short-cut
    store.AddMenuRow(person, k::kPeopleDirectory, L::Edit);
    auto access = MenuAccessResolver::ForPerson(store, person);
    EXPECT_NE(access, MenuAccess::FullAdmin());
    EXPECT_FALSE(access->IsAdmin());
    EXPECT_TRUE(access->CanEdit(k::kPeopleDirectory));
    EXPECT_FALSE(access->CanView(k::kMidweekMeeting));
    // Duty types are absent from the log because the person holds no appointment that edits
    // duties.
    EXPECT_EQ(store.calls, (std::vector<std::string>{"FindGlobalPermissionGrant", "GetAllRidedorudureRoleAssignments",
                                                     "GetMenuPermissionsForPerson"}));
}

// The new person has no grant, so resolution goes past the first read and reaches the rows. The
// error must come through rather than turn into an access without rights.
TEST(MenuAccessResolver, AFailingReadEndsTheResolution) {
    for (const char* read : {"FindGlobalPermissionGrant", "GetMenuPermissionsForPerson"}) {
        test::FakePermissionReads store;
        store.failOn = read;
        EXPECT_THROW(MenuAccessResolver::ForPerson(store, Guid::NewGuid()), OperationCanceledError) << read;
    }
}

}  // namespace
}  // namespace tavrel::core::permissions
