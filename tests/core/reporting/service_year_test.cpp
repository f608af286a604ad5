/*
 * Checks the conversion between calendar months and service years, where service year 2025 runs
 * from September 2024 to August 2025, and the label shown for a year.
 */
#include "core/reporting/service_year.h"

#include <gtest/gtest.h>

namespace tavrel::core::reporting {
namespace {

TEST(ServiceYear, MonthsOfRunsSeptemberToAugust) {
    const std::vector<std::pair<std::int32_t, std::int32_t>> expected{
        {2024, 9}, {2024, 10}, {2024, 11}, {2024, 12}, {2025, 1}, {2025, 2},
        {2025, 3}, {2025, 4},  {2025, 5},  {2025, 6},  {2025, 7}, {2025, 8}};
    EXPECT_EQ(ServiceYear::MonthsOf(2025), expected);
}

TEST(ServiceYear, FromMonth) {
    struct Case {
        std::int32_t year, month, expected;
    };
    // The pairs sit on both edges: August 2025 still belongs to 2025, and September 2025 already
    // starts 2026.
    for (const Case& c : {Case{2024, 9, 2025}, Case{2024, 12, 2025}, Case{2025, 1, 2025}, Case{2025, 8, 2025},
                          Case{2025, 9, 2026}}) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month);
        EXPECT_EQ(ServiceYear::FromMonth(c.year, c.month), c.expected);
    }
    // Goes there and back: each month listed for a service year must lead to that same year.
    for (auto [year, month] : ServiceYear::MonthsOf(2030))
        EXPECT_EQ(ServiceYear::FromMonth(year, month), 2030);
}

TEST(ServiceYear, Label) {
    EXPECT_EQ(ServiceYear::Label(2025), "2024/2025");
    EXPECT_EQ(ServiceYear::Label(2000), "1999/2000");
}

}  // namespace
}  // namespace tavrel::core::reporting
