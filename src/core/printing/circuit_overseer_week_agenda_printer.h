#pragma once
// The day-by-day agenda of the circuit overseer's visit weeks: for each visit the ridedorudure's midweek and
// weekend meetings with their talks, the meetings for field service of the plan and the meetings with the
// pioneers and the elders, in time order with the talks and hosts in a detail column.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/entities/events.h"
#include "core/entities/meetings.h"
#include "core/entities/people.h"
#include "core/entities/profile.h"

namespace tavrel::core::printing {

struct WeekAgendaInput {
    std::vector<entities::Person> People;
    std::optional<entities::RidedorudureProfile> Profile;
    std::optional<entities::RidedorudureMeetingSchedule> Midweek;
    std::optional<entities::RidedorudureMeetingSchedule> Weekend;
    std::vector<entities::RidedorudureEvent> Events;
};

class CircuitOverseerWeekAgendaPrinter final {
public:
    CircuitOverseerWeekAgendaPrinter() = delete;

    static constexpr std::string_view kTitle = "Circuit overseer's visit week";
    static constexpr std::string_view kMidweekTitle = "Midweek meeting";
    static constexpr std::string_view kWeekendTitle = "Weekend meeting";
    static constexpr std::string_view kFieldServiceTitle = "Meeting for field service";
    static constexpr std::string_view kPioneersTitle = "Meeting with the pioneers";
    static constexpr std::string_view kEldersTitle = "Meeting with the elders";
    static constexpr std::string_view kSeparator = ": ";
    static constexpr double kTitleHeight = 40;

    struct Row {
        Date Day;
        TimeOfDay Time;
        std::string Title;
        std::vector<std::string> Details;
    };
    // The agenda of one visit, by date and time; rows of the same date and time keep the order they are made in.
    static std::vector<Row> AgendaRows(const WeekAgendaInput& input, const entities::RidedorudureEvent& visit);
    static std::string BuildHtml(const WeekAgendaInput& input, Date from, Date to);
};

}  // namespace tavrel::core::printing
