#include "core/scheduling/field_service_schedule.h"

#include <algorithm>

#include "core/scheduling/field_service_eligibility.h"
#include "core/scheduling/meeting_time_row.h"
#include "core/common/culture.h"

namespace tavrel::core::scheduling {
namespace {

using core::entities::FieldServiceAssignment;
using core::entities::PersonStatus;
using core::entities::RidedorudureEventType;

// Stable order by a text key in the culture's order ignoring case; an absent key first. Each key is turned
// into its collation key once, so the sort costs no collator call per comparison.
template <class T, class KeyOf>
void SortByName(std::vector<T>& items, KeyOf keyOf) {
    CultureCollator collator(CultureCollator::Strength::IgnoreCase);
    struct Entry {
        bool present;
        std::string key;
        std::size_t index;
    };
    std::vector<Entry> entries;
    entries.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Text& key = keyOf(items[i]);
        entries.push_back({key.has_value(), key ? collator.Key(*key) : std::string(), i});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.present != b.present) return !a.present;
        return a.key < b.key;
    });
    // A list already in order (as most are, read again unchanged) is left where it is, not moved whole.
    if (std::all_of(entries.begin(), entries.end(),
                    [&entries](const Entry& e) { return e.index == static_cast<std::size_t>(&e - entries.data()); }))
        return;
    std::vector<T> sorted;
    sorted.reserve(items.size());
    for (const Entry& e : entries) sorted.push_back(std::move(items[e.index]));
    items = std::move(sorted);
}

}  // namespace

FieldServiceSchedule::FieldServiceSchedule(std::shared_ptr<const IClock> clock) : clock_(std::move(clock)) {
    if (!clock_) clock_ = SystemClock::Shared();
}

void FieldServiceSchedule::SetPeople(std::vector<Person> people) {
    people_ = std::move(people);
    IndexPeople();
}

void FieldServiceSchedule::SetTimes(std::vector<MeetingTime> times) {
    // A dated meeting is kept by its date and start: two times at one start are one meeting, decided once.
    times_ = MergeMeetingTimesAtOneStart(std::move(times));
}

void FieldServiceSchedule::SetUnavailability(std::vector<UnavailabilityEntry> entries) {
    unavailability_ = std::move(entries);
    IndexUnavailability();
}

void FieldServiceSchedule::IndexPeople() {
    personIndex_.clear();
    personIndex_.reserve(people_.size());
    for (std::size_t i = 0; i < people_.size(); ++i) personIndex_.try_emplace(people_[i].Id, i);
}

void FieldServiceSchedule::IndexUnavailability() {
    unavailabilityIndex_.clear();
    for (std::size_t i = 0; i < unavailability_.size(); ++i)
        unavailabilityIndex_[unavailability_[i].PersonId].push_back(i);
}

void FieldServiceSchedule::Load(Store& store, std::stop_token stop) {
    // 1. The active people, by last name (else display name).
    {
        // Filtered in place: at tens of thousands of people a second list costs a copy of each.
        std::vector<Person> active = store.GetAllPeople(stop);
        std::erase_if(active, [](const Person& p) { return p.Status != PersonStatus::Active; });
        SortByName(active, [](const Person& p) -> const Text& { return p.LastName ? p.LastName : p.DisplayName; });
        SetPeople(std::move(active));
    }

    // 2. The groups by name, and the name of each group id.
    {
        std::vector<ServiceGroup> groups = store.GetAllServiceGroups(stop);
        SortByName(groups, [](const ServiceGroup& g) -> const Text& { return g.Name; });
        groups_ = std::move(groups);
        std::unordered_map<Guid, Text> names;
        for (const ServiceGroup& g : groups_) names.try_emplace(g.Id, g.Name);
        groupNames_ = std::move(names);
    }

    // 3. The Kingdom Hall address, trimmed.
    {
        auto profile = store.GetRidedorudureProfile(stop);
        if (profile && profile->KingdomHallAddress)
            kingdomHallAddress_ = Trim(*profile->KingdomHallAddress);
        else
            kingdomHallAddress_ = std::nullopt;
    }

    // 4. The role pools, in the people's order.
    {
        auto eligibility = FieldServiceEligibility::Load(store, stop);
        std::vector<Person> hosts, conductors, technicians;
        for (const Person& p : people_) {
            if (p.CanHostFieldService) hosts.push_back(p);
            if (eligibility.IsConductor(p.Id)) conductors.push_back(p);
            if (eligibility.IsTechnician(p.Id)) technicians.push_back(p);
        }
        hosts_ = std::move(hosts);
        conductors_ = std::move(conductors);
        technicians_ = std::move(technicians);
    }

    // 5. The weekly meeting times as stored, those at one weekday and start taken as one meeting.
    SetTimes(store.GetAllFieldServiceMeetingTimes(stop));

    // 6. The occurrences of the window; one date serves the whole load and the rows built from it.
    {
        Date today = clock_->Today();
        loadDate_ = today;
        assignments_.clear();
        auto stored = store.GetFieldServiceAssignmentsInRange(today.AddDays(-kDaysBefore), today.AddDays(kDaysAfter),
                                                              stop);
        for (FieldServiceAssignment& a : stored)
            assignments_.insert_or_assign(SlotKey{a.Date, a.StartTime},
                                          Occurrence(a.ConductorId, a.HostId, a.HostIsKingdomHall, a.TechnicianId,
                                                     std::move(a.Note), a.Combined));
    }

    // 7. The circuit overseer's visits.
    {
        std::vector<Event> visits;
        for (Event& e : store.GetAllRidedorudureEvents(stop))
            if (e.Type == RidedorudureEventType::CircuitOverseerVisit) visits.push_back(std::move(e));
        visits_ = std::move(visits);
    }

    // 8. Unavailability as stored.
    SetUnavailability(store.GetAllUnavailability(stop));
}

void FieldServiceSchedule::Save(Store& store, Date date, TimeOfDay startTime, const Occurrence& occurrence,
                                std::stop_token stop) {
    if (occurrence.IsEmpty()) {
        store.DeleteFieldServiceAssignment(date, startTime, stop);
        assignments_.erase(SlotKey{date, startTime});
        return;
    }
    FieldServiceAssignment a;
    a.Date = date;
    a.StartTime = startTime;
    a.ConductorId = occurrence.ConductorId;
    a.HostId = occurrence.HostId;
    a.HostIsKingdomHall = occurrence.HostIsKingdomHall;
    a.TechnicianId = occurrence.TechnicianId;
    a.Note = occurrence.Note;
    a.GroupId = std::nullopt;
    a.Combined = occurrence.Combined;
    a.Published = false;
    a.UpdatedAt = clock_->UtcNow();
    a.UpdatedBy = Guid::Empty();
    store.SaveFieldServiceAssignment(a, stop);
    assignments_.insert_or_assign(SlotKey{date, startTime}, occurrence);
}

}  // namespace tavrel::core::scheduling
