#include "core/changes/hlc_clock.h"

#include <chrono>
#include <limits>

#include "core/common/errors.h"

namespace tavrel::core::changes {

HlcClock::HlcClock(std::int64_t initial, WallSource wall)
    : last_(initial < 0 ? 0 : initial), wall_(wall ? std::move(wall) : WallSource(&SystemWallMillis)) {}

std::int64_t HlcClock::SystemWallMillis() {
    using namespace std::chrono;
    return floor<milliseconds>(system_clock::now()).time_since_epoch().count();
}

std::int64_t HlcClock::Current() const {
    std::lock_guard lock(mutex_);
    return last_;
}

void HlcClock::Observe(std::int64_t value) {
    std::lock_guard lock(mutex_);
    if (value > last_) last_ = value;
}

bool HlcClock::IsPlausibleRemote(std::int64_t value) const {
    return wall_() >= WallMillis(value) - kMaxRemoteLeadMillis;  // written so that nothing overflows
}

bool HlcClock::ObserveRemote(std::int64_t value) {
    if (!IsPlausibleRemote(value)) return false;
    Observe(value);
    return true;
}

std::int64_t HlcClock::Next() { return Next(wall_()); }

std::int64_t HlcClock::Next(std::int64_t nowMillis) {
    if (nowMillis >= kWallLimitMillis)
        throw InvalidOperationError("The wall clock reading is beyond what a clock value can hold.");
    std::lock_guard lock(mutex_);
    if (nowMillis > WallMillis(last_)) {
        last_ = nowMillis << 16;
    } else {
        // Same millisecond, a clock set back, or a value pushed ahead by Observe: count on. A full counter
        // carries into the next millisecond, which is the same as adding one.
        if (last_ == std::numeric_limits<std::int64_t>::max())
            throw InvalidOperationError("The clock has reached its largest value.");
        ++last_;
    }
    return last_;
}

Instant HlcClock::WallTime(std::int64_t value) {
    constexpr std::int64_t kYearOneMillis = -62'135'596'800'000;
    std::int64_t ms = WallMillis(value);
    if (ms < kYearOneMillis) throw ArgumentError("The clock value lies before year 1.");
    return Instant::FromUnixMilliseconds(ms);
}

}  // namespace tavrel::core::changes
