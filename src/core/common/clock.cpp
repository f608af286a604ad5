/*
 * Reads the system clock as a UTC instant, a local date, or a local instant with its offset.
 */
#include "core/common/clock.h"

#include <ctime>

namespace tavrel {

Instant SystemClock::UtcNow() const { return Instant::FromSysTime(std::chrono::system_clock::now()); }

Date SystemClock::Today() const {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    // tm counts years from 1900 and months from 0: March 2024 arrives as 124 and 2.
    return Date(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

Instant SystemClock::LocalNow() const {
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    // Seconds east of UTC, daylight saving included: 7200 gives 120.
    auto offsetMinutes = static_cast<std::int32_t>(local.tm_gmtoff / 60);
    return Instant::FromSysTime(now).ToOffset(offsetMinutes);
}

std::shared_ptr<const IClock> SystemClock::Shared() {
    static const auto clock = std::make_shared<const SystemClock>();
    return clock;
}

}  // namespace tavrel
