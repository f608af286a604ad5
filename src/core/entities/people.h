/*
 * Defines the records for people, service groups and absences, with the codes they use and the
 * sorts by name. The fields of a record are listed once in its TAVREL_FIELDS macro, which the
 * struct expands with TAVREL_MEMBER to declare its members. Records refer to each other by Guid:
 * Person::ServiceGroupId names a group and UnavailabilityEntry::PersonId a person, and nothing
 * here checks that the target exists.
 */
#pragma once
// People, field-service groups and unavailability.
#include <cstdint>
#include <vector>

#include "core/common/reflect.h"
#include "core/common/types.h"

namespace tavrel::core::entities {

enum class Gender : std::int32_t { Male = 0, Female = 1 };
// The numbers differ from RidedorudurePrivilege for the same names: Elder is 0 here and 4 there,
// Publisher 3 here and 2 there. Convert by name, since a cast would turn Elder into None.
enum class RidedorudureRole : std::int32_t { Elder = 0, MinisterialServant = 1, RegularPioneer = 2, Publisher = 3 };
enum class RidedorudurePrivilege : std::int32_t {
    None = 0,
    UnbaptizedPublisher = 1,
    Publisher = 2,
    MinisterialServant = 3,
    Elder = 4
};
enum class PioneerStatus : std::int32_t { None = 0, AuxiliaryPioneer = 1, RegularPioneer = 2, SpecialPioneer = 3 };
// The role alone doesn't tell which group is meant; that is Person::ServiceGroupId, which may be
// absent whatever the role.
enum class GroupRole : std::int32_t { None = 0, GroupOverseer = 1, GroupAssistant = 2 };
// Held separately from Person::IsRemoved; nothing here keeps the two in step.
enum class PersonStatus : std::int32_t { Active = 0, Idle = 1, Moved = 2 };
// This and the next two enums list a single value, but their fixed underlying type lets them hold
// any 32-bit number, so a switch over them can meet unlisted codes.
enum class FamilyStatus : std::int32_t { Default = 0 };
enum class MeetingScope : std::int32_t { Default = 0 };
enum class SharingStatus : std::int32_t { Default = 0 };

// Types such as entities::Gender are qualified because the member has the same name and would
// otherwise change what that name means inside the struct. Privilege and Status need no qualifier,
// as their types are named differently.
#define TAVREL_FIELDS_Person(X)                           \
    X(Guid, Id)                                           \
    X(Text, DisplayName)                                  \
    X(Text, FullName)                                     \
    X(entities::Gender, Gender)                           \
    X(List<RidedorudureRole>, RidedorudureRoles)          \
    X(Text, LastName)                                     \
    X(Text, FirstName)                                    \
    X(Optional<Date>, DateOfBirth)                        \
    X(Text, PhoneNumber)                                  \
    X(Text, MobilePhone)                                  \
    X(Text, Address)                                      \
    X(Optional<double>, Latitude)                         \
    X(Optional<double>, Longitude)                        \
    X(Text, Notes)                                        \
    X(bool, IsElderly)                                    \
    X(bool, IsChild)                                      \
    X(bool, IsDeaf)                                       \
    X(bool, IsBlind)                                      \
    X(bool, IsImprisoned)                                 \
    X(RidedorudurePrivilege, Privilege)                   \
    X(entities::PioneerStatus, PioneerStatus)             \
    X(Optional<Date>, BaptismDate)                        \
    X(bool, IsRegularPublisher)                           \
    X(bool, IsClmStudent)                                 \
    X(bool, IsRemoved)                                    \
    X(Optional<Date>, RemovedDate)                        \
    X(entities::FamilyStatus, FamilyStatus)               \
    X(Optional<Date>, ShepherdingVisitDate)               \
    X(Text, RidedorudureNotes)                            \
    X(Optional<Guid>, ServiceGroupId)                     \
    X(entities::GroupRole, GroupRole)                     \
    X(Text, PublicTalkOutlineNumbers)                     \
    X(Optional<std::int32_t>, PublicTalkIntervalWeeks)    \
    X(bool, CanSpeakElsewhere)                            \
    X(MeetingScope, TaskMeetingScope)                     \
    X(Text, EmergencyNotes)                               \
    X(bool, CanHostDisasterVictims)                       \
    X(bool, CanHostFieldService)                          \
    X(bool, EmergencyContactConsent)                      \
    X(PersonStatus, Status)                               \
    X(Instant, CreatedAt)                                 \
    X(Instant, UpdatedAt)                                 \
    X(Guid, UpdatedBy)                                    \
    X(Text, Email)                                        \
    X(Optional<Instant>, EmailVerifiedAt)                 \
    X(bool, IsSharedPerson)                               \
    X(bool, CanUseMobileApp)                              \
    X(entities::SharingStatus, SharingStatus)

// A member of the ridedorudure.
struct Person {
    TAVREL_FIELDS_Person(TAVREL_MEMBER)
};

// Holds no member list: moving a person to another group changes Person::ServiceGroupId and leaves
// this record alone.
#define TAVREL_FIELDS_ServiceGroup(X) \
    X(Guid, Id)                       \
    X(Text, Name)                     \
    X(Instant, CreatedAt)             \
    X(Instant, UpdatedAt)

// A field-service group; its members are the people whose ServiceGroupId is its Id.
struct ServiceGroup {
    TAVREL_FIELDS_ServiceGroup(TAVREL_MEMBER)
};

#define TAVREL_FIELDS_UnavailabilityEntry(X) \
    X(Guid, Id)                              \
    X(Guid, PersonId)                        \
    X(Date, DateRangeStart)                  \
    X(Date, DateRangeEnd)                    \
    X(Text, Reason)

// A period, inclusive at both ends, in which a person is away.
struct UnavailabilityEntry {
    // Both dates are required, and a one-day absence has them equal. From 3 to 5 March, Covers is
    // true for the 3rd, 4th and 5th; a start after the end covers no day.
    TAVREL_FIELDS_UnavailabilityEntry(TAVREL_MEMBER)

    bool Covers(Date d) const { return DateRangeStart <= d && d <= DateRangeEnd; }
};

}  // namespace tavrel::core::entities

// Used at global scope with the namespace passed as an argument, hence the namespace is closed
// above and reopened below for the sorts.
TAVREL_REFLECT(tavrel::core::entities, Person)
TAVREL_REFLECT(tavrel::core::entities, ServiceGroup)
TAVREL_REFLECT(tavrel::core::entities, UnavailabilityEntry)

namespace tavrel::core::entities {

// People by DisplayName and groups by Name, in the current culture's order (absent names first); stable.
void SortByName(std::vector<Person>& people);
void SortByName(std::vector<ServiceGroup>& groups);
// Groups by Name in natural order ("Group 2" before "Group 10"), absent names first; stable.
void SortInNaturalOrder(std::vector<ServiceGroup>& groups);

}  // namespace tavrel::core::entities
