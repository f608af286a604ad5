/*
 * Keeps calendar and clock values as plain integers and converts them to and from parts and text:
 * a Date counts days from 0001-01-01, while TimeOfDay and Instant count 100 ns ticks. std::chrono
 * does the calendar arithmetic, with kEpochOffset bridging to its 1970 origin. An Instant stores
 * the local reading beside its offset and derives UTC by subtraction. Ranges are checked when
 * values are built, which lets the accessors simply divide and take remainders.
 */
#include "core/common/date_time.h"

#include <fmt/format.h>

#include "core/common/errors.h"

namespace tavrel {
namespace {

using namespace std::chrono;

constexpr std::int32_t kEpochOffset = 719162;  // days from 0001-01-01 to 1970-01-01
constexpr std::int32_t kMaxDayNumber = 3652058;  // 9999-12-31

// Padding comes first because leading zeros carry place value: 1,200,000 ticks give "1200000",
// trimmed "12", and 12 ticks give "0000012". Trimming 0 would leave an empty text, so the caller
// that trims tests for 0 beforehand.
std::string FractionText(std::int64_t fraction, bool trim) {
    std::string f = fmt::format("{:07d}", fraction);
    if (trim)
        while (!f.empty() && f.back() == '0') f.pop_back();
    return f;
}

}  // namespace

bool Date::IsValid(int year, int month, int day) {
    // chrono accepts year 0 and negative years, so the limits are tested here; ok() then settles
    // month lengths and leap years, refusing 2023-02-29.
    if (year < 1 || year > 9999) return false;
    return year_month_day{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                          std::chrono::day{static_cast<unsigned>(day)}}
        .ok();
}

Date::Date(int year, int month, int day) {
    if (!IsValid(year, month, day)) throw ArgumentError(fmt::format("{}-{}-{} is not a valid date.", year, month, day));
    sys_days d{std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} /
               std::chrono::day{static_cast<unsigned>(day)}};
    // 1970-01-02 is day 1 for chrono and is stored as 719163.
    dayNumber_ = static_cast<std::int32_t>(d.time_since_epoch().count()) + kEpochOffset;
}

Date Date::FromDayNumber(std::int32_t n) {
    if (n < 0 || n > kMaxDayNumber) throw ArgumentError("The date is out of range.");
    return Date(n, 0);
}

Date Date::FromSysDays(sys_days d) {
    return FromDayNumber(static_cast<std::int32_t>(d.time_since_epoch().count()) + kEpochOffset);
}

Date Date::MaxValue() { return Date(kMaxDayNumber, 0); }

sys_days Date::ToSysDays() const { return sys_days{days{dayNumber_ - kEpochOffset}}; }
year_month_day Date::Ymd() const { return year_month_day{ToSysDays()}; }
int Date::Year() const { return static_cast<int>(Ymd().year()); }
int Date::Month() const { return static_cast<int>(static_cast<unsigned>(Ymd().month())); }
int Date::Day() const { return static_cast<int>(static_cast<unsigned>(Ymd().day())); }

DayOfWeek Date::GetDayOfWeek() const {
    // c_encoding also counts from Sunday as 0 to Saturday as 6, so the cast needs no table.
    return static_cast<DayOfWeek>(weekday{ToSysDays()}.c_encoding());
}

Date Date::AddDays(std::int32_t n) const {
    // Added in 64 bits, so a large n cannot wrap round before the range check.
    std::int64_t r = static_cast<std::int64_t>(dayNumber_) + n;
    if (r < 0 || r > kMaxDayNumber) throw ArgumentError("The date is out of range.");
    return Date(static_cast<std::int32_t>(r), 0);
}

int Date::DaysInMonth(int year, int month) {
    return static_cast<int>(static_cast<unsigned>(
        year_month_day_last{std::chrono::year{year}, month_day_last{std::chrono::month{static_cast<unsigned>(month)}}}
            .day()));
}

Date Date::AddMonths(int months) const {
    // Months are counted from year 0 so that the year carries by itself: January 2024 less one
    // month is 24287, which gives year 2023 and month 12.
    int total = Year() * 12 + (Month() - 1) + months;
    int y = total / 12, m = total % 12 + 1;
    if (y < 1 || y > 9999) throw ArgumentError("The date is out of range.");
    // 2024-01-31 plus one month becomes 2024-02-29.
    return Date(y, m, std::min(Day(), DaysInMonth(y, m)));
}

std::string Date::ToIsoString() const { return fmt::format("{:04d}-{:02d}-{:02d}", Year(), Month(), Day()); }

Date MondayOf(Date date) {
    int dow = static_cast<int>(date.GetDayOfWeek());
    // Days since Monday: Monday (1) gives 0, Wednesday (3) gives 2 and Sunday (0) gives 6.
    int back = (dow + 6) % 7;
    return date.DayNumber() >= back ? date.AddDays(-back) : Date();
}

TimeOfDay::TimeOfDay(int hour, int minute, int second, std::int64_t fractionTicks) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || fractionTicks < 0 ||
        fractionTicks >= kTicksPerSecond)
        throw ArgumentError("The time of day is out of range.");
    ticks_ = hour * kTicksPerHour + minute * kTicksPerMinute + second * kTicksPerSecond + fractionTicks;
}

TimeOfDay TimeOfDay::FromTicks(std::int64_t ticks) {
    if (ticks < 0 || ticks >= kTicksPerDay) throw ArgumentError("The time of day is out of range.");
    TimeOfDay t;
    t.ticks_ = ticks;
    return t;
}

std::string TimeOfDay::ToString() const {
    std::string s = fmt::format("{:02d}:{:02d}:{:02d}", Hour(), Minute(), Second());
    if (FractionTicks() != 0) s += "." + FractionText(FractionTicks(), false);
    return s;
}

// Each field has a fixed width, so these texts sort in time order.
std::string TimeOfDay::ToFixedString() const {
    return fmt::format("{:02d}:{:02d}:{:02d}.{}", Hour(), Minute(), Second(), FractionText(FractionTicks(), false));
}

Instant::Instant(std::int64_t localTicks, std::int32_t offsetMinutes) : ticks_(localTicks), offsetMinutes_(offsetMinutes) {
    // Both inputs are bounded before UtcTicks subtracts them, so that step cannot overflow. The
    // UTC check is still needed: 00:30 on 0001-01-01 at offset 60 falls before the first tick.
    if (offsetMinutes < -14 * 60 || offsetMinutes > 14 * 60) throw ArgumentError("The offset is out of range.");
    if (localTicks < 0 || localTicks > kMaxTicks) throw ArgumentError("The instant is out of range.");
    std::int64_t utc = UtcTicks();
    if (utc < 0 || utc > kMaxTicks) throw ArgumentError("The instant is out of range.");
}

Instant::Instant(Date date, TimeOfDay time, std::int32_t offsetMinutes)
    : Instant(static_cast<std::int64_t>(date.DayNumber()) * kTicksPerDay + time.Ticks(), offsetMinutes) {}

Instant Instant::FromUnixMilliseconds(std::int64_t ms) {
    return FromUtcTicks(static_cast<std::int64_t>(kEpochOffset) * kTicksPerDay + ms * 10'000);
}

Instant Instant::FromSysTime(system_clock::time_point tp) {
    auto ticks = duration_cast<duration<std::int64_t, std::ratio<1, 10'000'000>>>(tp.time_since_epoch()).count();
    return FromUtcTicks(static_cast<std::int64_t>(kEpochOffset) * kTicksPerDay + ticks);
}

std::int64_t Instant::ToUnixMilliseconds() const {
    std::int64_t t = UtcTicks() - static_cast<std::int64_t>(kEpochOffset) * kTicksPerDay;
    // Rounds down before 1970 as well: one tick before the epoch gives -1, where plain division
    // would give 0.
    return t >= 0 ? t / 10'000 : -((-t + 9'999) / 10'000);
}

Date Instant::LocalDate() const { return Date::FromDayNumber(static_cast<std::int32_t>(ticks_ / kTicksPerDay)); }
TimeOfDay Instant::LocalTime() const { return TimeOfDay::FromTicks(ticks_ % kTicksPerDay); }

Instant Instant::ToOffset(std::int32_t offsetMinutes) const {
    // Keeps the moment and moves the reading: 12:00 at offset 0 becomes 14:00 at offset 120. The
    // constructor throws if the new reading leaves the supported years.
    return Instant(UtcTicks() + static_cast<std::int64_t>(offsetMinutes) * kTicksPerMinute, offsetMinutes);
}

std::string Instant::ToIsoString() const {
    Date d = LocalDate();
    TimeOfDay t = LocalTime();
    std::string s = fmt::format("{}T{:02d}:{:02d}:{:02d}", d.ToIsoString(), t.Hour(), t.Minute(), t.Second());
    if (t.FractionTicks() != 0) s += "." + FractionText(t.FractionTicks(), true);
    int off = offsetMinutes_;
    char sign = off < 0 ? '-' : '+';
    // The sign is taken off before dividing, or -30 would lose it in the hour part; it prints as
    // -00:30.
    if (off < 0) off = -off;
    s += fmt::format("{}{:02d}:{:02d}", sign, off / 60, off % 60);
    return s;
}

}  // namespace tavrel
