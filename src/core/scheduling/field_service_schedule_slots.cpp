// Who may be chosen for a slot, and what stands against each person.
#include <algorithm>

#include "core/scheduling/field_service_schedule.h"

namespace tavrel::core::scheduling {
namespace {

// Texts for one person pile up in the order of the calls. Dropping unset and empty ids keeps the
// map free of an entry that belongs to nobody.
void AddWarning(WarningsMap& map, const Optional<Guid>& personId, std::string text) {
    if (!personId || personId->IsEmpty()) return;
    map[*personId].push_back(std::move(text));
}

std::string UnavailableText(const Text& reason) {
    if (IsBlank(reason)) return std::string(kUnavailableText);
    return std::string(kUnavailablePrefix) + Trim(*reason);
}

}  // namespace

// The first entry that covers the date decides, and its reason is the one handed back. The reason
// is cleared before the search, so a caller that reuses the variable does not see the text of an
// earlier person; it stays unset when the entry's reason is blank.
bool FieldServiceSchedule::IsUnavailable(const Guid& personId, Date date, Text* reason) const {
    if (reason) *reason = std::nullopt;
    auto it = unavailabilityIndex_.find(personId);
    if (it == unavailabilityIndex_.end()) return false;
    for (std::size_t i : it->second) {
        const UnavailabilityEntry& e = unavailability_[i];
        if (!e.Covers(date)) continue;
        if (reason && !IsBlank(e.Reason)) *reason = Trim(*e.Reason);
        return true;
    }
    return false;
}

std::vector<FieldServiceSchedule::Person> FieldServiceSchedule::AvailableOn(std::span<const Person> people,
                                                                            Date date) const {
    std::vector<Person> result;
    for (const Person& p : people)
        if (!IsUnavailable(p.Id, date)) result.push_back(p);
    return result;
}

// No value means no limit, whereas an empty set means that nobody belongs to the listed groups.
// Callers must keep the two apart.
std::optional<AllowedSet> FieldServiceSchedule::AllowedForDay(const MeetingTime* time, bool combined) const {
    if (combined || !time || time->GroupIds.empty()) return std::nullopt;
    std::unordered_set<Guid> listed(time->GroupIds.begin(), time->GroupIds.end());
    // Listing each existing group lifts the limit, which also lets in people without a group. With
    // groups A, B and C, listing all three gives no limit, and listing A and B allows only their
    // members. The empty check is needed because all_of is true for an empty list.
    if (!groups_.empty() &&
        std::all_of(groups_.begin(), groups_.end(), [&](const ServiceGroup& g) { return listed.contains(g.Id); }))
        return std::nullopt;
    AllowedSet allowed;
    for (const Person& p : people_)
        if (p.ServiceGroupId && listed.contains(*p.ServiceGroupId)) allowed.insert(p.Id);
    return allowed;
}

std::string FieldServiceSchedule::GroupsDayText(const MeetingTime* time, bool combined) const {
    if (combined) return std::string(kCombinedDayText);
    if (!time) return std::string();
    std::string label = GroupsLabel(time->GroupIds);
    // The dash from GroupsLabel is the sign that there is no group to name, so it must stay equal
    // to kDashText.
    if (label == kDashText) return std::string(kNoGroupsText);
    return std::string(kGroupsPrefix) + label;
}

// Unavailability is added before the other duties, so it comes first in a person's list.
WarningsMap FieldServiceSchedule::Warnings(Date date, TimeOfDay startTime) const {
    WarningsMap map;
    for (const UnavailabilityEntry& e : unavailability_)
        if (e.Covers(date)) AddWarning(map, e.PersonId, UnavailableText(e.Reason));

    // The date's other meetings, in start-time order.
    for (auto it = assignments_.lower_bound(SlotKey{date, TimeOfDay()});
         it != assignments_.end() && it->first.first == date; ++it) {
        // The slot being filled is skipped; otherwise its own people would be warned about the
        // duty they hold in it.
        if (it->first.second == startTime) continue;
        const std::string at = std::string(kRoleWarningLead) + FormatTime(it->first.second);
        const Occurrence& o = it->second;
        AddWarning(map, o.ConductorId, at + std::string(kConductorWarningClosing));
        AddWarning(map, o.HostId, at + std::string(kHostWarningClosing));
        AddWarning(map, o.TechnicianId, at + std::string(kTechnicianWarningClosing));
    }
    return map;
}

// Joins the texts of all entries covering the date, where IsUnavailable stops at the first.
std::string FieldServiceSchedule::UnavailableWarningOf(Date date, const Optional<Guid>& personId) const {
    if (!personId || personId->IsEmpty()) return {};
    std::string joined;
    if (auto it = unavailabilityIndex_.find(*personId); it != unavailabilityIndex_.end())
        for (std::size_t i : it->second) {
            if (!unavailability_[i].Covers(date)) continue;
            if (!joined.empty()) joined += kWarningSeparator;
            joined += UnavailableText(unavailability_[i].Reason);
        }
    return joined;
}

// BuildRows reads the result by position. With the Kingdom Hall as host, the host's place stays
// empty, whatever host id is stored.
std::array<std::string, 3> FieldServiceSchedule::RoleWarnings(Date date, const Occurrence& occurrence) const {
    return {UnavailableWarningOf(date, occurrence.ConductorId),
            occurrence.HostIsKingdomHall ? std::string() : UnavailableWarningOf(date, occurrence.HostId),
            UnavailableWarningOf(date, occurrence.TechnicianId)};
}

}  // namespace tavrel::core::scheduling
