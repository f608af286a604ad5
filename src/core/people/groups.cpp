/*
 * Builds the groups page's data from people, groups and eligibilities, and writes group changes
 * back through the repository. Loading reads the store first and then hands plain values to
 * MakeGroupsLoad, which filters, sorts and counts without touching the store. The delete question
 * is worded from the counts that MeetingTimesNaming takes, while DeleteGroup reads people and
 * meeting times afresh. Nothing is cached between calls, so a loaded result shows the store as it
 * was when read.
 */
#include "core/people/groups.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/common/culture.h"
#include "core/people/people_texts.h"

namespace tavrel::core::people {

using entities::Person;
using entities::PersonStatus;
using entities::ServiceGroup;
using scheduling::FieldServiceEligibility;

std::string GroupRow::MemberCountLabel() const {
    return MemberCount == 0 ? std::string("No members") : fmt::format("{} in group", MemberCount);
}

GroupsLoad MakeGroupsLoad(std::vector<Person> people, std::vector<ServiceGroup> groups,
                          FieldServiceEligibility eligibility) {
    GroupsLoad load;
    load.Eligibility = std::move(eligibility);
    // Removed people go before any counting, so the member counts, Ungrouped and the People list
    // all cover the same people.
    std::erase_if(people, [](const Person& p) { return p.Status == PersonStatus::Moved; });
    entities::SortByName(people);
    entities::SortByName(groups);
    // A person whose group id matches no stored group is counted in no row and not in Ungrouped
    // either, so the counts need not add up to the size of People.
    for (const ServiceGroup& g : groups) {
        const auto members = std::count_if(people.begin(), people.end(),
                                           [&](const Person& p) { return p.ServiceGroupId == g.Id; });
        load.Rows.push_back({g.Id, g.Name.value_or(std::string()), static_cast<int>(members)});
    }
    load.Ungrouped = static_cast<int>(
        std::count_if(people.begin(), people.end(), [](const Person& p) { return !p.ServiceGroupId; }));
    // Moved only now, because the counts above still read the list.
    load.People = std::move(people);
    return load;
}

GroupsLoad LoadGroups(storage::IRidedorudureRepository& repository, std::stop_token stop) {
    auto eligibility = FieldServiceEligibility::Load(repository.Schedule(), stop);
    auto people = repository.People().GetAllPeople(stop);
    return MakeGroupsLoad(std::move(people), repository.GroupsAndLinks().GetAllServiceGroups(stop), std::move(eligibility));
}

std::string RolesOf(const Person& person, const FieldServiceEligibility& eligibility) {
    std::string text;
    auto add = [&](bool applies, std::string_view label) {
        if (!applies) return;
        if (!text.empty()) text += kRoleSeparator;
        text += label;
    };
    add(person.CanHostFieldService, kHostRole);
    add(eligibility.IsTechnician(person.Id), kTechnicianRole);
    add(eligibility.IsConductor(person.Id), kConductorRole);
    add(eligibility.IsPublicWitnessingApproved(person.Id), kPublicWitnessingRole);
    return text;
}

std::vector<MemberRow> MembersOf(const Guid& groupId, const std::vector<Person>& people,
                                 const FieldServiceEligibility& eligibility) {
    std::vector<MemberRow> members;
    for (const Person& p : people) {
        // A person without a group never equals an id, so is left out here. Members keep the order
        // of the people given.
        if (p.ServiceGroupId != groupId) continue;
        std::string name = p.DisplayName.value_or(std::string());
        if (p.Status == PersonStatus::Idle) name += kIdleMarker;
        members.push_back({std::move(name), RolesOf(p, eligibility)});
    }
    return members;
}

const GroupRow* FirstRowNamed(const std::vector<GroupRow>& rows, std::string_view name) {
    // Built on the first call and kept for the later ones.
    static const CultureCollator collator;
    // The result points into the caller's rows and is valid only while that vector is unchanged.
    for (const GroupRow& row : rows)
        if (collator.Equal(row.Name, name)) return &row;
    return nullptr;
}

ServiceGroup SaveGroupName(storage::IRidedorudureRepository& repository, const std::optional<Guid>& openId,
                           const std::string& name, const IClock& clock, std::stop_token stop) {
    std::optional<ServiceGroup> stored;
    if (openId) {
        for (ServiceGroup& g : repository.GroupsAndLinks().GetAllServiceGroups(stop))
            if (g.Id == *openId) {
                stored = std::move(g);
                break;
            }
    }
    ServiceGroup group;
    // When the open group was deleted in the meantime, nothing was found above, and the name is
    // saved as a new group under a new id.
    group.Id = stored ? stored->Id : Guid::NewGuid();
    group.Name = name;
    group.UpdatedAt = clock.UtcNow();
    // Set after UpdatedAt, so that a new group carries one clock reading in both times.
    group.CreatedAt = stored ? stored->CreatedAt : group.UpdatedAt;
    repository.GroupsAndLinks().SaveServiceGroup(group, stop);
    return group;
}

GroupUse MeetingTimesNaming(std::span<const entities::FieldServiceMeetingTime> times, const Guid& groupId) {
    GroupUse use;
    for (const auto& time : times) {
        const auto& ids = time.GroupIds;
        if (std::find(ids.begin(), ids.end(), groupId) == ids.end()) continue;
        ++use.MeetingTimes;
        // Compares every id instead of testing for a single entry, because a list may repeat one:
        // for group A, {A, A} is left without a group and {A, B} is not. The list can't be empty
        // here, since the id was just found in it.
        if (std::all_of(ids.begin(), ids.end(), [&](const Guid& id) { return id == groupId; }))
            ++use.LeftWithoutGroup;
    }
    return use;
}

GroupUse MeetingTimesNaming(storage::IRidedorudureRepository& repository, const Guid& groupId, std::stop_token stop) {
    return MeetingTimesNaming(repository.FieldService().GetAllFieldServiceMeetingTimes(stop), groupId);
}

// For the group North with 2 members, named by 3 meeting times of which 1 names no other group,
// the text reads: Delete the group North? 3 meeting times name it; 1 of them will have no group:
// everybody may then be chosen for it. Its 2 members will have no group.
std::string DeleteGroupQuestion(std::string_view name, int members, const GroupUse& use) {
    std::string text = std::string(kDeleteGroupLead) + std::string(name) + std::string(kDeleteGroupClosing);
    if (use.MeetingTimes > 0) {
        const bool one = use.MeetingTimes == 1;
        text += " " + CountText(static_cast<std::size_t>(use.MeetingTimes), "meeting time", "meeting times") +
                std::string(one ? kOneTimeNamesIt : kTimesNameIt);
        // The closing "it" or "them" follows the number of times left without a group; where all
        // are left, that is the number of meeting times itself.
        if (use.LeftWithoutGroup <= 0)
            text += one ? kOneTimeKeepsOthers : kTimesKeepOthers;
        else if (use.LeftWithoutGroup >= use.MeetingTimes)
            text += std::string(kAllLeftWithoutLead) + std::string(kLeftWithoutGroup) +
                    std::string(one ? kForOne : kForMany);
        else
            text += std::string(kSomeLeftWithoutLead) + std::to_string(use.LeftWithoutGroup) +
                    std::string(kSomeLeftWithoutOf) + std::string(kLeftWithoutGroup) +
                    std::string(use.LeftWithoutGroup == 1 ? kForOne : kForMany);
    }
    if (members > 0)
        text += std::string(kMembersLead) + CountText(static_cast<std::size_t>(members), "member", "members") +
                std::string(kMembersClosing);
    return text;
}

bool RemoveGroupId(std::vector<Guid>& groupIds, const Guid& groupId) {
    return std::erase(groupIds, groupId) > 0;
}

void DeleteGroup(storage::IRidedorudureRepository& repository, const Guid& groupId, const IClock& clock,
                 std::stop_token stop) {
    // People and meeting times are saved one by one and the group is deleted last. If a save
    // throws midway, the group is still stored and the delete can be run again; records already
    // cleared no longer match and are passed over.
    for (Person& p : repository.People().GetAllPeople(stop)) {
        if (p.Status == PersonStatus::Moved || p.ServiceGroupId != groupId) continue;
        p.ServiceGroupId.reset();
        p.UpdatedAt = clock.UtcNow();
        repository.People().SavePerson(p, stop);
    }
    for (auto& time : repository.FieldService().GetAllFieldServiceMeetingTimes(stop)) {
        // Times that don't list the group are not saved, so their update time stays as it was.
        if (!RemoveGroupId(time.GroupIds, groupId)) continue;
        time.UpdatedAt = clock.UtcNow();
        repository.FieldService().SaveFieldServiceMeetingTime(time, stop);
    }
    repository.GroupsAndLinks().DeleteServiceGroup(groupId, stop);
}

}  // namespace tavrel::core::people
