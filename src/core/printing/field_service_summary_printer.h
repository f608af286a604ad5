#pragma once
// The ridedorudure's field-service summary of one calendar month: the three figures of the month and one row
// per report category with a total row.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/storage/repository.h"

namespace tavrel::core::printing {

class FieldServiceSummaryPrinter final {
public:
    FieldServiceSummaryPrinter() = delete;

    static constexpr std::string_view kTitle = "Field service summary";

    // Reads all people, then the month's reports. ArgumentError for two persons with one id, and, after the
    // reads, for a month outside 0 to 12 (month 0 has no name).
    static std::string BuildMonthHtml(storage::IRidedorudureRepository& repository, std::int32_t year,
                                      std::int32_t month);
};

}  // namespace tavrel::core::printing
