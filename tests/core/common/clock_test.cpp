#include "core/common/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tavrel {
namespace {

TEST(ClockTest, FixedClockGivesItsReadingInEveryForm) {
    FixedClock clock(Instant(Date(2026, 3, 1), TimeOfDay(0, 30), 120));  // half past midnight, two hours east
    EXPECT_EQ(clock.Today(), Date(2026, 3, 1));
    EXPECT_EQ(clock.LocalNow(), Instant(Date(2026, 3, 1), TimeOfDay(0, 30), 120));
    EXPECT_EQ(clock.UtcNow(), Instant(Date(2026, 2, 28), TimeOfDay(22, 30), 0));
}

TEST(ClockTest, SystemClockLocalNowIsTheSameMomentAsUtcNowWithTheLocalOffset) {
    SystemClock clock;
    Instant utc = clock.UtcNow();
    Instant local = clock.LocalNow();
    EXPECT_EQ(utc.OffsetMinutes(), 0);
    EXPECT_LT(std::llabs(local.UtcTicks() - utc.UtcTicks()), 5 * kTicksPerSecond);
    // Today is the local date, unless midnight passed between the two readings.
    Date today = clock.Today();
    EXPECT_TRUE(today == local.LocalDate() || today == local.LocalDate().AddDays(1));
}

}  // namespace
}  // namespace tavrel
