/*
 * Checks the chain from an appointment to a permission role and from that role to a level for each
 * menu entry. PermissionRoleFor maps the appointment key to a role key, and LevelsFor expands a
 * role key into a complete map in catalogue order. Roles are addressed by their position in the
 * role catalogue, and expected levels are written as patterns over menu positions. A separate test
 * covers the duties that some appointments may edit one by one, which the role levels do not
 * express.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

#include "core/common/text_forms.h"
#include "core/entities/standard_duty_catalog.h"
#include "core/permissions/appointment_keys.h"
#include "core/permissions/appointment_permissions.h"
#include "core/permissions/menu_catalog.h"
#include "core/permissions/permission_roles.h"
#include "level_pattern.h"

namespace tavrel::core::permissions {
namespace {

using test::LevelPattern;
using test::MenuAt;
using test::Pattern;

// Positions run from 1 to 13 and are not checked, so callers must deal with 0, meaning no role,
// before they get here.
const std::string& RoleAt(int position) {
    return PermissionRoleCatalog::Roles()[static_cast<std::size_t>(position - 1)].Key;
}

// Menu positions open for viewing even when the key names no role; the narrower roles build on
// them.
const std::set<int> kBase{1, 3, 11, 14};

struct RoleLevelsCase {
    int role;  // catalogue position; 0 for a key that names no role
    std::string expected;
};

class LevelsForCases : public ::testing::TestWithParam<RoleLevelsCase> {};

TEST_P(LevelsForCases, LevelOfEveryEntry) {
    const auto& c = GetParam();
    std::string key = c.role ? RoleAt(c.role) : "role:unknown";
    LevelMap levels = PermissionRoleCatalog::LevelsFor(key);
    EXPECT_EQ(LevelPattern(levels), c.expected) << "role " << c.role;
    // Entries at None are stored too, so the map is complete. This differs from a person without
    // any appointment, whose map is empty.
    EXPECT_EQ(levels.size(), 26u);
    std::size_t i = 0;
    for (const auto& [k, level] : levels) EXPECT_EQ(k, MenuCatalog::Entries()[i++].Key);  // catalogue order
}

// Roles 1 and 3 edit everything. Roles 2, 4, 5 and 8 view everything, the first three with some
// edits on top. The remaining roles start from the base views: 6, 7 and 9 add edits, while 10 to
// 13 add a view of position 19. Where a position is in both sets, Pattern writes E.
INSTANTIATE_TEST_SUITE_P(
    Table, LevelsForCases,
    ::testing::Values(RoleLevelsCase{1, Pattern({}, {}, 'E')}, RoleLevelsCase{3, Pattern({}, {}, 'E')},
                      RoleLevelsCase{2, Pattern({15, 16, 19}, {}, 'V')},
                      RoleLevelsCase{4, Pattern({2, 3, 6, 7, 8, 9, 10}, {}, 'V')},
                      RoleLevelsCase{5, Pattern({4, 8, 9, 10, 21, 22}, {}, 'V')},
                      RoleLevelsCase{6, Pattern({22, 25}, kBase, '-')},
                      RoleLevelsCase{7, Pattern({17, 18, 23, 24}, kBase, '-')},
                      RoleLevelsCase{8, Pattern({}, {}, 'V')},
                      RoleLevelsCase{9, Pattern({13, 19, 20}, kBase, '-')},
                      RoleLevelsCase{10, Pattern({}, {1, 3, 11, 14, 19}, '-')},
                      RoleLevelsCase{11, Pattern({}, {1, 3, 11, 14, 19}, '-')},
                      RoleLevelsCase{12, Pattern({}, {1, 3, 11, 14, 19}, '-')},
                      RoleLevelsCase{13, Pattern({}, {1, 3, 11, 14, 19}, '-')},
                      RoleLevelsCase{0, Pattern({}, kBase, '-')}));

TEST(PermissionRoleCatalog, NoKeyAndAKeyInAnotherCaseNameNoRole) {
    EXPECT_EQ(LevelPattern(PermissionRoleCatalog::LevelsFor(std::nullopt)), Pattern({}, kBase, '-'));
    std::string upper = RoleAt(1);
    // The cast matters because toupper is undefined for negative values, which a plain char may
    // hold.
    for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(LevelPattern(PermissionRoleCatalog::LevelsFor(upper)), Pattern({}, kBase, '-'));
    EXPECT_TRUE(PermissionRoleCatalog::EditMenusFor(std::nullopt).empty());
    // Role 2 views every entry, yet its own view list is empty, because that breadth comes from
    // ViewAllRoles. Reading ViewMenusFor alone would understate what such a role can see.
    EXPECT_TRUE(PermissionRoleCatalog::ViewMenusFor(RoleAt(2)).empty());
}

TEST(PermissionRoleCatalog, FixedSets) {
    EXPECT_EQ(PermissionRoleCatalog::BaseViewMenus(), (KeySet{MenuAt(1), MenuAt(3), MenuAt(11), MenuAt(14)}));
    // Role 8 also views everything but is not in this set, so membership here is not a full test
    // for viewing all menus.
    EXPECT_EQ(PermissionRoleCatalog::ViewAllRoles(), (KeySet{RoleAt(2), RoleAt(4), RoleAt(5)}));
    EXPECT_EQ(PermissionRoleCatalog::ViewMenusFor(RoleAt(12)), (KeySet{MenuAt(19)}));
    // Ties the bare position 19 used in the patterns to the duties entry.
    EXPECT_EQ(MenuAt(19), menu_keys::kDuties);
}

TEST(PermissionRoleCatalog, RoleTextsKeepTheirDistinctionsAndSharedNames) {
    const auto& roles = PermissionRoleCatalog::Roles();
    ASSERT_EQ(roles.size(), 13u);
    std::set<std::string> keys, names, menuTexts;
    // Gathers menu keys and titles together, so that a role text matching either kind is caught.
    for (const auto& e : MenuCatalog::Entries()) menuTexts.insert(e.Key), menuTexts.insert(e.Title);
    for (const auto& r : roles) {
        keys.insert(r.Key), names.insert(r.Name);
        EXPECT_FALSE(menuTexts.contains(r.Key)) << r.Key;
        EXPECT_FALSE(menuTexts.contains(r.Name)) << r.Name;
        // Feeding a role key back in must give nothing, so mixing up the two kinds of key cannot
        // grant a role by accident.
        EXPECT_FALSE(AppointmentPermissions::PermissionRoleFor(r.Key)) << r.Key;  // no role key is an appointment key
    }
    EXPECT_EQ(keys.size(), 13u);
    EXPECT_EQ(names.size(), 13u);
    // Index 3 is role position 4. These names must equal the appointment titles and labels
    // exactly, so a changed wording on one side fails here.
    EXPECT_EQ(roles[3].Name, appointment_titles::kLifeAndMinistryOverseer);
    EXPECT_EQ(roles[4].Name, appointment_titles::kServiceOverseer);
    EXPECT_EQ(roles[5].Name, appointment_titles::kTerritoryServant);
    EXPECT_EQ(roles[7].Name, kElderLabel);
    EXPECT_EQ(roles[8].Name, kMinisterialServantLabel);
    EXPECT_EQ(roles[0], (PermissionRole{roles[0].Key, roles[0].Name}));
    EXPECT_EQ((PermissionRole{"a", "b"}).ToString(), "PermissionRole { Key = a, Name = b }");
}

struct AppointmentCase {
    std::optional<std::string> appointment;
    int role;  // 0: none
};

class PermissionRoleForCases : public ::testing::TestWithParam<AppointmentCase> {};

TEST_P(PermissionRoleForCases, Role) {
    const auto& c = GetParam();
    // When a role is expected but none comes back, the placeholder text used below makes the
    // comparison fail with a readable message.
    auto role = AppointmentPermissions::PermissionRoleFor(c.appointment);
    if (c.role == 0)
        EXPECT_FALSE(role) << c.appointment.value_or("(none)");
    else
        EXPECT_EQ(role.value_or("(none)"), RoleAt(c.role)) << c.appointment.value_or("(none)");
}

namespace a = appointment_keys;
// Several appointments can lead to one role: both life and ministry appointments give 4, and both
// accounts appointments give 8. The auxiliary counselor and the pioneer servant are known keys
// without a role. No row leads to roles 1, 9, 11 or 13.
INSTANTIATE_TEST_SUITE_P(
    Table, PermissionRoleForCases,
    ::testing::Values(AppointmentCase{std::string(a::kCoordinator), 3}, AppointmentCase{std::string(a::kSecretary), 7},
                      AppointmentCase{std::string(a::kAttendantOverseer), 12},
                      AppointmentCase{std::string(a::kAudioVideoOverseer), 10},
                      AppointmentCase{std::string(a::kLifeAndMinistryOverseer), 4},
                      AppointmentCase{std::string(a::kLifeAndMinistryAssistant), 4},
                      AppointmentCase{std::string(a::kAuxiliaryCounselor), 0},
                      AppointmentCase{std::string(a::kServiceOverseer), 5},
                      AppointmentCase{std::string(a::kPioneerServant), 0},
                      AppointmentCase{std::string(a::kTerritoryServant), 6},
                      AppointmentCase{std::string(a::kDutyScheduler), 2},
                      AppointmentCase{std::string(a::kAccountsServant), 8},
                      AppointmentCase{std::string(a::kAccountsAuditor), 8},
                      AppointmentCase{"Coordinator", 0}, AppointmentCase{"", 0},
                      AppointmentCase{std::nullopt, 0}));

// Indices count from 0, so duties[27] is the 28th duty. The attendant duties are 27 and 31, on
// either side of the three audio and video duties at 28 to 30, so neither set can be replaced by a
// simple range that covers both.
TEST(AppointmentPermissions, EditableDutyNamesAreMeetingTaskDuties) {
    const auto& duties = entities::StandardDutyCatalog::Items();
    EXPECT_EQ(AppointmentPermissions::EditableDutyNamesFor(a::kAudioVideoOverseer),
              (std::vector<std::string>{duties[28].Name, duties[29].Name, duties[30].Name}));
    EXPECT_EQ(AppointmentPermissions::EditableDutyNamesFor(a::kAttendantOverseer),
              (std::vector<std::string>{duties[27].Name, duties[31].Name}));
    EXPECT_EQ(duties[27].Section, entities::DutySection::MeetingTasks);
    EXPECT_EQ(duties[26].Section, entities::DutySection::FieldService);  // 28 is the first meeting task
    // The coordinator needs no list: that role has Edit on the duties entry, which already opens
    // each duty. The overseers above just view that entry, so their duties have to be named.
    EXPECT_TRUE(AppointmentPermissions::EditableDutyNamesFor(a::kCoordinator).empty());
    EXPECT_TRUE(AppointmentPermissions::EditableDutyNamesFor(std::nullopt).empty());
}

}  // namespace
}  // namespace tavrel::core::permissions
