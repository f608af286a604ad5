#pragma once
// Calendar and clock value types: Date, TimeOfDay, TimeSpan, Instant (a date and time with a UTC offset).
// Resolution is 100 ns ticks, years 1 to 9999.
#include <chrono>
#include <compare>
#include <cstdint>
#include <functional>
#include <string>

namespace tavrel {

// 0 Sunday, 1 Monday ... 6 Saturday. Values outside 0..6 may arrive from stored data and stay unchanged.
enum class DayOfWeek : std::int32_t { Sunday = 0, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };

inline constexpr std::int64_t kTicksPerSecond = 10'000'000;
inline constexpr std::int64_t kTicksPerMinute = 60 * kTicksPerSecond;
inline constexpr std::int64_t kTicksPerHour = 60 * kTicksPerMinute;
inline constexpr std::int64_t kTicksPerDay = 24 * kTicksPerHour;

class TimeSpan {
public:
    constexpr TimeSpan() = default;
    constexpr explicit TimeSpan(std::int64_t ticks) : ticks_(ticks) {}
    static constexpr TimeSpan FromDays(std::int64_t d) { return TimeSpan(d * kTicksPerDay); }
    static constexpr TimeSpan FromHours(std::int64_t h) { return TimeSpan(h * kTicksPerHour); }
    static constexpr TimeSpan FromMinutes(std::int64_t m) { return TimeSpan(m * kTicksPerMinute); }
    static constexpr TimeSpan FromSeconds(std::int64_t s) { return TimeSpan(s * kTicksPerSecond); }
    static constexpr TimeSpan FromMilliseconds(std::int64_t ms) { return TimeSpan(ms * 10'000); }
    constexpr std::int64_t Ticks() const { return ticks_; }
    constexpr double TotalMinutes() const { return static_cast<double>(ticks_) / kTicksPerMinute; }
    constexpr double TotalHours() const { return static_cast<double>(ticks_) / kTicksPerHour; }
    friend constexpr TimeSpan operator+(TimeSpan a, TimeSpan b) { return TimeSpan(a.ticks_ + b.ticks_); }
    friend constexpr TimeSpan operator-(TimeSpan a, TimeSpan b) { return TimeSpan(a.ticks_ - b.ticks_); }
    friend constexpr bool operator==(TimeSpan, TimeSpan) = default;
    friend constexpr auto operator<=>(TimeSpan, TimeSpan) = default;

private:
    std::int64_t ticks_ = 0;
};

class Date {
public:
    constexpr Date() = default;  // 1 January of year 1
    // Throws ArgumentError for a day that does not exist or a year outside 1..9999.
    Date(int year, int month, int day);
    static Date FromDayNumber(std::int32_t daysSinceYearOne);  // 0 = 0001-01-01
    static Date FromSysDays(std::chrono::sys_days d);
    static bool IsValid(int year, int month, int day);

    int Year() const;
    int Month() const;
    int Day() const;
    std::chrono::year_month_day Ymd() const;
    std::chrono::sys_days ToSysDays() const;
    constexpr std::int32_t DayNumber() const { return dayNumber_; }
    DayOfWeek GetDayOfWeek() const;
    Date AddDays(std::int32_t days) const;  // ArgumentError outside 0001-01-01..9999-12-31
    Date AddMonths(int months) const;        // clamps the day to the target month's length
    Date AddYears(int years) const { return AddMonths(years * 12); }
    static int DaysInMonth(int year, int month);
    std::string ToIsoString() const;  // yyyy-MM-dd

    static constexpr Date MinValue() { return Date(); }
    static Date MaxValue();

    friend constexpr bool operator==(Date, Date) = default;
    friend constexpr auto operator<=>(Date, Date) = default;

private:
    constexpr explicit Date(std::int32_t dayNumber, int) : dayNumber_(dayNumber) {}
    std::int32_t dayNumber_ = 0;
};

class TimeOfDay {
public:
    constexpr TimeOfDay() = default;
    // Throws ArgumentError outside 00:00..23:59:59.9999999.
    TimeOfDay(int hour, int minute, int second = 0, std::int64_t fractionTicks = 0);
    static TimeOfDay FromTicks(std::int64_t ticks);  // ArgumentError outside one day
    constexpr std::int64_t Ticks() const { return ticks_; }
    int Hour() const { return static_cast<int>(ticks_ / kTicksPerHour); }
    int Minute() const { return static_cast<int>(ticks_ / kTicksPerMinute % 60); }
    int Second() const { return static_cast<int>(ticks_ / kTicksPerSecond % 60); }
    std::int64_t FractionTicks() const { return ticks_ % kTicksPerSecond; }
    TimeSpan ToTimeSpan() const { return TimeSpan(ticks_); }
    std::string ToString() const;  // HH:mm:ss, or HH:mm:ss.fffffff with a fraction
    std::string ToFixedString() const;  // HH:mm:ss.fffffff always: the stored and key form

    friend constexpr bool operator==(TimeOfDay, TimeOfDay) = default;
    friend constexpr auto operator<=>(TimeOfDay, TimeOfDay) = default;

private:
    std::int64_t ticks_ = 0;
};

// A date and time of day with an offset from UTC in minutes; == compares both the clock reading and the offset.
class Instant {
public:
    constexpr Instant() = default;  // 0001-01-01T00:00:00+00:00
    // Ticks of the local reading since 0001-01-01T00:00; ArgumentError when it or its UTC reading is out of range.
    Instant(std::int64_t localTicks, std::int32_t offsetMinutes);
    Instant(Date date, TimeOfDay time, std::int32_t offsetMinutes = 0);
    static Instant FromUtcTicks(std::int64_t utcTicks) { return Instant(utcTicks, 0); }
    static Instant FromUnixMilliseconds(std::int64_t ms);
    static Instant FromSysTime(std::chrono::system_clock::time_point tp);

    constexpr std::int64_t LocalTicks() const { return ticks_; }
    constexpr std::int32_t OffsetMinutes() const { return offsetMinutes_; }
    std::int64_t UtcTicks() const { return ticks_ - static_cast<std::int64_t>(offsetMinutes_) * kTicksPerMinute; }
    std::int64_t ToUnixMilliseconds() const;
    Date LocalDate() const;
    TimeOfDay LocalTime() const;
    Instant ToUtc() const { return FromUtcTicks(UtcTicks()); }
    Instant ToOffset(std::int32_t offsetMinutes) const;
    Instant Add(TimeSpan span) const { return Instant(ticks_ + span.Ticks(), offsetMinutes_); }
    // The same moment, whatever the offsets.
    bool SameMoment(const Instant& other) const { return UtcTicks() == other.UtcTicks(); }
    // yyyy-MM-ddTHH:mm:ss[.fffffff trimmed]+hh:mm
    std::string ToIsoString() const;

    friend constexpr bool operator==(const Instant&, const Instant&) = default;

private:
    std::int64_t ticks_ = 0;
    std::int32_t offsetMinutes_ = 0;
};

inline constexpr std::int64_t kMaxTicks = 3'155'378'975'999'999'999LL;  // 9999-12-31T23:59:59.9999999

// The Monday on or before the date (weeks run Monday to Sunday).
Date MondayOf(Date date);

}  // namespace tavrel

template <>
struct std::hash<tavrel::Date> {
    std::size_t operator()(tavrel::Date d) const noexcept { return std::hash<std::int32_t>()(d.DayNumber()); }
};
template <>
struct std::hash<tavrel::TimeOfDay> {
    std::size_t operator()(tavrel::TimeOfDay t) const noexcept { return std::hash<std::int64_t>()(t.Ticks()); }
};
