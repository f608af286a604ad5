#pragma once
// The hybrid logical clock of one repository: values are (wall milliseconds << 16) | counter, compared as
// signed 64-bit integers. Every value it issues is greater than every value it started from, issued or observed.
#include <cstdint>
#include <functional>
#include <mutex>

#include "core/common/date_time.h"

namespace tavrel::core::changes {

class HlcClock {
public:
    // Milliseconds since the Unix epoch, UTC.
    using WallSource = std::function<std::int64_t()>;

    // Wall readings must stay below 2^47 ms (year 6429) for a value to fit.
    static constexpr std::int64_t kWallLimitMillis = std::int64_t{1} << 47;
    // A remote value whose wall part lies more than this ahead of the local wall reading is not taken in by
    // ObserveRemote: one peer with a wrong clock (or a hostile one) must not drag every later local stamp into
    // the future. A day is far beyond honest clock drift between devices.
    static constexpr std::int64_t kMaxRemoteLeadMillis = 24LL * 60 * 60 * 1000;

    // A negative initial value is taken as 0. The wall source defaults to the system clock.
    explicit HlcClock(std::int64_t initial = 0, WallSource wall = {});
    HlcClock(const HlcClock&) = delete;
    HlcClock& operator=(const HlcClock&) = delete;

    std::int64_t Current() const;
    // Takes in a value exactly: the last value becomes it when it is greater, and nothing is added.
    void Observe(std::int64_t value);
    // Observe for a value from another device; ignored (false) when it is not plausible.
    bool ObserveRemote(std::int64_t value);
    // Whether a value from another device is one ObserveRemote takes in now: its wall part lies at most
    // kMaxRemoteLeadMillis ahead of the local wall reading.
    bool IsPlausibleRemote(std::int64_t value) const;

    // The next value for the wall source's reading, or for the given reading. InvalidOperationError when the
    // value would not fit: a reading at or past kWallLimitMillis, or a last value at the largest 64-bit value.
    std::int64_t Next();
    std::int64_t Next(std::int64_t nowMillis);

    static std::int64_t WallMillis(std::int64_t value) { return value >> 16; }
    static std::int64_t LogicalCounter(std::int64_t value) { return value & 0xFFFF; }
    // ArgumentError when the wall part lies before year 1.
    static Instant WallTime(std::int64_t value);

    static std::int64_t SystemWallMillis();

private:
    mutable std::mutex mutex_;
    std::int64_t last_;
    WallSource wall_;
};

}  // namespace tavrel::core::changes
