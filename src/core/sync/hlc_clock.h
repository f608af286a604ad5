#pragma once
// The hybrid logical clock of one repository: values are (wall milliseconds << 16) | counter, compared as
// signed 64-bit integers. Every value it issues is greater than every value it started from, issued or observed.
#include <cstdint>
#include <mutex>

namespace tavrel::core::sync {

class HlcClock {
public:
    // A negative initial value is taken as 0.
    explicit HlcClock(std::int64_t initial = 0);
    HlcClock(const HlcClock&) = delete;
    HlcClock& operator=(const HlcClock&) = delete;

    std::int64_t Current() const;
    // The last value becomes the given one when that is greater; nothing is added.
    void Observe(std::int64_t value);
    // The next value for the system clock's reading, or for the given reading in Unix milliseconds.
    std::int64_t Next();
    std::int64_t Next(std::int64_t nowMillis);

    static std::int64_t WallMillis(std::int64_t value) { return value >> 16; }
    static std::int64_t LogicalCounter(std::int64_t value) { return value & 0xFFFF; }

private:
    mutable std::mutex mutex_;
    std::int64_t last_;
};

}  // namespace tavrel::core::sync
