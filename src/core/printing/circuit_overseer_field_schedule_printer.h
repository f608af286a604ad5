#pragma once
// The programme of the circuit overseer's visits in a date range: per visit its dates and names, the meetings
// for field service with their hosts and, unless only the plan is wanted, the outreach calls, the meetings
// with the pioneers and the elders, and the lunches. A visit's block is never split across pages.
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/entities/events.h"
#include "core/entities/people.h"
#include "core/entities/profile.h"
#include "core/storage/field_service_schedule_store.h"

namespace tavrel::core::printing {

struct VisitProgrammeInput {
    std::vector<entities::Person> People;
    std::optional<entities::RidedorudureProfile> Profile;
    std::vector<entities::RidedorudureEvent> Events;
};

class CircuitOverseerFieldSchedulePrinter final {
public:
    CircuitOverseerFieldSchedulePrinter() = delete;

    static constexpr std::string_view kFullTitle = "Circuit overseer's visit programme";
    static constexpr std::string_view kPlanTitle = "Circuit overseer's visit: meetings for field service";
    static constexpr double kHeaderHeight = 34;

    // Reads people, the profile and the events, in this order.
    static VisitProgrammeInput Read(storage::IFieldServiceScheduleStore& store, std::stop_token stop = {});
    static std::string BuildHtml(const VisitProgrammeInput& input, Date from, Date to, bool planOnly);
    // The estimated height of one visit's block, in points.
    static double BlockHeight(const VisitProgrammeInput& input, const entities::RidedorudureEvent& visit, bool planOnly);
};

}  // namespace tavrel::core::printing
