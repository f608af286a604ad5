/*
 * Checks that an unavailability entry covers the dates from its first day to its last, both
 * included.
 */
#include <gtest/gtest.h>

#include "core/entities/people.h"

namespace tavrel::core::entities {
namespace {

TEST(UnavailabilityEntryTest, ThePeriodIncludesBothEnds) {
    UnavailabilityEntry may3{Guid(), Guid(), Date(2026, 5, 3), Date(2026, 5, 3), std::nullopt};
    EXPECT_TRUE(may3.Covers(Date(2026, 5, 3)));
    EXPECT_FALSE(may3.Covers(Date(2026, 5, 2)));
    EXPECT_FALSE(may3.Covers(Date(2026, 5, 4)));
    UnavailabilityEntry may{Guid(), Guid(), Date(2026, 5, 1), Date(2026, 5, 31), "away"};
    EXPECT_TRUE(may.Covers(Date(2026, 5, 1)));
    EXPECT_TRUE(may.Covers(Date(2026, 5, 31)));
    EXPECT_FALSE(may.Covers(Date(2026, 6, 1)));
    // With the end before the start no date can meet both bounds, so even the 15th, which lies
    // between the two, is not covered.
    UnavailabilityEntry backwards{Guid(), Guid(), Date(2026, 5, 31), Date(2026, 5, 1), std::nullopt};
    EXPECT_FALSE(backwards.Covers(Date(2026, 5, 15)));
}

}  // namespace
}  // namespace tavrel::core::entities
