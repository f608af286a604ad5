/*
 * Works out a person's access levels from the role assignments that name them and from their own
 * menu permission rows. DeriveForPerson turns each matching assignment into a permission role,
 * merges that role's levels into one map and gathers the duty names the assignment opens, which
 * become per-duty keys afterwards. EffectiveForPerson runs this first and writes the stored rows
 * last, because the last write to a key decides its level.
 */
#include "core/permissions/appointment_permissions.h"

#include <array>
#include <initializer_list>
#include <unordered_set>
#include <utility>

#include "core/common/culture.h"
#include "core/common/errors.h"
#include "core/entities/standard_duty_catalog.h"
#include "core/permissions/appointment_keys.h"
#include "core/permissions/menu_access.h"
#include "core/permissions/permission_roles.h"

namespace tavrel::core::permissions {

namespace {

namespace a = appointment_keys;
namespace r = permission_role_keys;
using entities::MenuAccessLevel;

// kAuxiliaryCounselor and kPioneerServant have no row here, so the look-up finds no role for them.
// A new row needs the array size raised with it.
constexpr std::array<std::pair<std::string_view, std::string_view>, 11> kRoleOfAppointment{{
    {a::kCoordinator, r::kCoordinator},
    {a::kSecretary, r::kSecretary},
    {a::kAttendantOverseer, r::kAttendants},
    {a::kAudioVideoOverseer, r::kAudioVideo},
    {a::kLifeAndMinistryOverseer, r::kMeetingOverseer},
    {a::kLifeAndMinistryAssistant, r::kMeetingOverseer},
    {a::kServiceOverseer, r::kServiceOverseer},
    {a::kTerritoryServant, r::kTerritoryServant},
    {a::kDutyScheduler, r::kScheduler},
    {a::kAccountsServant, r::kElder},
    {a::kAccountsAuditor, r::kElder},
}};

// The names of the standard duties at 1-based catalogue positions.
std::vector<std::string> DutyNamesAt(std::initializer_list<int> positions) {
    // Each position must lie between 1 and the number of items, as the index is not checked.
    // Reordering the catalogue would change which duties the two overseers may edit.
    const auto& items = entities::StandardDutyCatalog::Items();
    std::vector<std::string> names;
    for (int p : positions) names.push_back(items[static_cast<std::size_t>(p - 1)].Name);
    return names;
}

// Without the empty test, an empty personId would match every field that holds the empty id.
bool Names(const std::optional<Guid>& holder, const Guid& personId) {
    return holder && !holder->IsEmpty() && *holder == personId;
}

}  // namespace

std::optional<std::string_view> AppointmentPermissions::PermissionRoleFor(std::optional<std::string_view> roleKey) {
    if (!roleKey) return std::nullopt;
    for (const auto& [appointment, role] : kRoleOfAppointment)
        if (appointment == *roleKey) return role;
    return std::nullopt;
}

std::vector<std::string> AppointmentPermissions::EditableDutyNamesFor(std::optional<std::string_view> roleKey) {
    if (!roleKey) return {};
    // Audio, video and microphones; attendants at the doors and in the hall.
    if (*roleKey == a::kAudioVideoOverseer) return DutyNamesAt({29, 30, 31});
    if (*roleKey == a::kAttendantOverseer) return DutyNamesAt({28, 32});
    return {};
}

LevelMap AppointmentPermissions::DeriveForPerson(storage::IPermissionReads& repository, const Guid& personId,
                                                 std::stop_token stop) {
    LevelMap levels;
    CultureCollator collator(CultureCollator::Strength::IgnoreCase);
    std::unordered_set<std::string> dutyNameKeys;

    for (const auto& assignment : repository.GetAllRidedorudureRoleAssignments(stop)) {
        if (!Names(assignment.PersonId, personId) && !Names(assignment.Helper1Id, personId) &&
            !Names(assignment.Helper2Id, personId))
            continue;
        if (auto role = PermissionRoleFor(assignment.RoleKey)) {
            for (const auto& [key, level] : PermissionRoleCatalog::LevelsFor(role)) {
                auto held = levels.Find(key);
                // The enum's numbers must rise with the access they give, since they rank the
                // levels here. Someone who is both duty scheduler and accounts servant keeps Edit
                // on DutyRosters from kScheduler over the View from kElder, in whichever order the
                // assignments come.
                if (held && static_cast<std::int32_t>(*held) > static_cast<std::int32_t>(level)) continue;
                levels.Set(key, level);
            }
        }
        for (const auto& name : EditableDutyNamesFor(assignment.RoleKey)) dutyNameKeys.insert(collator.Key(name));
    }

    // Duty types are read only when an appointment opened some duty. The match is by name, so
    // several duty types sharing a name all get Edit, and one without a name is skipped.
    if (!dutyNameKeys.empty()) {
        for (const auto& duty : repository.GetAllDutyTypes(stop))
            if (duty.Name && dutyNameKeys.contains(collator.Key(*duty.Name)))
                levels.Set(MenuAccess::DutyPermKey(duty.Id), MenuAccessLevel::Edit);
    }
    return levels;
}

LevelMap AppointmentPermissions::EffectiveForPerson(storage::IPermissionReads& repository, const Guid& personId,
                                                    std::stop_token stop) {
    LevelMap levels = DeriveForPerson(repository, personId, stop);
    for (const auto& row : repository.GetMenuPermissionsForPerson(personId, stop)) {
        // A row without a key ends the whole call, so no partly overlaid map is returned.
        if (!row.MenuKey) throw ArgumentError("A menu permission row has no menu key.");
        // A derived Edit on Duties with a stored View ends as View.
        levels.Set(*row.MenuKey, row.Level);
    }
    return levels;
}

}  // namespace tavrel::core::permissions
