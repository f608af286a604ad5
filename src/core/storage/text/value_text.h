#pragma once
// The stored text forms of identifiers, instants, dates and times, and the conversions between values and
// database cells that every store uses. All forms are fixed and culture-invariant; once data exist they never
// change, because they are stored, compared by range queries, built into composite keys and hashed into ids.
//
//   Guid     363e99a9-0647-6a51-ba3e-25717850c26c   (lower case, hyphenated)
//   date     2024-03-09                             (sorts chronologically as text)
//   time     19:05:00.0000000
//   instant  2024-03-09T19:05:00.0000000+01:00      (the offset the value carries; nothing is converted)
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/common/date_time.h"
#include "core/common/guid.h"
#include "core/common/types.h"
#include "core/storage/db/connection.h"

namespace tavrel::core::storage {

// ---- Text forms ----

std::string FormatDate(Date date);
std::string FormatTime(TimeOfDay time);
std::string FormatInstant(const Instant& instant);

// Exact parses of the forms above; no white space or other layout is accepted.
std::optional<Date> TryParseDate(std::string_view text);
std::optional<TimeOfDay> TryParseTime(std::string_view text);
std::optional<Instant> TryParseInstant(std::string_view text);
// FormatError when the text is not in the form.
Date ParseDate(std::string_view text);
TimeOfDay ParseTime(std::string_view text);
Instant ParseInstant(std::string_view text);
// A general time-of-day reading: hours and minutes, optionally seconds and a fraction, in 24-hour form or with
// an AM or PM designator ("7:05 PM"); none for anything else, a text holding a date included.
std::optional<TimeOfDay> TryParseTimeLenient(std::string_view text);

// ---- Values to bind ----

std::string ToText(const Guid& id);
Text ToText(const Optional<Guid>& id);
std::string ToText(const Instant& instant);
Text ToText(const Optional<Instant>& instant);
std::string ToText(Date date);
// Absent for an absent time; a present time gives the time text.
Text ToText(const Optional<TimeOfDay>& time);

// The value, or the database null when absent (an empty text or byte block stays as it is).
db::Value ToDbValue(const Text& text);
db::Value ToDbValue(const Bytes& bytes);
db::Value ToDbValue(const Optional<std::int32_t>& number);
db::Value ToDbValue(const Optional<double>& number);
db::Value ToDbValue(const Optional<Date>& date);  // the date text

// ---- Values read from a row, by column ordinal ----
// The readers without Nullable fail on a NULL with InvalidOperationError; a malformed text is a FormatError.

Guid ReadGuid(const db::Reader& row, int ordinal);                  // any standard Guid text
Optional<Guid> ReadNullableGuid(const db::Reader& row, int ordinal);
Text ReadNullableString(const db::Reader& row, int ordinal);
Bytes ReadNullableBlob(const db::Reader& row, int ordinal);          // FormatError when it is no blob
Instant ReadDateTimeOffset(const db::Reader& row, int ordinal);
Optional<Instant> ReadNullableDateTimeOffset(const db::Reader& row, int ordinal);
Date ReadDateOnly(const db::Reader& row, int ordinal);
Optional<Date> ReadNullableDateOnly(const db::Reader& row, int ordinal);
// The exact time text, else the lenient reading, else none: never fails on a text that is no time.
Optional<TimeOfDay> ReadNullableTimeOnly(const db::Reader& row, int ordinal);
Optional<std::int32_t> ReadNullableInt(const db::Reader& row, int ordinal);  // FormatError outside 32 bits
Optional<double> ReadNullableDouble(const db::Reader& row, int ordinal);
// A stored flag: true for any integer but 0.
inline bool ReadFlag(const db::Reader& row, int ordinal) { return row.GetInt64(ordinal) != 0; }
// A single enumeration code, kept whatever its number.
template <class E>
E ReadCode(const db::Reader& row, int ordinal) {
    return static_cast<E>(row.GetInt32(ordinal));
}

}  // namespace tavrel::core::storage
