#pragma once
// The source of "now" and "today"; tests inject a fixed clock.
#include <memory>

#include "core/common/date_time.h"

namespace tavrel {

class IClock {
public:
    virtual ~IClock() = default;
    virtual Instant UtcNow() const = 0;
    virtual Date Today() const = 0;  // the local calendar date
    // The local date and time of day with the local offset, read once (so date and time agree).
    virtual Instant LocalNow() const = 0;
};

class SystemClock final : public IClock {
public:
    Instant UtcNow() const override;
    Date Today() const override;
    Instant LocalNow() const override;
    static std::shared_ptr<const IClock> Shared();
};

class FixedClock final : public IClock {
public:
    explicit FixedClock(Instant now) : now_(now) {}
    FixedClock(Date today) : now_(today, TimeOfDay(12, 0)) {}
    Instant UtcNow() const override { return now_.ToUtc(); }
    Date Today() const override { return now_.LocalDate(); }
    Instant LocalNow() const override { return now_; }
    void Set(Instant now) { now_ = now; }

private:
    Instant now_;
};

}  // namespace tavrel
