// The dated rows of the schedule and the labels that fill them.
#include <array>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

#include "core/common/display_formats.h"
#include "core/common/errors.h"
#include "core/events/ridedorudure_event_rules.h"
#include "core/scheduling/field_service_group_label.h"
#include "core/scheduling/field_service_schedule.h"

namespace tavrel::core::scheduling {
namespace {

namespace RidedorudureEventRules = core::events::RidedorudureEventRules;

// An unset id and an empty Guid both count as nobody, so neither one is looked up in the person
// index.
bool IsPerson(const Optional<Guid>& id) { return id && !id->IsEmpty(); }

}  // namespace

// Walks the window day by day, both ends included, so it covers kDaysBefore + 1 + kDaysAfter days.
// A day gives a visit notice, nothing more for a visit already announced, or one row per shown
// meeting time. The next row is marked last, once the list is complete.
std::vector<ScheduleRow> FieldServiceSchedule::BuildRows() const {
    // A set loadDate_ fixes the window; the mark for the next row still follows the clock, read
    // separately at the end.
    const Date today = loadDate_.value_or(clock_->Today());
    const Date first = today.AddDays(-kDaysBefore);
    const Date last = today.AddDays(kDaysAfter);

    // The meeting times of each weekday, in list order; a stored weekday outside 0..6 matches no day.
    std::array<std::vector<const MeetingTime*>, 7> timesByDay;
    for (const MeetingTime& t : times_) {
        auto day = static_cast<int>(t.DayOfWeek);
        if (day >= 0 && day < 7) timesByDay[static_cast<std::size_t>(day)].push_back(&t);
    }

    // Each meeting time's groups label, worked out once rather than for every row.
    std::unordered_map<const MeetingTime*, std::string> groupLabels;
    // try_emplace puts in an empty label and reports it as fresh, and only then is the text worked
    // out. The returned reference stays good while more labels are added, because unordered_map
    // does not move its elements when it grows.
    auto groupsLabelOf = [&](const MeetingTime& t) -> const std::string& {
        auto [it, fresh] = groupLabels.try_emplace(&t);
        if (fresh) it->second = GroupsLabel(t.GroupIds);
        return it->second;
    };

    std::vector<ScheduleRow> rows;
    // Ids of the visits that already have their notice, so a visit of several days gets one row
    // and not one per day.
    std::unordered_set<Guid> announced;
    for (Date day = first; day <= last; day = day.AddDays(1)) {
        if (const Event* visit = RidedorudureEventRules::CircuitOverseerForDate(visits_, day)) {
            if (announced.insert(visit->Id).second) {
                ScheduleRow notice;
                // The notice carries the visit's own start, not the day of the loop. With a window
                // from the 10th and a visit from the 8th to the 13th, the notice is added on the
                // pass for the 10th but dated the 8th.
                notice.Date = visit->StartDate;
                notice.StartTime = TimeOfDay();
                notice.DateLabel = FormatDate(visit->StartDate);
                notice.IsCoVisitNotice = true;
                notice.CoVisitMessage = RidedorudureEventRules::FieldServiceCoVisitNotice(*visit);
                rows.push_back(std::move(notice));
            }
            // Outside the check above on purpose: each day of the visit skips its meetings, not
            // just the day that added the notice.
            continue;
        }

        const auto& dayTimes = timesByDay[static_cast<std::size_t>(day.GetDayOfWeek())];
        // Asked only about start times in the day's list, so a combined assignment at a start that
        // no meeting time names does not hide the others.
        const auto combinedAt = [&](TimeOfDay start) {
            auto it = assignments_.find(SlotKey{day, start});
            return it != assignments_.end() && it->second.Combined;
        };
        for (const MeetingTime* t : ShownTimesOfDay(dayTimes, combinedAt)) {
            auto it = assignments_.find(SlotKey{day, t->StartTime});
            // A meeting time without a stored assignment still gets a row; the default Occurrence
            // passes through the same label code as a filled one.
            const Occurrence occurrence = it == assignments_.end() ? Occurrence() : it->second;
            ScheduleRow row;
            row.Date = day;
            row.StartTime = t->StartTime;
            row.DateLabel = FormatDate(day);
            row.TimeLabel = FormatTime(t->StartTime);
            row.Groups = occurrence.Combined ? std::string(kCombinedGroupsText) : groupsLabelOf(*t);
            row.Conductor = NameOrDash(occurrence.ConductorId);
            row.Host = HostLabel(occurrence.HostId, occurrence.HostIsKingdomHall);
            row.Technician = NameOrDash(occurrence.TechnicianId);
            // The order is fixed by RoleWarnings: conductor, host, technician.
            auto warnings = RoleWarnings(day, occurrence);
            row.ConductorWarning = std::move(warnings[0]);
            row.HostWarning = std::move(warnings[1]);
            row.TechnicianWarning = std::move(warnings[2]);
            rows.push_back(std::move(row));
        }
    }

    // Date and time from one reading, so a midnight in between cannot mark a row of the day that ended.
    const Instant now = clock_->LocalNow();
    const Date nowDate = now.LocalDate();
    const TimeOfDay nowTime = now.LocalTime();
    for (ScheduleRow& row : rows) {
        // Takes the first match in row order and stops, so at most one row is marked. At 10:00
        // with rows today at 09:30 and 10:00, the 10:00 row is next, since a meeting starting
        // right now still counts. When no row qualifies, none is marked.
        if (row.Date > nowDate || (row.Date == nowDate && row.StartTime >= nowTime)) {
            row.IsNext = true;
            break;
        }
    }
    return rows;
}

// With times 09:30, 10:00 and 14:00 and a combined meeting at 10:00, only 10:00 comes back. If
// several are combined, the first in list order wins. NewlyHiddenMeetings counts through this same
// method, so a change to the rule here changes both the rows and that count.
std::vector<const FieldServiceSchedule::MeetingTime*> FieldServiceSchedule::ShownTimesOfDay(
    std::span<const MeetingTime* const> dayTimes, const std::function<bool(TimeOfDay)>& combinedAt) {
    for (const MeetingTime* t : dayTimes)
        if (combinedAt(t->StartTime)) return {t};
    return {dayTimes.begin(), dayTimes.end()};
}

// Finds the meeting time again by weekday and start, the first in list order if two share them,
// and gives null when none matches. The pointer leads into times_ and must not be kept past a
// change of that list.
const FieldServiceSchedule::MeetingTime* FieldServiceSchedule::TimeFor(const ScheduleRow& row) const {
    const DayOfWeek day = row.Date.GetDayOfWeek();
    for (const MeetingTime& t : times_)
        if (t.DayOfWeek == day && t.StartTime == row.StartTime) return &t;
    return nullptr;
}

std::string FieldServiceSchedule::GroupsLabel(std::span<const Guid> groupIds) const {
    return FieldServiceGroupLabel::Format(groupIds, groups_, groupNames_);
}

// Nobody chosen and an id that is not in the index both show the dash, while a known person
// without a display name shows as empty text.
std::string FieldServiceSchedule::NameOrDash(const Optional<Guid>& personId) const {
    if (!IsPerson(personId)) return std::string(kDashText);
    auto it = personIndex_.find(*personId);
    if (it == personIndex_.end()) return std::string(kDashText);
    // personIndex_ holds positions in people_, so the two must be rebuilt together.
    return people_[it->second].DisplayName.value_or("");
}

// The Kingdom Hall flag is tested first and wins over a host id stored beside it.
std::string FieldServiceSchedule::HostLabel(const Optional<Guid>& hostId, bool hostIsKingdomHall) const {
    if (hostIsKingdomHall) {
        if (IsBlank(kingdomHallAddress_)) return std::string(kKingdomHallText);
        return std::string(kKingdomHallPrefix) + *kingdomHallAddress_;
    }
    if (!IsPerson(hostId)) return std::string(kDashText);
    auto it = personIndex_.find(*hostId);
    if (it == personIndex_.end()) return std::string(kDashText);
    return HostLabelOf(people_[it->second]);
}

// Without an address the separator is left out too, so the label does not end in a dangling one.
std::string FieldServiceSchedule::HostLabelOf(const Person& person) {
    std::string name = person.DisplayName.value_or("");
    if (IsBlank(person.Address)) return name;
    return name + std::string(kHostAddressSeparator) + *person.Address;
}

std::string FieldServiceSchedule::FormatTime(TimeOfDay time) {
    // kTimeFormat written out: the invariant culture has no other digits or separators.
    return fmt::format("{:02d}:{:02d}", time.Hour(), time.Minute());
}

// 5 March 2024 gives 05.03.2024, then the separator and the name for that Tuesday.
std::string FieldServiceSchedule::FormatDate(Date date) {
    // kDateFormat written out, as for the time.
    return fmt::format("{:02d}.{:02d}.{:04d}", date.Day(), date.Month(), date.Year()) +
           std::string(kDateDaySeparator) + DayName(static_cast<int>(date.GetDayOfWeek()));
}

std::string FieldServiceSchedule::DayName(int dayOfWeek) {
    // A weekday outside 0..6 can arrive by sync or restore; it shows as its number instead of failing a page.
    if (dayOfWeek < 0 || dayOfWeek > 6) return std::to_string(dayOfWeek);
    return std::string(kDayNames[static_cast<std::size_t>(dayOfWeek)]);
}

}  // namespace tavrel::core::scheduling
