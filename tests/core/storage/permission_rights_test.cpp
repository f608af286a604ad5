// A person's menu access and duty-category rights resolved from the records of a real database.
#include <gtest/gtest.h>

#include <map>

#include "core/entities/standard_duty_catalog.h"
#include "core/permissions/appointment_keys.h"
#include "core/permissions/menu_access.h"
#include "core/permissions/menu_catalog.h"
#include "core/permissions/person_permissions.h"
#include "core/storage/standard_duty_type_seeder.h"
#include "support/repository_fixture.h"

namespace tavrel::core::storage {
namespace {

using entities::DutyCategory;
using entities::DutySection;
using entities::MenuAccessLevel;
using permissions::MenuAccess;
namespace MenuAccessResolver = permissions::MenuAccessResolver;
using permissions::PersonPermissions;
namespace keys = permissions::menu_keys;
namespace roles = permissions::appointment_keys;
namespace names = entities::standard_duty_names;

enum class Who { Admin, SharingAdmin, Coordinator, AttendantHelper, Overridden, Nobody };

const char* NameOf(Who w) {
    switch (w) {
        case Who::Admin:
            return "admin";
        case Who::SharingAdmin:
            return "sharing admin";
        case Who::Coordinator:
            return "coordinator";
        case Who::AttendantHelper:
            return "attendant helper";
        case Who::Overridden:
            return "overridden";
        case Who::Nobody:
            return "nobody";
    }
    return "";
}

const Guid kAttendantId =
    StandardDutyTypeSeeder::DeterministicId(DutySection::MeetingTasks, names::kAttendant);
const Guid kEntranceId =
    StandardDutyTypeSeeder::DeterministicId(DutySection::MeetingTasks, names::kEntranceAttendant);
const Guid kAudioId = StandardDutyTypeSeeder::DeterministicId(DutySection::MeetingTasks, names::kAudio);

class PermissionRightsTest : public tavrel::test::RepositoryFixture {
protected:
    void SetUp() override {
        InitializeRepository(repo);
        for (Who w : {Who::Admin, Who::SharingAdmin, Who::Coordinator, Who::AttendantHelper, Who::Overridden,
                      Who::Nobody})
            people[w] = Guid::NewGuid();

        Grant(Who::Admin, true, false);
        Grant(Who::SharingAdmin, false, true);
        Role(roles::kCoordinator, people[Who::Coordinator], std::nullopt);
        Role(roles::kAttendantOverseer, Guid::NewGuid(), people[Who::AttendantHelper]);
        Role(roles::kLifeAndMinistryOverseer, people[Who::Overridden], std::nullopt);
        // Explicit rows: none of them opens an admin-only key or a key the catalogue does not know.
        Menu(Who::Admin, keys::kPeopleDirectory, MenuAccessLevel::None);
        Menu(Who::Coordinator, "NotAMenu", MenuAccessLevel::Edit);
        Menu(Who::Coordinator, keys::kPermissions, MenuAccessLevel::Edit);
        Menu(Who::Overridden, keys::kMidweekMeeting, MenuAccessLevel::None);
        Menu(Who::Overridden, keys::kDuties, MenuAccessLevel::Edit);

        Category(Who::Coordinator, DutyCategory::Cleaning, true, false, true, false);
        Category(Who::Coordinator, DutyCategory::MeetingTasks, false, true, false, true);
    }

    void Grant(Who w, bool admin, bool sharing) {
        entities::GlobalPermissionGrant g;
        g.PersonId = people[w];
        g.IsAdmin = admin;
        g.IsSharingAdministrator = sharing;
        repo.Permissions().SaveGlobalPermissionGrant(g);
    }
    void Role(std::string_view key, std::optional<Guid> holder, std::optional<Guid> helper2) {
        entities::RidedorudureRoleAssignment a;
        a.RoleKey = std::string(key);
        a.PersonId = holder;
        a.Helper2Id = helper2;
        repo.RoleAssignments().SaveRidedorudureRoleAssignment(a);
    }
    void Menu(Who w, std::string_view key, MenuAccessLevel level) {
        entities::MenuPermission m;
        m.PersonId = people[w];
        m.MenuKey = std::string(key);
        m.Level = level;
        repo.Permissions().SaveMenuPermission(m);
    }
    void Category(Who w, DutyCategory category, bool view, bool edit, bool publish, bool approve) {
        entities::DutyCategoryPermission p;
        p.PersonId = people[w];
        p.DutyCategory = category;
        p.CanView = view;
        p.CanEditSchedule = edit;
        p.CanPublish = publish;
        p.CanApproveSwaps = approve;
        repo.Permissions().SaveDutyCategoryPermission(p);
    }
    std::shared_ptr<const MenuAccess> Access(Who w) { return MenuAccessResolver::ForPerson(repo.PermissionReads(), people[w]); }

    std::map<Who, Guid> people;
};

TEST_F(PermissionRightsTest, MenuLevelsComeFromGrantsRolesAndExplicitRows) {
    struct Case {
        Who who;
        std::string key;
        MenuAccessLevel level;
    };
    const std::string attendantKey = MenuAccess::DutyPermKey(kAttendantId);
    const std::string audioKey = MenuAccess::DutyPermKey(kAudioId);
    const Case cases[] = {
        // An administrator edits everything, whatever the rows say.
        {Who::Admin, std::string(keys::kPeopleDirectory), MenuAccessLevel::Edit},
        {Who::Admin, std::string(keys::kPermissions), MenuAccessLevel::Edit},
        {Who::Admin, "NotAMenu", MenuAccessLevel::Edit},
        // Sharing administration alone grants no menu.
        {Who::SharingAdmin, std::string(keys::kMeetingOverview), MenuAccessLevel::None},
        {Who::SharingAdmin, std::string(keys::kDataSharing), MenuAccessLevel::None},
        // A role that edits every entry still opens neither admin-only keys nor unknown ones, rows or not.
        {Who::Coordinator, std::string(keys::kPeopleDirectory), MenuAccessLevel::Edit},
        {Who::Coordinator, std::string(keys::kMobileAppUsers), MenuAccessLevel::Edit},
        {Who::Coordinator, std::string(keys::kPermissions), MenuAccessLevel::None},
        {Who::Coordinator, "NotAMenu", MenuAccessLevel::None},
        {Who::Coordinator, "peopledirectory", MenuAccessLevel::None},
        // A helper gets the role's levels, and edit on the duty types named by the role.
        {Who::AttendantHelper, std::string(keys::kMeetingOverview), MenuAccessLevel::View},
        {Who::AttendantHelper, std::string(keys::kDuties), MenuAccessLevel::View},
        {Who::AttendantHelper, std::string(keys::kCleaningRota), MenuAccessLevel::None},
        {Who::AttendantHelper, attendantKey, MenuAccessLevel::Edit},
        {Who::AttendantHelper, audioKey, MenuAccessLevel::None},
        // An explicit row replaces the role's level, lower or higher.
        {Who::Overridden, std::string(keys::kMidweekMeeting), MenuAccessLevel::None},
        {Who::Overridden, std::string(keys::kWeekendMeeting), MenuAccessLevel::Edit},
        {Who::Overridden, std::string(keys::kFieldServiceMeetings), MenuAccessLevel::View},
        {Who::Overridden, std::string(keys::kDuties), MenuAccessLevel::Edit},
        {Who::Overridden, audioKey, MenuAccessLevel::Edit},
        // Holding nothing opens nothing.
        {Who::Nobody, std::string(keys::kMeetingOverview), MenuAccessLevel::None},
        {Who::Nobody, "NotAMenu", MenuAccessLevel::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Access(c.who)->LevelFor(c.key), c.level) << NameOf(c.who) << " / " << c.key;
}

TEST_F(PermissionRightsTest, DutyEditingFollowsTheStoredDutyTypes) {
    struct Case {
        Who who;
        Guid duty;
        bool canEdit;
    };
    const Case cases[] = {
        {Who::Admin, kAudioId, true},
        {Who::AttendantHelper, kAttendantId, true},
        {Who::AttendantHelper, kEntranceId, true},
        {Who::AttendantHelper, kAudioId, false},
        {Who::Overridden, kAudioId, true},
        {Who::Coordinator, kAudioId, true},
        {Who::Nobody, kAttendantId, false},
    };
    for (const Case& c : cases) EXPECT_EQ(Access(c.who)->CanEditDuty(c.duty), c.canEdit) << NameOf(c.who);
    EXPECT_TRUE(Access(Who::AttendantHelper)->HasAnyDutyEdit());
    EXPECT_FALSE(Access(Who::Overridden)->HasAnyDutyEdit());
    EXPECT_FALSE(Access(Who::Admin)->HasAnyDutyEdit());
    EXPECT_FALSE(Access(Who::Nobody)->AnyControlledVisible());
    EXPECT_EQ(MenuAccessResolver::ForPerson(repo.PermissionReads(), Guid()), MenuAccess::None());
    EXPECT_EQ(MenuAccessResolver::ForPerson(repo.PermissionReads(), std::nullopt), MenuAccess::None());
    EXPECT_EQ(Access(Who::Admin), MenuAccess::FullAdmin());
}

TEST_F(PermissionRightsTest, DutyCategoryRightsComeFromThePersonsRowsOnly) {
    using Right = bool (PersonPermissions::*)(DutyCategory) const;
    struct Case {
        Who who;
        DutyCategory category;
        Right right;
        const char* name;
        bool expected;
    };
    const Case cases[] = {
        {Who::Coordinator, DutyCategory::Cleaning, &PersonPermissions::CanView, "view", true},
        {Who::Coordinator, DutyCategory::Cleaning, &PersonPermissions::CanEditSchedule, "edit", false},
        {Who::Coordinator, DutyCategory::Cleaning, &PersonPermissions::CanPublish, "publish", true},
        {Who::Coordinator, DutyCategory::MeetingTasks, &PersonPermissions::CanEditSchedule, "edit", true},
        {Who::Coordinator, DutyCategory::MeetingTasks, &PersonPermissions::CanApproveSwaps, "approve", true},
        {Who::Coordinator, DutyCategory::Program, &PersonPermissions::CanView, "view", false},
        // No short-cut for administrators: without rows they hold no duty-category right.
        {Who::Admin, DutyCategory::Cleaning, &PersonPermissions::CanView, "view", false},
        {Who::Admin, DutyCategory::FieldService, &PersonPermissions::CanPublish, "publish", false},
    };
    permissions::PermissionService service(repo.PermissionReads());
    for (const Case& c : cases) {
        PersonPermissions p = service.Load(people[c.who]);
        EXPECT_EQ((p.*c.right)(c.category), c.expected)
            << NameOf(c.who) << " / " << static_cast<int>(c.category) << " / " << c.name;
    }
    EXPECT_TRUE(service.Load(people[Who::Admin]).IsAdmin());
    EXPECT_TRUE(service.Load(people[Who::SharingAdmin]).IsSharingAdministrator());
    EXPECT_FALSE(service.Load(people[Who::SharingAdmin]).IsAdmin());
    EXPECT_FALSE(service.Load(people[Who::Nobody]).IsSharingAdministrator());
}

}  // namespace
}  // namespace tavrel::core::storage
