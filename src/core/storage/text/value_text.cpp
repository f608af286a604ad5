/*
 * Defines the text forms of dates, times and instants, and moves values between entities and
 * database columns. The formatters write fixed-width text, the TryParse functions accept exactly
 * that width and layout, and the Parse functions turn a failed attempt into a FormatError. The
 * column readers build on these, with the nullable ones testing for NULL first. Fixed width makes
 * dates and times sort as text in calendar and clock order; instants do so only among equal
 * offsets.
 */
#include "core/storage/text/value_text.h"

#include "core/common/errors.h"
#include "core/common/text_scan.h"

namespace tavrel::core::storage {
namespace {

// Fills from the right, padding with zeros: 7 at width 2 gives "07". Digits beyond the width are
// lost, so 123 at width 2 gives "23". The value must not be negative and the width must not exceed
// the 20-character buffer.
void PutDigits(std::string& out, std::int64_t value, int width) {
    char buf[20];
    for (int i = width - 1; i >= 0; --i) {
        buf[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    out.append(buf, static_cast<std::size_t>(width));
}

void AppendDate(std::string& out, Date d) {
    PutDigits(out, d.Year(), 4);
    out += '-';
    PutDigits(out, d.Month(), 2);
    out += '-';
    PutDigits(out, d.Day(), 2);
}

void AppendTime(std::string& out, TimeOfDay t) {
    PutDigits(out, t.Hour(), 2);
    out += ':';
    PutDigits(out, t.Minute(), 2);
    out += ':';
    PutDigits(out, t.Second(), 2);
    out += '.';
    // Seven digits count units of 100 nanoseconds, so half a second is 5,000,000 ticks and is
    // written ".5000000".
    PutDigits(out, t.FractionTicks(), 7);
}

// The separators are indexed without a bounds check, so the caller must make sure that 10
// characters exist from pos on; both callers test the full length first.
std::optional<Date> DateAt(std::string_view text, std::size_t pos) {
    int y, m, d;
    if (!ReadDigits(text, pos, 4, y) || text[pos + 4] != '-' || !ReadDigits(text, pos + 5, 2, m) ||
        text[pos + 7] != '-' || !ReadDigits(text, pos + 8, 2, d))
        return std::nullopt;
    // Tested before construction, so that digits naming no real day, such as 2023-02-30, give no
    // value.
    if (!Date::IsValid(y, m, d)) return std::nullopt;
    return Date(y, m, d);
}

// Needs 16 characters from pos on, under the same condition as DateAt.
std::optional<TimeOfDay> TimeAt(std::string_view text, std::size_t pos) {
    int h, mi, s;
    std::int64_t f;
    if (!ReadDigits(text, pos, 2, h) || text[pos + 2] != ':' || !ReadDigits(text, pos + 3, 2, mi) ||
        text[pos + 5] != ':' || !ReadDigits(text, pos + 6, 2, s) || text[pos + 8] != '.' ||
        !ReadDigits(text, pos + 9, 7, f))
        return std::nullopt;
    // Neither 24:00 nor a leap second of 60 is accepted.
    if (h > 23 || mi > 59 || s > 59) return std::nullopt;
    return TimeOfDay(h, mi, s, f);
}

// 1 or 2 digits; advances pos.
bool SmallNumber(std::string_view s, std::size_t& pos, int& value) {
    // Reading stops after two digits even if a third follows: "123:00" yields 12 with pos at the
    // '3', and TryParseTimeLenient then fails on the leftover text.
    std::size_t start = pos;
    value = 0;
    while (pos < s.size() && pos - start < 2 && IsAsciiDigit(s[pos])) value = value * 10 + (s[pos++] - '0');
    return pos > start;
}

}  // namespace

std::string FormatDate(Date date) {
    std::string s;
    s.reserve(10);
    AppendDate(s, date);
    return s;
}

std::string FormatTime(TimeOfDay time) {
    std::string s;
    s.reserve(16);
    AppendTime(s, time);
    return s;
}

std::string FormatInstant(const Instant& instant) {
    std::string s;
    // 10 for the date, 1 for the 'T', 16 for the time and 6 for the offset.
    s.reserve(33);
    AppendDate(s, instant.LocalDate());
    s += 'T';
    AppendTime(s, instant.LocalTime());
    int off = instant.OffsetMinutes();
    s += off < 0 ? '-' : '+';
    // The sign is already written, and PutDigits needs non-negative input: -90 becomes 90 and ends
    // as "-01:30".
    if (off < 0) off = -off;
    PutDigits(s, off / 60, 2);
    s += ':';
    PutDigits(s, off % 60, 2);
    return s;
}

std::optional<Date> TryParseDate(std::string_view text) {
    if (text.size() != 10) return std::nullopt;
    return DateAt(text, 0);
}

std::optional<TimeOfDay> TryParseTime(std::string_view text) {
    if (text.size() != 16) return std::nullopt;
    return TimeAt(text, 0);
}

std::optional<Instant> TryParseInstant(std::string_view text) {
    // The length test comes first because the fixed positions below rely on it: date at 0, 'T' at
    // 10, time at 11, sign at 27, offset hours at 28 and minutes at 31.
    if (text.size() != 33 || text[10] != 'T') return std::nullopt;
    auto d = DateAt(text, 0);
    auto t = TimeAt(text, 11);
    char sign = text[27];
    int oh, om;
    if (!d || !t || (sign != '+' && sign != '-') || !ReadDigits(text, 28, 2, oh) || text[30] != ':' ||
        !ReadDigits(text, 31, 2, om) || om > 59)
        return std::nullopt;
    // "-05:30" gives (5 * 60 + 30) * -1 = -330 minutes.
    int offset = (oh * 60 + om) * (sign == '-' ? -1 : 1);
    try {
        return Instant(*d, *t, offset);
    } catch (const ArgumentError&) {
        return std::nullopt;  // an offset beyond 14 hours, or a UTC reading outside the calendar
    }
}

Date ParseDate(std::string_view text) {
    if (auto d = TryParseDate(text)) return *d;
    throw FormatError("The text is not a stored date.");
}

TimeOfDay ParseTime(std::string_view text) {
    if (auto t = TryParseTime(text)) return *t;
    throw FormatError("The text is not a stored time of day.");
}

Instant ParseInstant(std::string_view text) {
    if (auto i = TryParseInstant(text)) return *i;
    throw FormatError("The text is not a stored instant.");
}

// Takes looser forms such as "9:05", "7 pm" or "12:30:15.25", with surrounding white space
// ignored. Minutes may be left out only when an AM or PM mark follows.
std::optional<TimeOfDay> TryParseTimeLenient(std::string_view text) {
    std::string_view s = TrimAsciiSpace(text);
    std::size_t pos = 0;
    int hour, minute = 0, second = 0;
    std::int64_t fraction = 0;
    if (!SmallNumber(s, pos, hour)) return std::nullopt;
    bool hasMinutes = false;
    if (pos < s.size() && s[pos] == ':') {
        ++pos;
        if (!SmallNumber(s, pos, minute)) return std::nullopt;
        hasMinutes = true;
        if (pos < s.size() && s[pos] == ':') {
            ++pos;
            if (!SmallNumber(s, pos, second)) return std::nullopt;
            if (pos < s.size() && s[pos] == '.') {
                ++pos;
                std::size_t start = pos;
                // The first fraction digit is worth 1,000,000 ticks and each further one a tenth
                // of that: ".25" gives 2,000,000 + 500,000 = 2,500,000.
                std::int64_t scale = 1'000'000;
                while (pos < s.size() && IsAsciiDigit(s[pos])) {
                    // An eighth digit fails the whole text rather than being rounded away.
                    if (pos - start >= 7) return std::nullopt;
                    fraction += (s[pos++] - '0') * scale;
                    scale /= 10;
                }
                if (pos == start) return std::nullopt;
            }
        }
    }
    while (pos < s.size() && IsAsciiSpace(s[pos])) ++pos;
    // Whatever is left must be the AM or PM mark, so stray characters after the digits are refused
    // here.
    std::string_view designator = s.substr(pos);
    bool am = false, pm = false;
    if (!designator.empty()) {
        if (designator.size() != 2 || (designator[1] != 'M' && designator[1] != 'm')) return std::nullopt;
        am = designator[0] == 'A' || designator[0] == 'a';
        pm = designator[0] == 'P' || designator[0] == 'p';
        if (!am && !pm) return std::nullopt;
    }
    if (!hasMinutes && !am && !pm) return std::nullopt;  // a lone number is no time
    if (am || pm) {
        if (hour < 1 || hour > 12) return std::nullopt;
        // The remainder turns 12 into 0 before the half day is added: 12 am gives 0, 12 pm gives
        // 12 and 7 pm gives 19.
        hour = hour % 12 + (pm ? 12 : 0);
    }
    if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
    return TimeOfDay(hour, minute, second, fraction);
}

std::string ToText(const Guid& id) { return id.ToString(); }
// An absent value stays absent, and ToDbValue then binds it as NULL.
Text ToText(const Optional<Guid>& id) { return id ? Text(id->ToString()) : std::nullopt; }
std::string ToText(const Instant& instant) { return FormatInstant(instant); }
Text ToText(const Optional<Instant>& instant) { return instant ? Text(FormatInstant(*instant)) : std::nullopt; }
std::string ToText(Date date) { return FormatDate(date); }
Text ToText(const Optional<TimeOfDay>& time) { return time ? Text(FormatTime(*time)) : std::nullopt; }

// Presence decides, not content: an empty text is bound as a text, not as NULL.
db::Value ToDbValue(const Text& text) { return text ? db::Value(*text) : db::Value(db::Null); }
db::Value ToDbValue(const Bytes& bytes) { return bytes ? db::Value(*bytes) : db::Value(db::Null); }
db::Value ToDbValue(const Optional<std::int32_t>& number) {
    return number ? db::Value(*number) : db::Value(db::Null);
}
db::Value ToDbValue(const Optional<double>& number) { return number ? db::Value(*number) : db::Value(db::Null); }
db::Value ToDbValue(const Optional<Date>& date) { return date ? db::Value(ToText(*date)) : db::Value(db::Null); }

// Does not test for NULL; columns that may hold it go through ReadNullableGuid.
Guid ReadGuid(const db::Reader& row, int ordinal) { return Guid::Parse(row.GetText(ordinal)); }

Optional<Guid> ReadNullableGuid(const db::Reader& row, int ordinal) {
    if (row.IsNull(ordinal)) return std::nullopt;
    return ReadGuid(row, ordinal);
}

Text ReadNullableString(const db::Reader& row, int ordinal) {
    if (row.IsNull(ordinal)) return std::nullopt;
    return row.GetString(ordinal);
}

Bytes ReadNullableBlob(const db::Reader& row, int ordinal) {
    if (row.IsNull(ordinal)) return std::nullopt;
    return row.GetBlob(ordinal);
}

Instant ReadDateTimeOffset(const db::Reader& row, int ordinal) { return ParseInstant(row.GetText(ordinal)); }

Optional<Instant> ReadNullableDateTimeOffset(const db::Reader& row, int ordinal) {
    if (row.IsNull(ordinal)) return std::nullopt;
    return ReadDateTimeOffset(row, ordinal);
}

Date ReadDateOnly(const db::Reader& row, int ordinal) { return ParseDate(row.GetText(ordinal)); }

Optional<Date> ReadNullableDateOnly(const db::Reader& row, int ordinal) {
    if (row.IsNull(ordinal)) return std::nullopt;
    return ReadDateOnly(row, ordinal);
}

// Tries the stored form first, then the loose one, so "9:30" still reads as 09:30. Text that
// neither accepts comes back absent, just like NULL, whereas the date and instant readers throw.
Optional<TimeOfDay> ReadNullableTimeOnly(const db::Reader& row, int ordinal) {
    if (row.IsNull(ordinal)) return std::nullopt;
    std::string_view text = row.GetText(ordinal);
    if (auto t = TryParseTime(text)) return t;
    return TryParseTimeLenient(text);
}

Optional<std::int32_t> ReadNullableInt(const db::Reader& row, int ordinal) {
    if (row.IsNull(ordinal)) return std::nullopt;
    return row.GetInt32(ordinal);
}

Optional<double> ReadNullableDouble(const db::Reader& row, int ordinal) {
    if (row.IsNull(ordinal)) return std::nullopt;
    return row.GetDouble(ordinal);
}

}  // namespace tavrel::core::storage
