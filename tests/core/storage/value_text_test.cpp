/*
 * Checks the text forms in which Guids, dates, times and instants are stored, and the way back
 * from text or database cells to values. ToText writes one fixed form for each type; the exact
 * parsers accept that form alone, while the lenient time parser takes hand-typed spellings. The
 * Read functions apply these parsers to the columns of a row, and ToDbValue goes the other way,
 * with absent values becoming NULL.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <vector>

#include "core/common/errors.h"
#include "core/storage/text/value_text.h"

namespace tavrel::core::storage {
namespace {

TEST(ValueTextTest, FormsOfEachValue) {
    Guid g = Guid::Parse("363E99A9-0647-6A51-BA3E-25717850C26C");
    EXPECT_EQ(ToText(g), "363e99a9-0647-6a51-ba3e-25717850c26c");
    EXPECT_EQ(ToText(Guid()), "00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(ToText(Optional<Guid>()), std::nullopt);
    EXPECT_EQ(ToText(Date(2024, 3, 9)), "2024-03-09");
    EXPECT_EQ(ToText(Date()), "0001-01-01");
    EXPECT_EQ(ToText(Optional<TimeOfDay>(TimeOfDay(19, 5))), "19:05:00.0000000");
    // The last tick of the day must not round up to 24:00.
    EXPECT_EQ(ToText(Optional<TimeOfDay>(TimeOfDay::FromTicks(kTicksPerDay - 1))), "23:59:59.9999999");
    EXPECT_EQ(ToText(Optional<TimeOfDay>()), std::nullopt);
    // The fourth argument counts seventh decimals of a second, and the offset is in minutes: 120
    // gives +02:00, and -330 below gives -05:30.
    EXPECT_EQ(ToText(Instant(Date(2024, 3, 9), TimeOfDay(19, 5, 7, 1234567), 120)),
              "2024-03-09T19:05:07.1234567+02:00");
    EXPECT_EQ(ToText(Instant(Date(2024, 3, 9), TimeOfDay(1, 0), -330)), "2024-03-09T01:00:00.0000000-05:30");
    EXPECT_EQ(ToText(Optional<Instant>()), std::nullopt);
}

TEST(ValueTextTest, TextsReadBackExactlyWhateverTheLocale) {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // Copied into a string, because a later setlocale call may overwrite the text that the pointer
    // refers to.
    std::string saved = previous ? previous : "C";
    // German writes a comma as the decimal mark, which would break the fraction of a second if the
    // locale were used.
    std::setlocale(LC_ALL, "de_DE.UTF-8");  // ignored when missing; the forms must not depend on it
    Instant i(Date(1999, 12, 31), TimeOfDay(23, 59, 59, 9999999), -14 * 60);
    EXPECT_EQ(ParseInstant(ToText(i)), i);
    // Checked apart from the line above, since instants that name the same moment are equal even
    // when their offsets differ.
    EXPECT_EQ(ParseInstant(ToText(i)).OffsetMinutes(), -14 * 60);
    EXPECT_EQ(ParseDate(ToText(Date(9999, 12, 31))), Date(9999, 12, 31));
    EXPECT_EQ(ParseTime(*ToText(Optional<TimeOfDay>(TimeOfDay(7, 8, 9, 10)))), TimeOfDay(7, 8, 9, 10));
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(ValueTextTest, DateTextsSortAsTheirDates) {
    // Zero padding makes this work: year 999 is written 0999 and sorts before 2024, and 2024-09-30
    // comes before 2024-10-01. Unpadded, "2024-9-30" would sort after "2024-10-1".
    std::vector<Date> dates = {Date(1, 1, 1), Date(999, 12, 31), Date(2024, 2, 29), Date(2024, 10, 1),
                               Date(2024, 9, 30), Date(9999, 12, 31)};
    for (const Date& a : dates)
        for (const Date& b : dates) EXPECT_EQ(a < b, ToText(a) < ToText(b)) << ToText(a) << " " << ToText(b);
}

TEST(ValueTextTest, ExactParsesRejectEveryOtherLayout) {
    // Not just the layout counts: 2024-02-30 has the right shape but names no real day.
    for (const char* t : {"2024-3-09", "2024-03-09 ", " 2024-03-09", "2024/03/09", "2024-02-30", "0000-01-01",
                          "24-03-09", "2024-03-09T00:00:00"})
        EXPECT_FALSE(TryParseDate(t)) << t;
    for (const char* t : {"19:05", "19:05:00", "19:05:00.000000", "24:00:00.0000000", "19:60:00.0000000",
                          " 19:05:00.0000000"})
        EXPECT_FALSE(TryParseTime(t)) << t;
    // The last text is well formed, yet one hour ahead of UTC at the very first midnight lies
    // before the earliest moment that can be held.
    for (const char* t : {"2024-03-09T19:05:00.0000000Z", "2024-03-09T19:05:00+00:00",
                          "2024-03-09 19:05:00.0000000+00:00", "2024-03-09T19:05:00.0000000+15:00",
                          "2024-03-09T19:05:00.0000000+01:60", "0001-01-01T00:00:00.0000000+01:00"})
        EXPECT_FALSE(TryParseInstant(t)) << t;
    EXPECT_THROW(ParseInstant("2024-03-09"), FormatError);
    EXPECT_THROW(ParseDate(""), FormatError);
}

TEST(ValueTextTest, LenientTimeReading) {
    struct Case {
        const char* text;
        std::optional<TimeOfDay> expected;
    };
    // 12 AM is midnight and 12:30 PM stays 12:30, while 13:00 PM contradicts itself. A bare "19"
    // is refused, but "7 AM" passes because the marker shows it is a time. The fraction .25
    // becomes 2500000 of the seven-digit unit.
    const Case cases[] = {
        {"7:05 PM", TimeOfDay(19, 5)},      {"7:05pm", TimeOfDay(19, 5)},   {"12:00 AM", TimeOfDay(0, 0)},
        {"12:30 PM", TimeOfDay(12, 30)},    {"7 AM", TimeOfDay(7, 0)},      {" 19:05 ", TimeOfDay(19, 5)},
        {"9:5", TimeOfDay(9, 5)},           {"19:05:30", TimeOfDay(19, 5, 30)},
        {"19:05:30.25", TimeOfDay(19, 5, 30, 2500000)},
        {"19", std::nullopt},               {"13:00 PM", std::nullopt},     {"24:00", std::nullopt},
        {"2024-03-09 19:05", std::nullopt}, {"19:05 XM", std::nullopt},     {"soon", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(TryParseTimeLenient(c.text), c.expected) << c.text;
}

TEST(ValueTextTest, ReadersConvertCellsAndNulls) {
    db::Connection c = db::Connection::OpenPlain(":memory:");
    // The readers below address these thirteen cells by index, 0 to 12, so a new cell belongs at
    // the end.
    auto row = c.Query(
        "SELECT NULL, '{363E99A9-0647-6A51-BA3E-25717850C26C}', 'not a guid', '2024-03-09T19:05:00.0000000+02:00',"
        " '2024-03-09', '19:05:00.0000000', '7:05 PM', 'later', 42, 2.5, x'0102', '', 3000000000");
    ASSERT_TRUE(row.Step());
    EXPECT_EQ(ReadNullableGuid(row, 0), std::nullopt);
    EXPECT_EQ(ToText(ReadGuid(row, 1)), "363e99a9-0647-6a51-ba3e-25717850c26c");
    EXPECT_THROW(ReadGuid(row, 2), FormatError);
    // NULL in a required column is a different error from text that does not parse, as in the line
    // above.
    EXPECT_THROW(ReadGuid(row, 0), InvalidOperationError);
    EXPECT_EQ(ReadDateTimeOffset(row, 3).OffsetMinutes(), 120);
    EXPECT_EQ(ReadNullableDateTimeOffset(row, 0), std::nullopt);
    EXPECT_THROW(ReadDateTimeOffset(row, 4), FormatError);
    EXPECT_EQ(ReadDateOnly(row, 4), Date(2024, 3, 9));
    EXPECT_EQ(ReadNullableDateOnly(row, 0), std::nullopt);
    EXPECT_EQ(ReadNullableTimeOnly(row, 5), TimeOfDay(19, 5));
    // "7:05 PM" is not the stored form, so this reader also takes lenient spellings. Text it
    // cannot read at all, such as 'later', gives no value instead of an exception.
    EXPECT_EQ(ReadNullableTimeOnly(row, 6), TimeOfDay(19, 5));
    EXPECT_EQ(ReadNullableTimeOnly(row, 7), std::nullopt);
    EXPECT_EQ(ReadNullableTimeOnly(row, 0), std::nullopt);
    EXPECT_EQ(ReadNullableInt(row, 8), 42);
    EXPECT_EQ(ReadNullableInt(row, 0), std::nullopt);
    // 3000000000 is above 2147483647, the largest 32-bit value, and must fail instead of wrapping
    // round to a negative number.
    EXPECT_THROW(ReadNullableInt(row, 12), FormatError);
    EXPECT_EQ(ReadNullableDouble(row, 9), 2.5);
    EXPECT_EQ(ReadNullableBlob(row, 10), (Bytes(std::vector<std::uint8_t>{1, 2})));
    EXPECT_THROW(ReadNullableBlob(row, 8), FormatError);
    EXPECT_EQ(ReadNullableString(row, 11), Text(""));
    EXPECT_EQ(ReadNullableString(row, 0), std::nullopt);
}

TEST(ValueTextTest, DbValuesOfAbsentValuesAreNull) {
    EXPECT_TRUE(ToDbValue(Text()).IsNull());
    EXPECT_EQ(ToDbValue(Text("")), db::Value(""));
    EXPECT_TRUE(ToDbValue(Optional<std::int32_t>()).IsNull());
    // Zero is a value and must not be taken for an absent one.
    EXPECT_EQ(ToDbValue(Optional<std::int32_t>(0)), db::Value(0));
    EXPECT_TRUE(ToDbValue(Optional<double>()).IsNull());
    EXPECT_TRUE(ToDbValue(Bytes()).IsNull());
    // A present but empty blob stays a blob of length zero; as NULL it could not be told from
    // missing data.
    EXPECT_EQ(ToDbValue(Bytes(std::vector<std::uint8_t>{})).Kind(), db::ValueKind::Blob);
}

}  // namespace
}  // namespace tavrel::core::storage
