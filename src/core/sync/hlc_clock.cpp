/*
 * Keeps the last clock value under one mutex, so that concurrent callers of Next get distinct,
 * rising values.
 */
#include "core/sync/hlc_clock.h"

#include <chrono>

namespace tavrel::core::sync {

HlcClock::HlcClock(std::int64_t initial) : last_(initial < 0 ? 0 : initial) {}

std::int64_t HlcClock::Current() const {
    std::lock_guard lock(mutex_);
    return last_;
}

void HlcClock::Observe(std::int64_t value) {
    std::lock_guard lock(mutex_);
    if (value > last_) last_ = value;
}

std::int64_t HlcClock::Next() {
    using namespace std::chrono;
    auto now = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    return Next(static_cast<std::int64_t>(now));
}

std::int64_t HlcClock::Next(std::int64_t nowMillis) {
    std::lock_guard lock(mutex_);
    std::int64_t wall = last_ >> 16;
    if (nowMillis > wall) {
        last_ = nowMillis << 16;
    } else {
        // A reading that stands still or goes back keeps the wall part and raises the counter.
        // Past 65535 the wall part moves on instead: wall 5, counter 65535 gives wall 6, counter
        // 0.
        std::int64_t counter = (last_ & 0xFFFF) + 1;
        last_ = counter > 0xFFFF ? (wall + 1) << 16 : (wall << 16) | counter;
    }
    return last_;
}

}  // namespace tavrel::core::sync
