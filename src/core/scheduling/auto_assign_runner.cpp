/*
 * Fills the chosen roles of one month's field service meetings and words the outcome. Run puts the
 * month's rows in time order, seeds one rotation per role with earlier serving dates, then takes
 * the rows one by one: it finds who the meeting's groups admit, keeps the roles that are not to be
 * filled, lets Fill choose the others and saves the meeting if anything changed. The order
 * matters, because what is kept or chosen in one row goes into the rotations that later rows draw
 * from. The Result carries the counts and the notices that ToString turns into sentences.
 */
#include "core/scheduling/auto_assign_runner.h"

#include <algorithm>
#include <array>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "core/common/date_format.h"
#include "core/common/display_formats.h"
#include "core/common/number_text.h"
#include "core/common/text_forms.h"
#include "core/events/ridedorudure_event_rules.h"
#include "core/scheduling/role_rotation.h"

namespace tavrel::core::scheduling {
namespace {

using core::entities::FieldServiceMeetingTime;
namespace RidedorudureEventRules = core::events::RidedorudureEventRules;
using detail::RoleRotation;

bool SameId(const Optional<Guid>& a, const Optional<Guid>& b) { return a == b; }

// AllowedForDay of each meeting time, worked out once per run from the people of each group, so that the cost
// follows the size of the listed groups rather than of the whole ridedorudure. Key 0 stands for everybody;
// meeting times that list the same groups share a key (and so one candidate order per role).
class AllowedSets {
public:
    // A person without a group enters no member list and is therefore admitted only by the entry
    // for everybody.
    explicit AllowedSets(const FieldServiceSchedule& schedule) {
        for (const auto& g : schedule.Groups()) knownGroups_.insert(g.Id);
        for (const auto& p : schedule.People())
            if (p.ServiceGroupId) members_[*p.ServiceGroupId].push_back(p.Id);
    }

    struct Entry {
        std::size_t key = 0;
        // No set means no restriction, while a set that is present but empty admits nobody. Run
        // relies on the difference to report meetings whose groups have no members.
        std::optional<AllowedSet> set;
    };

    const Entry& For(const FieldServiceMeetingTime* time, bool combined) {
        if (combined || !time || time->GroupIds.empty()) return everybody_;
        auto cached = byTime_.find(time);
        if (cached != byTime_.end()) return *cached->second;

        std::vector<Guid> listed(time->GroupIds.begin(), time->GroupIds.end());
        // Sorted and without duplicates, the lists {B, A, A} and {A, B} become the same map key
        // and share one entry.
        std::sort(listed.begin(), listed.end());
        listed.erase(std::unique(listed.begin(), listed.end()), listed.end());
        auto [it, fresh] = byGroups_.try_emplace(listed);
        if (fresh) {
            std::size_t known = 0;
            for (const Guid& g : listed) known += knownGroups_.contains(g);
            // Listing every known group lifts the restriction, which also admits people without a
            // group. The test for no known groups is needed because 0 == 0 would otherwise open a
            // meeting that lists only unknown groups to everybody.
            if (!knownGroups_.empty() && known == knownGroups_.size()) {
                it->second = everybody_;
            } else {
                // try_emplace has already added this entry, so the size is at least 1 and never
                // collides with key 0. Numbers may be left out: when the first list covers every
                // group it takes key 0, and the next restricted list gets 2.
                it->second.key = byGroups_.size();
                it->second.set.emplace();
                for (const Guid& g : listed) {
                    auto m = members_.find(g);
                    if (m != members_.end()) it->second.set->insert(m->second.begin(), m->second.end());
                }
            }
        }
        byTime_.emplace(time, &it->second);
        return it->second;
    }

private:
    Entry everybody_;
    std::unordered_set<Guid> knownGroups_;
    std::unordered_map<Guid, std::vector<Guid>> members_;  // active people by group
    // A std::map keeps its elements in place as it grows, so the pointers in byTime_ and the
    // references that For hands out stay valid. An unordered_map would keep them too, a vector
    // would not.
    std::map<std::vector<Guid>, Entry> byGroups_;
    // Keyed by the address of a meeting time, as TimeIndex returns it, so the schedule's list of
    // times must not be rebuilt while a run uses these objects.
    std::unordered_map<const FieldServiceMeetingTime*, const Entry*> byTime_;
};

// TimeFor of every row without a pass over the meeting times per row: the first time of each weekday and start.
class TimeIndex {
public:
    explicit TimeIndex(const FieldServiceSchedule& schedule) {
        // try_emplace leaves an existing entry alone, so of two times with the same weekday and
        // start the first one counts.
        for (const FieldServiceMeetingTime& t : schedule.Times())
            byStart_.try_emplace({static_cast<int>(t.DayOfWeek), t.StartTime.Ticks()}, &t);
    }
    const FieldServiceMeetingTime* For(const ScheduleRow& row) const {
        auto it = byStart_.find({static_cast<int>(row.Date.GetDayOfWeek()), row.StartTime.Ticks()});
        // A row that matches no meeting time gets null, which AllowedSets::For treats as open to
        // everybody.
        return it == byStart_.end() ? nullptr : it->second;
    }

private:
    std::map<std::pair<int, std::int64_t>, const FieldServiceMeetingTime*> byStart_;
};

// Chooses for one role that is to be filled. When nobody is found the stored person stays and holds the role,
// so no later role of the row goes to them; a stored person whom this row has just given another role gives
// this one up instead, so nobody leaves the run with two roles of one meeting. This is deliberately stricter
// than leaving the open role's person free for the row's other roles: that would let the run save one person
// in two roles of the same meeting.
void Fill(RoleRotation& rotation, const AllowedSets::Entry& allowed, const ScheduleRow& row,
          AutoAssignRunner::AutoAssign::PersonSet& used, AutoAssignRunner::AutoAssign::PersonSet& chosenInRow,
          const FieldServiceSchedule& schedule, Optional<Guid>& working, int& skipped,
          bool* hostIsKingdomHall = nullptr) {
    const auto* chosen = rotation.Choose(allowed.key, allowed.set, row.Date, used, schedule);
    if (!chosen) {
        // Counts roles, not meetings: a row in which neither host nor technician is found adds 2.
        ++skipped;
        if (working && !working->IsEmpty()) {
            // Say the stored host is A, and A has just been chosen as conductor. If no host is
            // found, A is in chosenInRow and the host role is emptied; a stored host B would stay
            // and be barred from the technician role.
            if (chosenInRow.contains(*working))
                working = std::nullopt;
            else
                used.insert(*working);
        }
        return;
    }
    working = chosen->Id;
    chosenInRow.insert(chosen->Id);
    // Cleared only once a person is found, so a meeting marked as hosted by the Kingdom Hall keeps
    // that mark when nobody can be chosen.
    if (hostIsKingdomHall) *hostIsKingdomHall = false;
    // Has to follow the assignment to working, since that is the person recorded. Being in used
    // bars them from the row's remaining roles.
    rotation.Keep(working, used, row.Date, row.StartTime);
}

// The month's days past the window of the schedule's last load, when a meeting time falls on one of them that
// no visit covers; rows exist only within the window.
std::optional<AutoAssignRunner::DaysBeyondWindow> DaysBeyond(const FieldServiceSchedule& schedule, Date first,
                                                             Date end) {
    // Without a load date there is no window to compare with, so nothing is reported.
    if (!schedule.LoadDate()) return std::nullopt;
    const Date windowLast = schedule.LoadDate()->AddDays(FieldServiceSchedule::kDaysAfter);
    const Date monthLast = end.AddDays(-1);
    if (monthLast <= windowLast) return std::nullopt;
    std::array<bool, 7> meetingDay{};
    for (const FieldServiceMeetingTime& t : schedule.Times()) {
        const auto day = static_cast<std::size_t>(t.DayOfWeek);
        if (day < meetingDay.size()) meetingDay[day] = true;
    }
    // With a window ending on the 20th of a 30-day month, the range is the 21st to the 30th. When
    // the window ends before the month begins, it starts at the first of the month.
    const Date from = std::max(first, windowLast.AddDays(1));
    // One uncovered meeting day is enough, and the result then names the whole range rather than
    // that day.
    for (Date day = from; day <= monthLast; day = day.AddDays(1))
        if (meetingDay[static_cast<std::size_t>(day.GetDayOfWeek())] &&
            !RidedorudureEventRules::CircuitOverseerForDate(schedule.CircuitOverseerVisits(), day))
            return AutoAssignRunner::DaysBeyondWindow{from, monthLast};
    return std::nullopt;
}

// The month's days before the window of the schedule's last load, when a meeting time falls on one of them
// that no visit covers: a month filled on its last days starts before the window.
std::optional<AutoAssignRunner::DaysBeforeWindow> DaysBefore(const FieldServiceSchedule& schedule, Date first,
                                                             Date end) {
    if (!schedule.LoadDate()) return std::nullopt;
    const Date windowFirst = schedule.LoadDate()->AddDays(-FieldServiceSchedule::kDaysBefore);
    if (first >= windowFirst) return std::nullopt;
    // The counterpart of DaysBeyond: a window starting on the 10th gives the 1st to the 9th. When
    // the whole month lies before the window, the month's last day is the limit.
    const Date last = std::min(windowFirst.AddDays(-1), end.AddDays(-1));
    std::array<bool, 7> meetingDay{};
    for (const FieldServiceMeetingTime& t : schedule.Times()) {
        const auto day = static_cast<std::size_t>(t.DayOfWeek);
        if (day < meetingDay.size()) meetingDay[day] = true;
    }
    for (Date day = first; day <= last; day = day.AddDays(1))
        if (meetingDay[static_cast<std::size_t>(day.GetDayOfWeek())] &&
            !RidedorudureEventRules::CircuitOverseerForDate(schedule.CircuitOverseerVisits(), day))
            return AutoAssignRunner::DaysBeforeWindow{first, last};
    return std::nullopt;
}

}  // namespace

std::string AutoAssignRunner::Result::ToString() const {
    std::string text;
    // Both counts must be zero. A run that saved nothing but left 3 roles open takes the other
    // branch, so the open roles are mentioned.
    if (Assigned == 0 && Skipped == 0) {
        text = MonthLabel + std::string(kNothingToDoText);
    } else {
        text = MonthLabel + std::string(kSavedCountLead) +
               CountText(static_cast<std::size_t>(Assigned), "meeting", "meetings") + std::string(kSavedText);
        if (Skipped != 0)
            text += std::string(kSkippedCountLead) + CountText(static_cast<std::size_t>(Skipped), "role", "roles") +
                    std::string(kSkippedText);
        text += ".";
    }
    if (!WithoutMembers.empty()) {
        std::vector<std::string> meetings;
        for (const MeetingWithoutMembers& m : WithoutMembers)
            meetings.push_back(FieldServiceSchedule::DayName(static_cast<int>(m.Day)) + " " +
                               FieldServiceSchedule::FormatTime(m.Start) + " (" + m.Groups + ")");
        text += kNoMembersLead;
        text += AndList(meetings);
        text += kNoMembersClosing;
    }
    auto date = [](Date d) { return FormatDate(d, kDateFormat, kInvariantLocale); };
    if (BeforeWindow) {
        // A range of a single day is written as one date with the singular wording. This notice
        // and the one for days beyond the window are independent, so a text can hold both.
        const bool oneDay = BeforeWindow->First == BeforeWindow->Last;
        text += " " + date(BeforeWindow->First);
        if (!oneDay) text += std::string(kDateRangeSeparator) + date(BeforeWindow->Last);
        text += std::string(oneDay ? kOneDayBeforeText : kDaysBeforeText) +
                std::to_string(FieldServiceSchedule::kDaysBefore) +
                std::string(oneDay ? kOneDayBeforeNotFilledText : kDaysBeforeNotFilledText);
    }
    if (BeyondWindow) {
        const bool oneDay = BeyondWindow->First == BeyondWindow->Last;
        text += " " + date(BeyondWindow->First);
        if (!oneDay) text += std::string(kDateRangeSeparator) + date(BeyondWindow->Last);
        text += std::string(oneDay ? kOneDayBeyondText : kDaysBeyondText) +
                std::to_string(FieldServiceSchedule::kDaysAfter) +
                std::string(oneDay ? kOneDayNotFilledText : kDaysNotFilledText) + date(BeyondWindow->WholeMonthFrom()) +
                ".";
    }
    return text;
}

std::string AutoAssignRunner::MonthLabel(Date date) {
    // Months count from 1 and the names from index 0, so January reads kMonthNames[0].
    return std::to_string(date.Year()) + std::string(kMonthLabelSeparator) +
           std::string(kMonthNames[static_cast<std::size_t>(date.Month() - 1)]);
}

// Records one role held by a person: used bars them from further choices, while the raised count
// and the noted date and start weigh in later picks. An absent or empty person changes none of the
// three.
void AutoAssignRunner::Keep(const Optional<Guid>& personId, AutoAssign::PersonSet& used, AutoAssign::CountMap& counts,
                            AutoAssign::LastDateMap& lastDates, Date date, TimeOfDay start) {
    if (!personId || personId->IsEmpty()) return;
    used.insert(*personId);
    AutoAssign::Inc(counts, personId);
    AutoAssign::NoteLast(lastDates, personId, date, start);
}

// Narrows the pool first by the allowed set, then by availability on the date, and leaves the
// choice among the rest to AutoAssign::Pick. The person is returned as a copy because the
// candidates are local to this call.
std::optional<AutoAssignRunner::Person> AutoAssignRunner::Choose(
    const FieldServiceSchedule& schedule, std::span<const Person> pool, const std::optional<AllowedSet>& allowed,
    Date date, const AutoAssign::PersonSet& excluded, const AutoAssign::CountMap& counts, bool useRank,
    const AutoAssign::LastDateMap& lastDates) {
    std::vector<Person> candidates;
    for (const Person& p : pool)
        if (!allowed || allowed->contains(p.Id)) candidates.push_back(p);
    candidates = schedule.AvailableOn(candidates, date);
    const Person* chosen = AutoAssign::Pick(candidates, excluded, counts, useRank, &lastDates);
    if (!chosen) return std::nullopt;
    return *chosen;
}

// Expects options.Month to be the first day of a month, since the range runs from that day up to,
// but not including, the same day a month later. The caller's rows are changed in place, and only
// in their displayed names.
AutoAssignRunner::Result AutoAssignRunner::Run(FieldServiceSchedule& schedule, FieldServiceSchedule::Store& store,
                                               std::span<ScheduleRow> rows, const AutoAssignOptions& options,
                                               std::stop_token stop) {
    const Date first = options.Month;
    const Date end = first.AddMonths(1);

    std::vector<ScheduleRow*> month;
    for (ScheduleRow& row : rows)
        if (!row.IsCoVisitNotice && row.Date >= first && row.Date < end) month.push_back(&row);
    // Time order lets each choice take account of the meetings before it. The pointers are sorted,
    // so the caller's rows stay in their own order.
    std::stable_sort(month.begin(), month.end(), [](const ScheduleRow* a, const ScheduleRow* b) {
        if (a->Date != b->Date) return a->Date < b->Date;
        return a->StartTime < b->StartTime;
    });

    RoleRotation conductors(schedule.Conductors(), true);
    RoleRotation hosts(schedule.Hosts(), false);
    RoleRotation technicians(schedule.Technicians(), true);
    {
        // The history stops on the day before the month. Assignments already stored within the
        // month count only when their row is reached and the role is kept, so a role about to be
        // refilled does not weigh on its own choice.
        auto history = store.GetFieldServiceAssignmentsInRange(first.AddDays(-kHistoryDays), first.AddDays(-1), stop);
        AutoAssign::SeedLast(history, conductors.LastDates(), hosts.LastDates(), technicians.LastDates());
    }

    AllowedSets allowedSets(schedule);
    const TimeIndex times(schedule);
    int assigned = 0;
    int skipped = 0;
    std::vector<MeetingWithoutMembers> withoutMembers;
    // A meeting time recurs weekly, so this set lets each one be reported once per run.
    std::unordered_set<const FieldServiceMeetingTime*> noted;

    // One transaction for the month's saves; a failed save ends the run with the rows before it saved.
    store.RunSaves(
        [&] {
            for (ScheduleRow* row : month) {
                // Rows on days covered by a circuit overseer's visit are left as they are and
                // enter neither count.
                if (RidedorudureEventRules::CircuitOverseerForDate(schedule.CircuitOverseerVisits(),
                                                                   row->Date))
                    continue;

                const auto found = schedule.Assignments().find(SlotKey{row->Date, row->StartTime});
                // A meeting with nothing stored starts from an empty Occurrence, so all its roles
                // are open.
                const Occurrence stored =
                    found == schedule.Assignments().end() ? Occurrence() : found->second;
                const FieldServiceMeetingTime* time = times.For(*row);
                const AllowedSets::Entry& allowed = allowedSets.For(time, stored.Combined);

                // The working values start as the stored ones, so a role that is not filled is
                // written back unchanged.
                Optional<Guid> conductor = stored.ConductorId;
                Optional<Guid> host = stored.HostId;
                bool hostIsKingdomHall = stored.HostIsKingdomHall;
                Optional<Guid> technician = stored.TechnicianId;

                const bool keep = options.KeepExisting;
                const bool fillConductor = options.Conductor && (!keep || !stored.ConductorId);
                // The Kingdom Hall mark counts as a host. With KeepExisting, a meeting that has a
                // conductor and this mark can only have its technician filled.
                const bool fillHost =
                    options.Host && (!keep || (!stored.HostId && !stored.HostIsKingdomHall));
                const bool fillTechnician = options.Technician && (!keep || !stored.TechnicianId);

                AutoAssign::PersonSet used;
                AutoAssign::PersonSet chosen;
                // Every kept role is entered before any role is filled. Otherwise, when only
                // conductors are being filled, the stored technician could be chosen as conductor
                // of the same meeting.
                if (!fillConductor) conductors.Keep(stored.ConductorId, used, row->Date, row->StartTime);
                if (!fillHost) hosts.Keep(stored.HostId, used, row->Date, row->StartTime);
                if (!fillTechnician) technicians.Keep(stored.TechnicianId, used, row->Date, row->StartTime);

                if (fillConductor)
                    Fill(conductors, allowed, *row, used, chosen, schedule, conductor, skipped);
                if (fillHost)
                    Fill(hosts, allowed, *row, used, chosen, schedule, host, skipped, &hostIsKingdomHall);
                if (fillTechnician)
                    Fill(technicians, allowed, *row, used, chosen, schedule, technician, skipped);
                // Reported only when a role was to be filled here. The insertion into noted comes
                // last in the condition, so a row that fails the earlier tests does not use up the
                // single report for its time.
                if (time && allowed.set && allowed.set->empty() && (fillConductor || fillHost || fillTechnician) &&
                    noted.insert(time).second)
                    withoutMembers.push_back({time->DayOfWeek, time->StartTime, schedule.GroupsLabel(time->GroupIds)});

                // An unchanged meeting is neither saved nor counted, even when the rotation chose
                // the same people again.
                if (SameId(conductor, stored.ConductorId) && SameId(host, stored.HostId) &&
                    hostIsKingdomHall == stored.HostIsKingdomHall && SameId(technician, stored.TechnicianId))
                    continue;

                // The note and the combined mark are not this run's to change and are carried over
                // from the stored occurrence.
                Occurrence changed(conductor, host, hostIsKingdomHall, technician, stored.Note,
                                   stored.Combined);
                // Saving comes before the row's texts and the count, so if it throws, this row
                // still shows its former names.
                schedule.Save(store, row->Date, row->StartTime, changed, stop);
                row->Conductor = schedule.NameOrDash(conductor);
                row->Host = schedule.HostLabel(host, hostIsKingdomHall);
                row->Technician = schedule.NameOrDash(technician);
                ++assigned;
            }
        },
        stop);

    return Result{MonthLabel(first),        assigned, skipped, std::move(withoutMembers), DaysBeyond(schedule, first, end),
                  DaysBefore(schedule, first, end)};
}

}  // namespace tavrel::core::scheduling
