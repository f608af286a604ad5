/*
 * Puts the repository's differing store interfaces behind one set of static functions, so that a
 * typed test can run the same steps on each kind of entity. `Filled` walks the reflected members
 * of an entity and has `FillValue` write a value chosen by type, which makes the result depend on
 * nothing but the seed. The family structs pass such entities to their stores, and where a store
 * hands back a list, `WithKeyOf` picks the row with the same change key. Nothing is kept between
 * calls: the caller supplies the repository and the entity, and reads and deletes take their key
 * from that entity.
 */
#pragma once
// Every store family of the repository described once for the tests that run against all of them (the
// contract suite and the crash test): how an entity of the family is made, changed, saved, read back and
// deleted. Entities are filled member by member with values unlike the defaults, so a round trip sees every
// column.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/changes/change_keys.h"
#include "core/changes/sync_json.h"
#include "core/common/reflect.h"
#include "core/storage/repository.h"

namespace tavrel::core::storage::test {

using Repo = SqliteRidedorudureRepository;

// `Item` exists only in the specialization, so it may be named only in a branch that has already
// tested `value`.
template <class T>
struct IsListOf : std::false_type {};
template <class T>
struct IsListOf<List<T>> : std::true_type {
    using Item = T;
};
// Works like `IsListOf`: it lets `FillValue` look through the optional and fill the type inside.
template <class T>
struct IsOptionalOf : std::false_type {};
template <class T>
struct IsOptionalOf<std::optional<T>> : std::true_type {
    using Item = T;
};

// The seed's low 24 bits go into bytes 0 to 2 and the salt's low 8 bits into byte 3, so seed 258
// with salt 3 starts 02 01 00 03. Seeds 2^24 apart, or salts 256 apart, give the same id. The
// fixed bytes further on keep the result from being all zero, even for seed 0 and salt 0.
inline Guid SeededGuid(int seed, int salt) {
    std::array<std::uint8_t, 16> b{};
    b[0] = static_cast<std::uint8_t>(seed);
    b[1] = static_cast<std::uint8_t>(seed >> 8);
    b[2] = static_cast<std::uint8_t>(seed >> 16);
    b[3] = static_cast<std::uint8_t>(salt);
    b[6] = 0x40;
    b[8] = 0x80;
    b[15] = 7;
    return Guid::FromBytes(b);
}

// A value of the member's type that no default equals; nested records and their lists stay as they are.
template <class T>
bool FillValue(T& out, int seed, int salt, std::string_view name) {
    // The type is tested at compile time, and only the matching branch is instantiated for it. A
    // new member type needs a branch here, or its members keep their defaults and a lost column
    // goes unnoticed.
    if constexpr (std::is_same_v<T, Guid>) {
        out = SeededGuid(seed, salt);
    } else if constexpr (std::is_same_v<T, std::string>) {
        // The member's name keeps two text members of one entity apart, and the seed keeps two
        // entities apart: a member called Notes gets "Notes 1" for seed 1.
        out = std::string(name) + " " + std::to_string(seed);
    } else if constexpr (std::is_same_v<T, Instant>) {
        // The minute stays within 5 to 54 whatever the salt, so it is valid: salt 52 gives 5 + 2 =
        // 7. The seed plays no part, so entities with different seeds share their times.
        out = Instant(Date(2024, 3, 9), TimeOfDay(19, 5 + salt % 50), 60);
    } else if constexpr (std::is_same_v<T, Date>) {
        // Days run from 1 to 28, for example 4 for salt 3 and 1 again for salt 28. As with
        // instants, the seed isn't used, so a date alone can't tell two entities apart.
        out = Date(2024, 3, 1 + salt % 28);
    } else if constexpr (std::is_same_v<T, TimeOfDay>) {
        // The same for every member and seed; a key that includes a time of day needs another part
        // that varies.
        out = TimeOfDay(10, 30);
    } else if constexpr (std::is_same_v<T, bool>) {
        out = true;
    } else if constexpr (std::is_enum_v<T>) {
        out = static_cast<T>(1);
    } else if constexpr (std::is_same_v<T, std::int32_t>) {
        // Neighbouring members get different numbers, so two swapped integer columns show up in
        // the comparison.
        out = 7 + salt;
    } else if constexpr (std::is_same_v<T, double>) {
        // Has an exact binary form (51 + 1/4), so a round trip can be compared without rounding.
        out = 51.25;
    } else if constexpr (IsOptionalOf<T>::value) {
        // Fills a value of the inner type first and assigns it only on success. An optional around
        // a type with no branch therefore stays empty instead of holding a default value.
        typename IsOptionalOf<T>::Item item{};
        if (!FillValue(item, seed, salt, name)) return false;
        out = std::move(item);
    } else if constexpr (IsListOf<T>::value) {
        // A list gets exactly one element. If the element type can't be filled, as with a nested
        // record, the list is left as it was.
        typename IsListOf<T>::Item item{};
        if (!FillValue(item, seed, salt, name)) return false;
        out = T{item};
    } else {
        // `Filled` ignores this result, so a family whose entity has such a member must set it by
        // hand in its `Make`.
        return false;
    }
    return true;
}

// Gives the same entity each time it is called with the same seed, which is what lets a test make
// an entity again instead of keeping it.
template <class E>
E Filled(int seed) {
    E e{};
    int salt = 0;
    // The salt is the member's position counted from 1 and goes up even when a member can't be
    // filled. Adding or moving a member therefore shifts the values of those after it. For seed 1,
    // a Guid in first place starts 01 00 00 01.
    ForEachField<E>([&](std::string_view name, auto member) { FillValue(e.*member, seed, ++salt, name); });
    return e;
}

// The entity's payload text: two entities are equal when their payloads are.
template <class E>
std::string PayloadOf(const E& e) {
    // Comparing serialized text spares the entities an equality operator, but it sees only what
    // the serializer writes: a member left out of the payload would not be compared.
    auto bytes = changes::SyncJson::SerializeObject(e);
    return std::string(bytes.begin(), bytes.end());
}

// The one stored entity with the key of `e`, if any, out of a list read from the store.
template <class E>
std::optional<E> WithKeyOf(const std::vector<E>& rows, const E& e) {
    // Uses the same key function that the contract tests use to look up change records, so a
    // composite key is matched in full. The first match is returned as a copy; an empty list gives
    // no value.
    for (const E& row : rows)
        if (changes::ChangeKeyOf(row) == changes::ChangeKeyOf(e)) return row;
    return std::nullopt;
}

// ---- The families ----
// Each: Entity, Make(seed) (a distinct key per seed), Change(entity) (a column that is no key part), Save,
// Read (the stored entity of the key, if any), and Delete when the family has one (kHasDelete).

struct PersonFamily {
    using Entity = entities::Person;
    // Tests read this flag in `if constexpr`, so it must be a compile-time constant and agree with
    // whether `Delete` exists.
    static constexpr bool kHasDelete = true;
    static Entity Make(int seed) { return Filled<Entity>(seed); }
    static void Change(Entity& e) { e.Notes = "changed"; }
    static void Save(Repo& r, const Entity& e) { r.People().SavePerson(e); }
    static std::optional<Entity> Read(Repo& r, const Entity& e) { return r.People().FindPerson(e.Id); }
    static void Delete(Repo& r, const Entity& e) { r.People().DeletePerson(e.Id); }
};

struct ServiceGroupFamily {
    using Entity = entities::ServiceGroup;
    static constexpr bool kHasDelete = true;
    static Entity Make(int seed) { return Filled<Entity>(seed); }
    static void Change(Entity& e) { e.Name = "changed"; }
    static void Save(Repo& r, const Entity& e) { r.GroupsAndLinks().SaveServiceGroup(e); }
    // Searches the list of all groups, so a row that was saved but is missing from that query
    // counts as not stored.
    static std::optional<Entity> Read(Repo& r, const Entity& e) {
        return WithKeyOf(r.GroupsAndLinks().GetAllServiceGroups(), e);
    }
    static void Delete(Repo& r, const Entity& e) { r.GroupsAndLinks().DeleteServiceGroup(e.Id); }
};

struct DutyLinkFamily {
    using Entity = entities::PersonDutyTypeAssignment;
    static constexpr bool kHasDelete = true;
    static Entity Make(int seed) { return Filled<Entity>(seed); }
    static void Change(Entity&) {}  // every column is a key part
    static void Save(Repo& r, const Entity& e) { r.GroupsAndLinks().SavePersonDutyTypeAssignment(e); }
    // The query narrows the rows to the person, and `WithKeyOf` then finds the duty type among
    // them. `Delete` has to name both, since the link has no id of its own to go by.
    static std::optional<Entity> Read(Repo& r, const Entity& e) {
        return WithKeyOf(r.GroupsAndLinks().GetDutyTypeAssignmentsForPerson(e.PersonId), e);
    }
    static void Delete(Repo& r, const Entity& e) {
        r.GroupsAndLinks().DeletePersonDutyTypeAssignment(e.PersonId, e.DutyTypeId);
    }
};

struct UnavailabilityFamily {
    using Entity = entities::UnavailabilityEntry;
    static constexpr bool kHasDelete = true;
    static Entity Make(int seed) { return Filled<Entity>(seed); }
    static void Change(Entity& e) { e.Reason = "changed"; }
    static void Save(Repo& r, const Entity& e) { r.Absences().SaveUnavailabilityEntry(e); }
    // Reads by person but deletes by the entry's own id, so an entity passed here needs both
    // members as they were saved.
    static std::optional<Entity> Read(Repo& r, const Entity& e) {
        return WithKeyOf(r.Absences().GetUnavailabilityForPerson(e.PersonId), e);
    }
    static void Delete(Repo& r, const Entity& e) { r.Absences().DeleteUnavailabilityEntry(e.Id); }
};

struct SpeakerAwayFamily {
    using Entity = entities::SpeakerAwayEngagement;
    static constexpr bool kHasDelete = true;
    static Entity Make(int seed) { return Filled<Entity>(seed); }
    static void Change(Entity& e) { e.Note = "changed"; }
    static void Save(Repo& r, const Entity& e) { r.Absences().SaveSpeakerAwayEngagement(e); }
    static std::optional<Entity> Read(Repo& r, const Entity& e) {
        return WithKeyOf(r.Absences().GetAllSpeakerAwayEngagements(), e);
    }
    static void Delete(Repo& r, const Entity& e) { r.Absences().DeleteSpeakerAwayEngagement(e.Id); }
};

struct DutyTypeFamily {
    using Entity = entities::DutyType;
    static constexpr bool kHasDelete = true;
    static Entity Make(int seed) {
        Entity e = Filled<Entity>(seed);
        // The rule is a nested record, which `FillValue` leaves alone. Setting one role and one
        // gender by hand makes the round trip cover both of its lists.
        e.EligibilityRule = entities::EligibilityRule{{entities::RidedorudureRole(2)}, {entities::Gender(1)}};
        return e;
    }
    static void Change(Entity& e) { e.RecurrencePattern = "changed"; }
    static void Save(Repo& r, const Entity& e) { r.Duties().SaveDutyType(e); }
    static std::optional<Entity> Read(Repo& r, const Entity& e) { return r.Duties().FindDutyType(e.Id); }
    static void Delete(Repo& r, const Entity& e) { r.Duties().DeleteDutyType(e.Id); }
};

struct RoleAssignmentFamily {
    using Entity = entities::RidedorudureRoleAssignment;
    // There is no `Delete` below, so code shared by the families has to test this flag before it
    // names that function.
    static constexpr bool kHasDelete = false;
    static Entity Make(int seed) { return Filled<Entity>(seed); }
    static void Change(Entity& e) { e.CustomTitle = "changed"; }
    static void Save(Repo& r, const Entity& e) { r.RoleAssignments().SaveRidedorudureRoleAssignment(e); }
    static std::optional<Entity> Read(Repo& r, const Entity& e) {
        return WithKeyOf(r.RoleAssignments().GetAllRidedorudureRoleAssignments(), e);
    }
};

struct DutyCategoryPermissionFamily {
    using Entity = entities::DutyCategoryPermission;
    static constexpr bool kHasDelete = true;
    static Entity Make(int seed) { return Filled<Entity>(seed); }
    // `FillValue` sets booleans to true, so false is a real change; assigning true would leave the
    // entity as it was.
    static void Change(Entity& e) { e.CanPublish = false; }
    static void Save(Repo& r, const Entity& e) { r.Permissions().SaveDutyCategoryPermission(e); }
    static std::optional<Entity> Read(Repo& r, const Entity& e) {
        return WithKeyOf(r.Permissions().GetDutyCategoryPermissionsForPerson(e.PersonId), e);
    }
    // The category is an enum and is filled with 1 for every seed, so the person's id is what
    // separates the entities of two seeds.
    static void Delete(Repo& r, const Entity& e) {
        r.Permissions().DeleteDutyCategoryPermission(e.PersonId, e.DutyCategory);
    }
};

struct GlobalPermissionGrantFamily {
    using Entity = entities::GlobalPermissionGrant;
    static constexpr bool kHasDelete = true;
    static Entity Make(int seed) { return Filled<Entity>(seed); }
    static void Change(Entity& e) { e.IsAdmin = false; }
    static void Save(Repo& r, const Entity& e) { r.Permissions().SaveGlobalPermissionGrant(e); }
    // Needs no list search: the person's id alone finds the grant, and `Delete` uses the same id.
    static std::optional<Entity> Read(Repo& r, const Entity& e) {
        return r.Permissions().FindGlobalPermissionGrant(e.PersonId);
    }
    static void Delete(Repo& r, const Entity& e) { r.Permissions().DeleteGlobalPermissionGrant(e.PersonId); }
};

struct MenuPermissionFamily {
    using Entity = entities::MenuPermission;
    static constexpr bool kHasDelete = true;
    static Entity Make(int seed) { return Filled<Entity>(seed); }
    // Enums are filled with 1, so level 2 differs from what `Make` gave.
    static void Change(Entity& e) { e.Level = entities::MenuAccessLevel(2); }
    static void Save(Repo& r, const Entity& e) { r.Permissions().SaveMenuPermission(e); }
    static std::optional<Entity> Read(Repo& r, const Entity& e) {
        return WithKeyOf(r.Permissions().GetMenuPermissionsForPerson(e.PersonId), e);
    }
    static void Delete(Repo& r, const Entity& e) {
        // Dereferencing needs a MenuKey that is set. `Make` fills it, but an entity built in
        // another way has to provide it before it is passed here.
        r.Permissions().DeleteMenuPermission(e.PersonId, *e.MenuKey);
    }
};

struct MeetingTimeFamily {
    using Entity = entities::FieldServiceMeetingTime;
    static constexpr bool kHasDelete = true;
    static Entity Make(int seed) { return Filled<Entity>(seed); }
    static void Change(Entity& e) { e.Location = "changed"; }
    static void Save(Repo& r, const Entity& e) { r.FieldService().SaveFieldServiceMeetingTime(e); }
    static std::optional<Entity> Read(Repo& r, const Entity& e) {
        return WithKeyOf(r.FieldService().GetAllFieldServiceMeetingTimes(), e);
    }
    static void Delete(Repo& r, const Entity& e) { r.FieldService().DeleteFieldServiceMeetingTime(e.Id); }
};

struct AssignmentFamily {
    using Entity = entities::FieldServiceAssignment;
    static constexpr bool kHasDelete = true;
    static Entity Make(int seed) {
        Entity e = Filled<Entity>(seed);
        // The filled date and the start time (10:30) are the same for every seed, so without this
        // line all assignments would share one key. Seed 1 gives 2024-01-02; seed 3000 wraps round
        // to 2024-01-01, the date of seed 0, so up to 3000 consecutive seeds stay distinct.
        e.Date = Date(2024, 1, 1).AddDays(seed % 3000);
        return e;
    }
    static void Change(Entity& e) { e.Note = "changed"; }
    static void Save(Repo& r, const Entity& e) { r.FieldService().SaveFieldServiceAssignment(e); }
    static std::optional<Entity> Read(Repo& r, const Entity& e) {
        // Both ends of the range are the entity's own day, so this finds the row only if the range
        // includes its bounds.
        return WithKeyOf(r.FieldService().GetFieldServiceAssignmentsInRange(e.Date, e.Date), e);
    }
    static void Delete(Repo& r, const Entity& e) {
        r.FieldService().DeleteFieldServiceAssignment(e.Date, e.StartTime);
    }
};

struct ActivityFamily {
    using Entity = entities::FieldServiceActivity;
    static constexpr bool kHasDelete = true;
    static Entity Make(int seed) { return Filled<Entity>(seed); }
    static void Change(Entity& e) { e.Minutes = 90; }
    static void Save(Repo& r, const Entity& e) { r.FieldService().SaveFieldServiceActivity(e); }
    // Depends on PersonId as well as on the key: `Change` must not touch the person, or the row
    // would be looked for in another list.
    static std::optional<Entity> Read(Repo& r, const Entity& e) {
        return WithKeyOf(r.FieldService().GetFieldServiceActivitiesForPerson(e.PersonId), e);
    }
    static void Delete(Repo& r, const Entity& e) { r.FieldService().DeleteFieldServiceActivity(e.Id); }
};

struct ReportFamily {
    using Entity = entities::FieldServiceReport;
    static constexpr bool kHasDelete = true;
    static Entity Make(int seed) { return Filled<Entity>(seed); }
    static void Change(Entity& e) { e.Hours = 12; }
    static void Save(Repo& r, const Entity& e) { r.FieldService().SaveFieldServiceReport(e); }
    // Goes through the list of all reports, so other stored reports may be present and the key
    // picks the right one.
    static std::optional<Entity> Read(Repo& r, const Entity& e) {
        return WithKeyOf(r.FieldService().GetAllFieldServiceReports(), e);
    }
    static void Delete(Repo& r, const Entity& e) { r.FieldService().DeleteFieldServiceReport(e.Id); }
};

struct EventFamily {
    using Entity = entities::RidedorudureEvent;
    static constexpr bool kHasDelete = true;
    static Entity Make(int seed) { return Filled<Entity>(seed); }
    static void Change(Entity& e) { e.Description = "changed"; }
    static void Save(Repo& r, const Entity& e) { r.Events().SaveRidedorudureEvent(e); }
    static std::optional<Entity> Read(Repo& r, const Entity& e) {
        return WithKeyOf(r.Events().GetAllRidedorudureEvents(), e);
    }
    static void Delete(Repo& r, const Entity& e) { r.Events().DeleteRidedorudureEvent(e.Id); }
};

struct ProfileFamily {
    using Entity = entities::RidedorudureProfile;
    static constexpr bool kHasDelete = false;
    static Entity Make(int seed) { return Filled<Entity>(seed); }
    static void Change(Entity& e) { e.Name = "changed"; }
    static void Save(Repo& r, const Entity& e) { r.Profile().SaveRidedorudureProfile(e); }
    // The getter takes no key, so the id is compared here. If the stored profile has another id,
    // the result is empty, as when none is stored; this is how a failed save of a second profile
    // shows up as absent.
    static std::optional<Entity> Read(Repo& r, const Entity& e) {
        auto stored = r.Profile().GetRidedorudureProfile();
        if (stored && stored->Id == e.Id) return stored;
        return std::nullopt;
    }
};

struct NotificationFamily {
    using Entity = entities::Notification;
    static constexpr bool kHasDelete = true;
    static Entity Make(int seed) { return Filled<Entity>(seed); }
    static void Change(Entity& e) { e.Body = "changed"; }
    static void Save(Repo& r, const Entity& e) { r.Notifications().SaveNotification(e); }
    // Looks through every notification, whoever it is for, so the result doesn't hang on a
    // recipient.
    static std::optional<Entity> Read(Repo& r, const Entity& e) {
        return WithKeyOf(r.Notifications().GetAllNotifications(), e);
    }
    static void Delete(Repo& r, const Entity& e) { r.Notifications().DeleteNotification(e.Id); }
};

// One family per territory entity; the image is keyed by its territory.
template <class E, auto Changed, auto GetAll, auto SaveOp, auto DeleteOp>
struct TerritoryFamilyOf {
    using Entity = E;
    static constexpr bool kHasDelete = true;
    static Entity Make(int seed) { return Filled<Entity>(seed); }
    // `Changed` is a pointer to a data member given as a template argument: Notes for some of the
    // entities, Name for the others. It must point to a member that can take text and is no part
    // of the key.
    static void Change(Entity& e) { e.*Changed = "changed"; }
    // A pointer to a member function carries no default arguments, so the last parameter has to be
    // passed explicitly; `{}` gives its default value. The same holds for the two calls below.
    static void Save(Repo& r, const Entity& e) { (r.Territories().*SaveOp)(e, {}); }
    static std::optional<Entity> Read(Repo& r, const Entity& e) { return WithKeyOf((r.Territories().*GetAll)({}), e); }
    // Deletes by the entity's own id, which is why the image can't use this template.
    static void Delete(Repo& r, const Entity& e) { (r.Territories().*DeleteOp)(e.Id, {}); }
};
using TerritoryFamily = TerritoryFamilyOf<entities::Territory, &entities::Territory::Notes,
                                          &ITerritoriesStore::GetAllTerritories, &ITerritoriesStore::SaveTerritory,
                                          &ITerritoriesStore::DeleteTerritory>;
using TerritoryAddressFamily =
    TerritoryFamilyOf<entities::TerritoryAddress, &entities::TerritoryAddress::Notes,
                      &ITerritoriesStore::GetAllTerritoryAddresses, &ITerritoriesStore::SaveTerritoryAddress,
                      &ITerritoriesStore::DeleteTerritoryAddress>;
using TerritoryAssignmentFamily =
    TerritoryFamilyOf<entities::TerritoryAssignment, &entities::TerritoryAssignment::Notes,
                      &ITerritoriesStore::GetAllTerritoryAssignments, &ITerritoriesStore::SaveTerritoryAssignment,
                      &ITerritoriesStore::DeleteTerritoryAssignment>;
using TerritoryCategoryFamily =
    TerritoryFamilyOf<entities::TerritoryCategory, &entities::TerritoryCategory::Name,
                      &ITerritoriesStore::GetAllTerritoryCategories, &ITerritoriesStore::SaveTerritoryCategory,
                      &ITerritoriesStore::DeleteTerritoryCategory>;
using TerritoryBoundaryFamily =
    TerritoryFamilyOf<entities::TerritoryBoundary, &entities::TerritoryBoundary::Name,
                      &ITerritoriesStore::GetAllTerritoryBoundaries, &ITerritoriesStore::SaveTerritoryBoundary,
                      &ITerritoriesStore::DeleteTerritoryBoundary>;

struct TerritoryImageFamily {
    using Entity = entities::TerritoryImage;
    static constexpr bool kHasDelete = true;
    static Entity Make(int seed) {
        Entity e = Filled<Entity>(seed);
        // `FillValue` has no branch for raw bytes, so the content is set here. The leading 0 would
        // expose a store that treats the data as text ending at a zero byte. The last byte is the
        // seed's low 8 bits, so seeds 1 and 257 have equal content but different ids.
        e.Data = std::vector<std::uint8_t>{0, 1, 2, static_cast<std::uint8_t>(seed)};
        return e;
    }
    static void Change(Entity& e) { e.FileName = "changed.png"; }
    static void Save(Repo& r, const Entity& e) { r.Territories().SaveTerritoryImage(e); }
    // Looks the image up by its territory, so `e` needs the TerritoryId it was saved with; the
    // image's own id isn't consulted.
    static std::optional<Entity> Read(Repo& r, const Entity& e) { return r.Territories().GetTerritoryImage(e.TerritoryId); }
    static void Delete(Repo& r, const Entity& e) { r.Territories().DeleteTerritoryImage(e.TerritoryId); }
};

}  // namespace tavrel::core::storage::test
