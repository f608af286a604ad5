#pragma once
// What the groups page shows and writes: the groups with their member counts, a group's members with their roles,
// saving a group's name, and deleting a group after taking it from its members and the meeting times.
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/clock.h"
#include "core/entities/field_service.h"
#include "core/entities/people.h"
#include "core/scheduling/field_service_eligibility.h"
#include "core/storage/repository.h"

namespace tavrel::core::people {

struct GroupRow {
    Guid Id;
    std::string Name;
    int MemberCount = 0;
    std::string MemberCountLabel() const;
    friend bool operator==(const GroupRow&, const GroupRow&) = default;
};

struct MemberRow {
    std::string Name;   // with the idle marker for an idle person
    std::string Roles;  // empty when no role applies
    friend bool operator==(const MemberRow&, const MemberRow&) = default;
};

struct GroupsLoad {
    scheduling::FieldServiceEligibility Eligibility;
    std::vector<entities::Person> People;  // not removed, in name order
    std::vector<GroupRow> Rows;            // in name order
    int Ungrouped = 0;                     // people of the list without a group
};
GroupsLoad LoadGroups(storage::IRidedorudureRepository& repository, std::stop_token stop = {});
GroupsLoad MakeGroupsLoad(std::vector<entities::Person> people, std::vector<entities::ServiceGroup> groups,
                          scheduling::FieldServiceEligibility eligibility);

// Host, technician, conductor, public witnessing: the ones that apply, joined.
std::string RolesOf(const entities::Person& person, const scheduling::FieldServiceEligibility& eligibility);
std::vector<MemberRow> MembersOf(const Guid& groupId, const std::vector<entities::Person>& people,
                                 const scheduling::FieldServiceEligibility& eligibility);

// The first row of that name (the culture's case-sensitive comparison); null when none has it.
const GroupRow* FirstRowNamed(const std::vector<GroupRow>& rows, std::string_view name);

// Saves the name as the open group (its id and creation time kept when it is still stored), else as a new group.
entities::ServiceGroup SaveGroupName(storage::IRidedorudureRepository& repository, const std::optional<Guid>& openId,
                                     const std::string& name, const IClock& clock, std::stop_token stop = {});

// The meeting times that name a group (each once), and how many of them name no other group, so that deleting
// the group leaves them without one.
struct GroupUse {
    int MeetingTimes = 0;
    int LeftWithoutGroup = 0;
    friend bool operator==(const GroupUse&, const GroupUse&) = default;
};
GroupUse MeetingTimesNaming(std::span<const entities::FieldServiceMeetingTime> times, const Guid& groupId);
GroupUse MeetingTimesNaming(storage::IRidedorudureRepository& repository, const Guid& groupId,
                            std::stop_token stop = {});
// The question before a delete: the group's name, then what the meeting times that name it and its members
// keep of it.
std::string DeleteGroupQuestion(std::string_view name, int members, const GroupUse& use);

// Removes every occurrence of the id; true when there was one.
bool RemoveGroupId(std::vector<Guid>& groupIds, const Guid& groupId);
// Takes the group from its members who are not removed (as stored now), from every meeting time that lists it
// (each occurrence), then deletes it.
void DeleteGroup(storage::IRidedorudureRepository& repository, const Guid& groupId, const IClock& clock,
                 std::stop_token stop = {});

}  // namespace tavrel::core::people
