/*
 * Checks how a typed time is read and how a bad one is refused. ParseTimeEntry yields a time of
 * day or nothing, and InvalidTimeText builds the message, with a suffix naming the kind of time
 * and its example.
 */
#include "core/common/time_entry.h"

#include <gtest/gtest.h>

namespace tavrel {
namespace {

TEST(TimeEntryTest, ReadsHoursAndMinutesAfterTrimmingAndAFullStop) {
    struct Case {
        const char* typed;
        std::optional<TimeOfDay> expected;
    } cases[] = {
        {"09:30", TimeOfDay(9, 30)},
        {"9:30", TimeOfDay(9, 30)},
        {"09.30", TimeOfDay(9, 30)},
        {"  9.05 ", TimeOfDay(9, 5)},
        {" 18.15\t", TimeOfDay(18, 15)},
        {"\u00A009:30\u00A0", TimeOfDay(9, 30)},
        {"00:00", TimeOfDay(0, 0)},
        {"23:59", TimeOfDay(23, 59)},
        {"24:00", std::nullopt},
        {"12:60", std::nullopt},
        {"9:5", std::nullopt},
        {"09:3", std::nullopt},
        {"930", std::nullopt},
        {"009:30", std::nullopt},
        {"09:30:00", std::nullopt},
        {"09:3000", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"9 :30", std::nullopt},
        {"09: 30", std::nullopt},
        {"a9:30", std::nullopt},
        {"09..30", std::nullopt},
        {"-1:30", std::nullopt},
        {"+9:30", std::nullopt},
        {"9h", std::nullopt},
        {"9h30", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseTimeEntry(c.typed), c.expected) << '"' << c.typed << '"';
}

// The refusal quotes the text exactly as typed, blanks included, and nothing for an empty field.
TEST(TimeEntryTest, RefusesATimeInTheSameWordsWithTheSuffixOfItsKind) {
    EXPECT_EQ(InvalidTimeText(" 9h ", kMeetingTimeSuffix),
              "\u201C 9h \u201D is not a time; type the meeting time as hours:minutes, for example 09:30.");
    EXPECT_EQ(InvalidTimeText("", kOutreachTimeSuffix),
              "\u201C\u201D is not a time; type the outreach time as hours:minutes, for example 14:30.");
    // Guards against both kinds sharing one suffix, which would name the wrong time in one
    // message.
    EXPECT_NE(kMeetingTimeSuffix, kOutreachTimeSuffix);
}

}  // namespace
}  // namespace tavrel
