/*
 * Expands a service year into its calendar months and its display label, counting from the
 * calendar year in which it ends.
 */
#include "core/reporting/service_year.h"

namespace tavrel::core::reporting::ServiceYear {

std::vector<std::pair<std::int32_t, std::int32_t>> MonthsOf(std::int32_t serviceYear) {
    std::vector<std::pair<std::int32_t, std::int32_t>> months;
    months.reserve(12);
    // For 2025 this adds (2024, 9) to (2024, 12) first.
    for (std::int32_t m = 9; m <= 12; ++m) months.emplace_back(serviceYear - 1, m);
    for (std::int32_t m = 1; m <= 8; ++m) months.emplace_back(serviceYear, m);
    return months;
}

std::string Label(std::int32_t serviceYear) {
    return std::to_string(serviceYear - 1) + kLabelSeparator + std::to_string(serviceYear);
}

}  // namespace tavrel::core::reporting::ServiceYear
