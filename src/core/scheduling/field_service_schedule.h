#pragma once
// The in-memory schedule of meetings for field service: the active people and their role pools, the groups,
// the weekly meeting times, the occurrences of a window of days around the load's date, the circuit overseer's
// visits and the unavailability; the dated rows, the people allowed and the warnings of a slot; one-slot saves.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/scheduling/occurrence.h"
#include "core/scheduling/schedule_row.h"
#include "core/common/clock.h"
#include "core/entities/events.h"
#include "core/entities/field_service.h"
#include "core/entities/people.h"
#include "core/storage/field_service_schedule_store.h"

namespace tavrel::core::scheduling {

// (date, start time); times compare to the tick.
using SlotKey = std::pair<Date, TimeOfDay>;
// People who may be chosen for a slot; std::nullopt stands for everybody.
using AllowedSet = std::unordered_set<Guid>;
// A person's warning texts for a slot, in the order found.
using WarningsMap = std::unordered_map<Guid, std::vector<std::string>>;

class FieldServiceSchedule {
public:
    using Store = core::storage::IFieldServiceScheduleStore;
    using Person = core::entities::Person;
    using ServiceGroup = core::entities::ServiceGroup;
    using MeetingTime = core::entities::FieldServiceMeetingTime;
    using UnavailabilityEntry = core::entities::UnavailabilityEntry;
    using Event = core::entities::RidedorudureEvent;

    // The window of loaded occurrences and of the rows: the load's date minus 28 days to plus 120 days.
    static constexpr int kDaysBefore = 28;
    static constexpr int kDaysAfter = 120;

    // Empty until loaded; the clock gives "today" to each load and "now" to the rows and saves.
    explicit FieldServiceSchedule(std::shared_ptr<const IClock> clock = SystemClock::Shared());

    // ---- Loading and saving ----

    // Eight reads in order: people, groups, profile, eligibility, meeting times, the window's assignments,
    // events, unavailability. A failed read ends the load there, keeping what the earlier steps put in place.
    void Load(Store& store, std::stop_token stop = {});
    // An empty occurrence deletes the slot's stored assignment, any other is saved whole; the occurrence map
    // follows once the store call has succeeded.
    void Save(Store& store, Date date, TimeOfDay startTime, const Occurrence& occurrence, std::stop_token stop = {});

    // ---- Content ----

    const std::vector<Person>& People() const { return people_; }  // active, by last name or display name
    void SetPeople(std::vector<Person> people);
    const std::vector<ServiceGroup>& Groups() const { return groups_; }  // by name
    void SetGroups(std::vector<ServiceGroup> groups) { groups_ = std::move(groups); }
    // In the store's order, one per weekday and start: a later time at a start already held gives its groups
    // to the first (MergeMeetingTimesAtOneStart).
    const std::vector<MeetingTime>& Times() const { return times_; }
    void SetTimes(std::vector<MeetingTime> times);
    const std::vector<Person>& Hosts() const { return hosts_; }
    void SetHosts(std::vector<Person> hosts) { hosts_ = std::move(hosts); }
    const std::vector<Person>& Conductors() const { return conductors_; }
    void SetConductors(std::vector<Person> conductors) { conductors_ = std::move(conductors); }
    const std::vector<Person>& Technicians() const { return technicians_; }
    void SetTechnicians(std::vector<Person> technicians) { technicians_ = std::move(technicians); }
    const Text& KingdomHallAddress() const { return kingdomHallAddress_; }
    void SetKingdomHallAddress(Text address) { kingdomHallAddress_ = std::move(address); }
    // The same map for the schedule's life; a load empties and refills it.
    const std::map<SlotKey, Occurrence>& Assignments() const { return assignments_; }
    const std::vector<UnavailabilityEntry>& Unavailability() const { return unavailability_; }
    void SetUnavailability(std::vector<UnavailabilityEntry> entries);
    const std::vector<Event>& CircuitOverseerVisits() const { return visits_; }
    // The date the last load took as today; none before the first load reached its assignments.
    const std::optional<Date>& LoadDate() const { return loadDate_; }

    // ---- Rows and labels ----

    // One row per meeting of each day of the window (only the first combined one on a day that has one) and
    // one notice per visit, dated at its start, in place of the days it covers; the first row not yet begun
    // is marked. The window is the last load's, so a midnight between load and rows shows nothing unloaded.
    std::vector<ScheduleRow> BuildRows() const;
    // The meeting times that a day's rows show, from the day's meeting times in list order: the first whose
    // meeting that day is combined alone, else every one.
    static std::vector<const MeetingTime*> ShownTimesOfDay(std::span<const MeetingTime* const> dayTimes,
                                                           const std::function<bool(TimeOfDay)>& combinedAt);
    // The first meeting time of the row's weekday and start time, or nullptr.
    const MeetingTime* TimeFor(const ScheduleRow& row) const;
    std::string GroupsLabel(std::span<const Guid> groupIds) const;
    // The active person's display name, else the dash text.
    std::string NameOrDash(const Optional<Guid>& personId) const;
    // The Kingdom Hall (with its address when there is one), else the host as HostLabelOf, else the dash text.
    std::string HostLabel(const Optional<Guid>& hostId, bool hostIsKingdomHall) const;
    static std::string HostLabelOf(const Person& person);
    static std::string FormatTime(TimeOfDay time);
    static std::string FormatDate(Date date);
    // The day's name; a code outside 0..6 gives its number.
    static std::string DayName(int dayOfWeek);

    // ---- Slot candidates and warnings ----

    // The first entry of the person covering the date decides; its reason comes trimmed, none when blank.
    bool IsUnavailable(const Guid& personId, Date date, Text* reason = nullptr) const;
    // The people not unavailable on the date, in their order.
    std::vector<Person> AvailableOn(std::span<const Person> people, Date date) const;
    // Everybody (nullopt) for a combined meeting, no meeting time, no groups listed or every group listed;
    // otherwise the active members of the listed groups.
    std::optional<AllowedSet> AllowedForDay(const MeetingTime* time, bool combined) const;
    std::string GroupsDayText(const MeetingTime* time, bool combined) const;
    // Unavailability of the date, and the roles people hold at the date's other start times.
    WarningsMap Warnings(Date date, TimeOfDay startTime) const;
    // The person's unavailability texts of Warnings for the date, joined by kWarningSeparator; empty for none or
    // nobody. A role at the day's other meeting is no mark of a row: with two meetings a day a small
    // ridedorudure fills them so, and the chooser tells it where a person is picked.
    std::string UnavailableWarningOf(Date date, const Optional<Guid>& personId) const;
    // UnavailableWarningOf the occurrence's conductor, host (not when the Kingdom Hall hosts) and technician.
    std::array<std::string, 3> RoleWarnings(Date date, const Occurrence& occurrence) const;

private:
    void IndexPeople();
    void IndexUnavailability();

    std::shared_ptr<const IClock> clock_;
    std::vector<Person> people_;
    std::vector<ServiceGroup> groups_;
    std::vector<MeetingTime> times_;
    std::vector<Person> hosts_;
    std::vector<Person> conductors_;
    std::vector<Person> technicians_;
    Text kingdomHallAddress_;
    std::map<SlotKey, Occurrence> assignments_;
    std::vector<UnavailabilityEntry> unavailability_;
    std::unordered_map<Guid, Text> groupNames_;  // built by the load from the sorted groups
    std::vector<Event> visits_;
    std::optional<Date> loadDate_;

    // Lookups kept with the lists they index.
    std::unordered_map<Guid, std::size_t> personIndex_;                          // first person of an id
    std::unordered_map<Guid, std::vector<std::size_t>> unavailabilityIndex_;    // a person's entries, in order
};

}  // namespace tavrel::core::scheduling
