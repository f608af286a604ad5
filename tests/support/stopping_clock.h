#pragma once
// A fixed clock that stops a token at a chosen reading, so that a stop comes at a known point of the work
// that reads the clock.
#include <atomic>
#include <stop_token>
#include <utility>

#include "core/common/clock.h"

namespace tavrel::test {

class StoppingClock final : public IClock {
public:
    explicit StoppingClock(Instant now) : clock_(now) {}

    // Counts the readings afresh and stops the source at the `reading`-th from now on.
    void StopAt(int reading, std::stop_source source) {
        readings_ = 0;
        stopAt_ = reading;
        source_ = std::move(source);
    }
    int Readings() const { return readings_; }

    Instant UtcNow() const override {
        if (++readings_ == stopAt_) source_.request_stop();
        return clock_.UtcNow();
    }
    Date Today() const override { return clock_.Today(); }
    Instant LocalNow() const override { return clock_.LocalNow(); }

private:
    FixedClock clock_;
    mutable std::atomic<int> readings_{0};
    std::atomic<int> stopAt_{0};
    mutable std::stop_source source_{std::nostopstate};
};

}  // namespace tavrel::test
