#pragma once
// Fills one month of the loaded schedule: for every meeting row of the month, in date and time order, keeps or
// chooses a conductor, a host and a technician by the rotation, saves each row whose people changed, and
// refreshes that row's role labels.
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

#include "core/scheduling/auto_assign_options.h"
#include "core/scheduling/field_service_schedule.h"
#include "core/scheduling/field_service_auto_assign.h"

namespace tavrel::core::scheduling {

class AutoAssignRunner final {
public:
    AutoAssignRunner() = delete;

    using AutoAssign = FieldServiceAutoAssign;
    using Person = core::entities::Person;

    // A weekly meeting time of the month whose listed groups have nobody in them, so its roles stayed open.
    struct MeetingWithoutMembers {
        DayOfWeek Day = DayOfWeek::Sunday;
        TimeOfDay Start;
        std::string Groups;  // the meeting time's groups label
        friend bool operator==(const MeetingWithoutMembers&, const MeetingWithoutMembers&) = default;
    };
    // The days at the month's end that lie past the schedule's window, where no rows exist to be filled.
    struct DaysBeyondWindow {
        Date First;
        Date Last;  // the month's last day
        // The day from which the window reaches the month's last day.
        Date WholeMonthFrom() const { return Last.AddDays(-FieldServiceSchedule::kDaysAfter); }
        friend bool operator==(const DaysBeyondWindow&, const DaysBeyondWindow&) = default;
    };

    // The days at the month's start that lie before the schedule's window (on the month's last days, its first
    // ones), where no rows exist to be filled.
    struct DaysBeforeWindow {
        Date First;  // the month's first day
        Date Last;   // the day before the window
        friend bool operator==(const DaysBeforeWindow&, const DaysBeforeWindow&) = default;
    };

    struct Result {
        std::string MonthLabel;
        int Assigned = 0;  // rows saved
        int Skipped = 0;   // role slots to fill for which nobody was found
        std::vector<MeetingWithoutMembers> WithoutMembers = {};  // in the order the run met them
        // Set when a meeting time falls on one of those days, so that the month was filled only in part.
        std::optional<DaysBeyondWindow> BeyondWindow = {};
        // The same for days at the month's start before the window.
        std::optional<DaysBeforeWindow> BeforeWindow = {};
        // The summary shown to the user.
        std::string ToString() const;
        friend bool operator==(const Result&, const Result&) = default;
    };

    // Reads the history of the 730 days before the month once, then decides the month's rows one after the
    // other, saving through the schedule. A failed save ends the run; the rows saved before it stay saved.
    static Result Run(FieldServiceSchedule& schedule, FieldServiceSchedule::Store& store, std::span<ScheduleRow> rows,
                      const AutoAssignOptions& options, std::stop_token stop = {});

    // The people of the pool who are allowed (all when allowed is none) and not away on the date, ranked by Pick.
    static std::optional<Person> Choose(const FieldServiceSchedule& schedule, std::span<const Person> pool,
                                        const std::optional<AllowedSet>& allowed, Date date,
                                        const AutoAssign::PersonSet& excluded, const AutoAssign::CountMap& counts,
                                        bool useRank, const AutoAssign::LastDateMap& lastDates);
    // Places the person in the row and registers the meeting with the role's count and last date; an absent or
    // empty id does nothing.
    static void Keep(const Optional<Guid>& personId, AutoAssign::PersonSet& used, AutoAssign::CountMap& counts,
                     AutoAssign::LastDateMap& lastDates, Date date, TimeOfDay start = TimeOfDay());
    // "2026, March"
    static std::string MonthLabel(Date date);

    static constexpr int kHistoryDays = 730;
};

}  // namespace tavrel::core::scheduling
