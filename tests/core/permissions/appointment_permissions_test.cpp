/*
 * Checks how appointments held by a person turn into menu and duty levels, and how that person's
 * stored rows then change the result. Each test fills an in-memory store, calls Derive for the
 * appointment levels or Effective for those levels with the rows laid over them, and compares the
 * outcome as a string with one letter per menu entry. Levels for single duties lie outside that
 * string, so they are looked up by key. The store's call log shows which reads took place, which
 * matters because duty types are read just when an appointment needs them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/entities/standard_duty_catalog.h"
#include "core/permissions/appointment_keys.h"
#include "core/permissions/appointment_permissions.h"
#include "core/permissions/menu_access.h"
#include "fake_permission_reads.h"
#include "level_pattern.h"

namespace tavrel::core::permissions {
namespace {

using entities::MenuAccessLevel;
using L = MenuAccessLevel;
using test::LevelPattern;
using test::MenuAt;
using test::Pattern;
namespace a = appointment_keys;
namespace names = entities::standard_duty_names;

class AppointmentPermissionsTest : public ::testing::Test {
protected:
    test::FakePermissionReads store;
    Guid person = Guid::NewGuid();
    Guid other = Guid::NewGuid();

    LevelMap Derive() { return AppointmentPermissions::DeriveForPerson(store, person); }
    LevelMap Effective() { return AppointmentPermissions::EffectiveForPerson(store, person); }
    // Searches the whole log, which the tests do not clear, so it answers for everything the test
    // has run so far.
    bool ReadDutyTypes() const {
        return std::find(store.calls.begin(), store.calls.end(), "GetAllDutyTypes") != store.calls.end();
    }
};

// Another person's appointment must not leak in. The result is an empty map, not 26 entries at
// None, and no duty types are fetched.
TEST_F(AppointmentPermissionsTest, NoAppointmentNoRowsGivesAnEmptyMap) {
    store.Assign(a::kCoordinator, other);
    EXPECT_TRUE(Effective().empty());
    EXPECT_FALSE(ReadDutyTypes());
}

TEST_F(AppointmentPermissionsTest, HolderOrEitherHelperCounts) {
    // The person stands as second helper here and gets the same full edit a holder would.
    store.Assign(a::kCoordinator, other, std::nullopt, person);
    EXPECT_EQ(LevelPattern(Derive()), Pattern({}, {}, 'E'));

    store.assignments.clear();
    store.Assign(a::kTerritoryServant, person, person);  // named twice, counted once
    EXPECT_EQ(LevelPattern(Derive()), Pattern({22, 25}, {1, 3, 11, 14}, '-'));
}

// Unfilled places can hold either no id or the empty id. Asking for the empty id must match
// neither, or it would collect the levels of every vacant appointment.
TEST_F(AppointmentPermissionsTest, TheEmptyIdNamesNobody) {
    store.Assign(a::kCoordinator, std::nullopt);
    store.Assign(a::kSecretary, Guid::Empty(), Guid::Empty(), Guid::Empty());
    EXPECT_TRUE(AppointmentPermissions::DeriveForPerson(store, Guid::Empty()).empty());
}

// Levels merge by the higher value, not by the last one written. Territory servant alone gives
// None on most entries, so if the last write won, the first order would lose the accounts
// servant's views. Reversing the assignments catches a merge that favours the first one.
TEST_F(AppointmentPermissionsTest, TheHigherLevelWinsInEitherOrder) {
    // View on everything (accounts servant) with edit on 22 and 25 (territory servant).
    const std::string expected = Pattern({22, 25}, {}, 'V');
    store.Assign(a::kAccountsServant, person);
    store.Assign(a::kTerritoryServant, person);
    EXPECT_EQ(LevelPattern(Derive()), expected);
    std::reverse(store.assignments.begin(), store.assignments.end());
    EXPECT_EQ(LevelPattern(Derive()), expected);
}

TEST_F(AppointmentPermissionsTest, TwoViewAllRolesUniteTheirEditSets) {
    store.Assign(a::kLifeAndMinistryOverseer, person);
    store.Assign(a::kServiceOverseer, other, person);
    // The first role edits 2, 3, 6 to 10 and the second 4, 8, 9, 10, 21, 22. The union is the ten
    // positions listed, with 8, 9 and 10 coming from both.
    EXPECT_EQ(LevelPattern(Derive()), Pattern({2, 3, 4, 6, 7, 8, 9, 10, 21, 22}, {}, 'V'));
}

// Keys are matched exactly, and a missing key matches no role. An attendant duty type is present,
// yet it is not read because none of these appointments edits duties.
TEST_F(AppointmentPermissionsTest, AppointmentsWithoutAPermissionRoleGiveNothing) {
    store.Assign(a::kAuxiliaryCounselor, person);
    store.Assign("Coordinator", person);  // another letter case
    store.Assign(std::nullopt, person);
    store.AddDutyType(names::kAttendant);
    EXPECT_TRUE(Derive().empty());
    EXPECT_FALSE(ReadDutyTypes());
}

TEST_F(AppointmentPermissionsTest, EditableDutiesAreMatchedByNameIgnoringCase) {
    store.Assign(a::kAttendantOverseer, person);
    Guid attendant = store.AddDutyType("ATTENDANT");
    // Two duty types may bear the same name. Each has its own id and so gets its own key.
    Guid attendantCopy = store.AddDutyType(names::kAttendant);
    Guid entrance = store.AddDutyType(names::kEntranceAttendant);
    Guid audio = store.AddDutyType(names::kAudio);
    // A record with an id but no name must be passed over without adding a key.
    entities::DutyType unnamed;
    unnamed.Id = Guid::NewGuid();
    store.dutyTypes.push_back(unnamed);

    LevelMap levels = Derive();
    EXPECT_EQ(LevelPattern(levels), Pattern({}, {1, 3, 11, 14, 19}, '-'));
    EXPECT_EQ(levels.Find(MenuAccess::DutyPermKey(attendant)), L::Edit);
    EXPECT_EQ(levels.Find(MenuAccess::DutyPermKey(attendantCopy)), L::Edit);
    EXPECT_EQ(levels.Find(MenuAccess::DutyPermKey(entrance)), L::Edit);
    EXPECT_FALSE(levels.Contains(MenuAccess::DutyPermKey(audio)));
    // The 26 menu entries plus the attendant, its copy and the entrance duty. Audio and the
    // unnamed type would show up here as extra keys.
    EXPECT_EQ(levels.size(), 26u + 3u);

    // The map is moved away, so checks on levels have to come before this line.
    MenuAccess access(false, std::move(levels));
    EXPECT_TRUE(access.CanEditDuty(attendant));
    EXPECT_FALSE(access.CanEditDuty(audio));
    EXPECT_TRUE(access.HasAnyDutyEdit());
}

// The appointment does edit duties, so the types are read, but no name matches and the map stays
// at the 26 menu entries.
TEST_F(AppointmentPermissionsTest, AnEditableDutyNoDutyTypeBearsGivesNoKey) {
    store.Assign(a::kAudioVideoOverseer, person);
    store.AddDutyType(names::kAttendant);
    LevelMap levels = Derive();
    EXPECT_TRUE(ReadDutyTypes());
    EXPECT_EQ(levels.size(), 26u);
}

// A row overwrites the derived level even when it is lower, unlike the merge between appointments,
// where the higher one wins.
TEST_F(AppointmentPermissionsTest, ExplicitRowsReplaceDerivedLevelsHigherOrLower) {
    store.Assign(a::kCoordinator, person);
    store.Assign(a::kAudioVideoOverseer, person);
    Guid video = store.AddDutyType(names::kVideo);
    std::string videoKey = MenuAccess::DutyPermKey(video);
    store.AddMenuRow(person, MenuAt(1), L::None);
    store.AddMenuRow(person, MenuAt(2), L::View);
    store.AddMenuRow(person, videoKey, L::None);
    // The overlay keeps keys that the menu catalogue does not know. They stay in the map here, and
    // MenuAccess is what closes them.
    store.AddMenuRow(person, "Reports", L::View);
    store.AddMenuRow(person, MenuAt(3), L::None);
    store.AddMenuRow(person, MenuAt(3), L::Edit);  // the later row of a key stands
    store.AddMenuRow(other, MenuAt(4), L::None);

    LevelMap levels = Effective();
    // Position 1 falls to None and 2 to View, so those two letters replace the first two of 26
    // edits. Position 3 ends at Edit by its later row, and 4 keeps Edit because its row belongs to
    // the other person.
    EXPECT_EQ(LevelPattern(levels), "-V" + Pattern({}, {}, 'E').substr(2));
    EXPECT_EQ(levels.Find(videoKey), L::None);
    EXPECT_EQ(levels.Find("Reports"), L::View);
    EXPECT_EQ(store.calls, (std::vector<std::string>{"GetAllRidedorudureRoleAssignments", "GetAllDutyTypes",
                                                     "GetMenuPermissionsForPerson"}));
}

TEST_F(AppointmentPermissionsTest, ExplicitRowsAloneRaiseLevels) {
    store.AddMenuRow(person, MenuAt(5), L::Edit);
    LevelMap levels = Effective();
    // Without an appointment the map is not filled up with None. Position 5 is present and the
    // other 25 have no entry at all.
    EXPECT_EQ(LevelPattern(levels), Pattern({5}, {}, '.'));
}

TEST_F(AppointmentPermissionsTest, AFailingReadFailsTheDerivation) {
    // This appointment edits duties, which is what makes the second read happen. With one that
    // does not, failing GetAllDutyTypes would go unnoticed.
    store.Assign(a::kAttendantOverseer, person);
    for (const char* read : {"GetAllRidedorudureRoleAssignments", "GetAllDutyTypes", "GetMenuPermissionsForPerson"}) {
        store.failOn = read;
        EXPECT_THROW(Effective(), OperationCanceledError) << read;
    }
}

}  // namespace
}  // namespace tavrel::core::permissions
