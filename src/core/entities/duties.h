#pragma once
// Duty types, who may serve them, and the permission rows from which a person's rights are resolved.
#include <cstdint>
#include <string>

#include "core/common/reflect.h"
#include "core/common/types.h"
#include "core/entities/people.h"

namespace tavrel::core::entities {

enum class DutySection : std::int32_t {
    MidweekTreasures = 0,
    MidweekMinistry = 1,
    MidweekLiving = 2,
    Weekend = 3,
    FieldService = 4,
    MeetingTasks = 5,
    Cleaning = 6
};

enum class DutyCategory : std::int32_t { Program = 0, Cleaning = 1, FieldService = 2, MeetingTasks = 3 };

// Ordered: the higher level wins; View and Edit allow viewing, only Edit allows editing.
enum class MenuAccessLevel : std::int32_t { None = 0, View = 1, Edit = 2 };

// The member name, or the decimal code for an unlisted one.
std::string ToString(DutySection section);
std::string ToString(DutyCategory category);
std::string ToString(MenuAccessLevel level);

#define TAVREL_FIELDS_EligibilityRule(X)         \
    X(List<RidedorudureRole>, AllowedRoles)      \
    X(List<Gender>, AllowedGenders)

// Who may serve a duty type; an empty list puts no restriction on its property.
struct EligibilityRule {
    TAVREL_FIELDS_EligibilityRule(TAVREL_MEMBER)

    // Holds at least one allowed role (when roles are listed) and an allowed gender (when genders are listed).
    bool IsEligible(const Person& person) const;
};

#define TAVREL_FIELDS_DutyType(X)                              \
    X(Guid, Id)                                                \
    X(Text, Name)                                              \
    X(DutyCategory, Category)                                  \
    X(DutySection, Section, DutySection::MeetingTasks)         \
    X(Optional<entities::EligibilityRule>, EligibilityRule)    \
    X(Text, RecurrencePattern)

// A kind of duty. A standard duty is identified by (Section, Name), from which its Id is derived.
struct DutyType {
    TAVREL_FIELDS_DutyType(TAVREL_MEMBER)
};

#define TAVREL_FIELDS_PersonDutyTypeAssignment(X) \
    X(Guid, PersonId)                             \
    X(Guid, DutyTypeId)

// Approves one person for one duty type, independently of the duty type's eligibility rule.
struct PersonDutyTypeAssignment {
    TAVREL_FIELDS_PersonDutyTypeAssignment(TAVREL_MEMBER)

    // PersonId|DutyTypeId
    static std::string KeyText(const Guid& personId, const Guid& dutyTypeId);
    std::string KeyText() const { return KeyText(PersonId, DutyTypeId); }
};

#define TAVREL_FIELDS_DutyCategoryPermission(X) \
    X(Guid, PersonId)                           \
    X(entities::DutyCategory, DutyCategory)     \
    X(bool, CanView)                            \
    X(bool, CanEditSchedule)                    \
    X(bool, CanPublish)                         \
    X(bool, CanApproveSwaps)                    \
    X(Instant, UpdatedAt)                       \
    X(Guid, UpdatedBy)

// A person's rights in one duty category; keyed by (PersonId, DutyCategory).
struct DutyCategoryPermission {
    TAVREL_FIELDS_DutyCategoryPermission(TAVREL_MEMBER)

    // PersonId|category code
    static std::string KeyText(const Guid& personId, entities::DutyCategory category);
    std::string KeyText() const { return KeyText(PersonId, DutyCategory); }
};

#define TAVREL_FIELDS_MenuPermission(X) \
    X(Guid, PersonId)                   \
    X(Text, MenuKey)                    \
    X(MenuAccessLevel, Level)           \
    X(Instant, UpdatedAt)               \
    X(Guid, UpdatedBy)

// An explicit access level of one person for one menu key; keyed by (PersonId, MenuKey).
struct MenuPermission {
    TAVREL_FIELDS_MenuPermission(TAVREL_MEMBER)

    // PersonId|MenuKey. The menu key may itself hold vertical bars; readers split at the first one.
    static std::string KeyText(const Guid& personId, std::string_view menuKey);
    std::string KeyText() const { return KeyText(PersonId, MenuKey.value_or("")); }
};

#define TAVREL_FIELDS_GlobalPermissionGrant(X) \
    X(Guid, PersonId)                          \
    X(bool, IsAdmin)                           \
    X(bool, IsSharingAdministrator)            \
    X(Instant, UpdatedAt)                      \
    X(Guid, UpdatedBy)

// Program-wide grants of one person; keyed by PersonId. No grant means both flags false.
struct GlobalPermissionGrant {
    TAVREL_FIELDS_GlobalPermissionGrant(TAVREL_MEMBER)
};

#define TAVREL_FIELDS_RidedorudureRoleAssignment(X) \
    X(Text, RoleKey)                                \
    X(Text, CustomTitle)                            \
    X(Optional<Guid>, PersonId)                     \
    X(Optional<Guid>, Helper1Id)                    \
    X(Optional<Guid>, Helper2Id)                    \
    X(Instant, UpdatedAt)                           \
    X(Guid, UpdatedBy)

// Who holds one ridedorudure role, with up to two helpers; keyed by RoleKey.
struct RidedorudureRoleAssignment {
    TAVREL_FIELDS_RidedorudureRoleAssignment(TAVREL_MEMBER)
};

}  // namespace tavrel::core::entities

TAVREL_REFLECT(tavrel::core::entities, EligibilityRule)
TAVREL_REFLECT(tavrel::core::entities, DutyType)
TAVREL_REFLECT(tavrel::core::entities, PersonDutyTypeAssignment)
TAVREL_REFLECT(tavrel::core::entities, DutyCategoryPermission)
TAVREL_REFLECT(tavrel::core::entities, MenuPermission)
TAVREL_REFLECT(tavrel::core::entities, GlobalPermissionGrant)
TAVREL_REFLECT(tavrel::core::entities, RidedorudureRoleAssignment)
