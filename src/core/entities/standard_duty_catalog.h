#pragma once
// The fixed catalogue of the 39 standard duties.
#include <string>
#include <vector>

#include "core/entities/duties.h"

namespace tavrel::core::entities {

class StandardDutyCatalog {
public:
    struct StandardDuty {
        DutySection Section;
        std::string Name;
        friend bool operator==(const StandardDuty&, const StandardDuty&) = default;
    };

    // In catalogue order; the names are stored and looked up elsewhere, so they never change.
    static const std::vector<StandardDuty>& Items();
    static DutyCategory CategoryFor(DutySection section);
};

}  // namespace tavrel::core::entities
