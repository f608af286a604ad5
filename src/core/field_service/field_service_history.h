#pragma once
// Each person's history as conductor, host and technician of the meetings for field service.
#include <span>
#include <string_view>

#include "core/common/types.h"
#include "core/entities/field_service.h"
#include "core/life_and_ministry/assignment_history.h"

namespace tavrel::core::field_service {

class FieldServiceHistory : public life_and_ministry::AssignmentHistory {
public:
    using AssignmentHistory::AssignmentHistory;

    static constexpr std::string_view kConductorLabel = "Field Service Conductor";
    static constexpr std::string_view kHostLabel = "Field Service Host";

    // The conductor's entries take `conductorDutyName` as duty name (the conductor label when none is
    // given), the technician's `technicianDutyName` (the technician duty when none is given); a given empty
    // name is used as it is.
    static FieldServiceHistory Build(std::span<const entities::FieldServiceAssignment> assignments,
                                     const Text& conductorDutyName = std::nullopt,
                                     const Text& technicianDutyName = std::nullopt);
};

}  // namespace tavrel::core::field_service
