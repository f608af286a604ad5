#pragma once
// The printable schedule of the meetings for field service for chosen weeks: a row per meeting of each printed
// day (date, time, groups, conductor, host with address, technician), one notice block in place of a circuit
// overseer's visit, on pages with the header row repeated.
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "core/entities/events.h"
#include "core/entities/field_service.h"
#include "core/entities/people.h"
#include "core/entities/profile.h"
#include "core/storage/field_service_schedule_store.h"

namespace tavrel::core::printing {

struct FieldServiceScheduleInput {
    std::vector<entities::Person> People;
    std::vector<entities::FieldServiceMeetingTime> MeetingTimes;
    std::vector<entities::ServiceGroup> Groups;
    std::optional<entities::RidedorudureProfile> Profile;
    std::vector<entities::FieldServiceAssignment> Assignments;  // of the printed weeks
    std::vector<entities::RidedorudureEvent> Events;
};

struct FieldServiceScheduleOptions {
    std::vector<Date> WeekStarts;
    bool Landscape = false;
    std::optional<Date> From;  // the printed days, when given
    std::optional<Date> To;
};

class FieldServiceSchedulePrinter final {
public:
    FieldServiceSchedulePrinter() = delete;

    struct Layout {
        double Budget;
        int DateChars, GroupChars, ConductorChars, TechnicianChars, HostChars, AddressChars;
    };
    static constexpr Layout kPortrait{730, 13, 9, 14, 12, 24, 28};
    static constexpr Layout kLandscape{495, 20, 14, 22, 18, 38, 44};
    static constexpr double kVisitBlockHeight = 39;
    static constexpr double kTitleHeight = 38;
    static constexpr double kHeaderHeight = 24;
    static double RowHeight(int lines) { return 6 + 11.0 * lines; }

    static constexpr std::string_view kNoMeetingsText = "There are no meetings for field service on the chosen days.";
    static constexpr std::string_view kNoTimesText = "No meeting times for field service are defined.";
    static constexpr std::string_view kVisitHeading = "Circuit overseer's visit";
    // Says the visit's days, in the schedule's date form: "The meetings for field service from 03.03.2026 to
    // 08.03.2026 follow the visit programme." (of one day: "on 03.03.2026").
    static std::string VisitNotice(const entities::RidedorudureEvent& visit);

    // The reads, in order: people, meeting times, groups, profile, the weeks' assignments (only with a week),
    // events.
    static FieldServiceScheduleInput Read(storage::IFieldServiceScheduleStore& store, const std::vector<Date>& weekStarts,
                                          std::stop_token stop = {});
    static std::string BuildHtml(const FieldServiceScheduleInput& input, const FieldServiceScheduleOptions& options);
};

}  // namespace tavrel::core::printing
