/*
 * Pins down the tab-and-line-feed text in which visit plans are stored, through the encoders and
 * decoders for field service, lunch, outreach and the two meetings. The encoder tests compare
 * exact strings, the round trips check that decoding an encoded plan gives equal slots, and the
 * tables feed hand-written text to the decoders. A list decoder drops a line it cannot use and
 * goes on with the next, while a meeting decoder takes the text as a single record and gives
 * nothing when a needed field is bad. Days are handled as plain integers, so a value outside the
 * week must survive in both directions.
 */
#include <gtest/gtest.h>

#include <unicode/locid.h>

#include <string>
#include <vector>

#include "core/storage/text/visit_plan_text.h"

namespace tavrel::core::storage {
namespace {

using entities::CoEldersMeetingSlot;
using entities::CoFieldServiceSlot;
using entities::CoLunchSlot;
using entities::CoOutreachSlot;
using entities::CoOutreachType;
using entities::CoOutreachWith;
using entities::CoPioneerMeetingSlot;

// The Guid constants and the strings below must spell the same ids, because expected texts are
// joined from the strings while slots are built from the Guids. The lower-case hyphenated form is
// the one the encoders write.
const Guid kHost = Guid::Parse("0f8fad5b-d9cb-469f-a165-70867728950e");
const Guid kOther = Guid::Parse("7c9e6679-7425-40de-944b-e07fc1f90ae7");
const std::string kHostText = "0f8fad5b-d9cb-469f-a165-70867728950e";
const std::string kOtherText = "7c9e6679-7425-40de-944b-e07fc1f90ae7";

// The cast checks no range, which lets tests build days such as 9 or -1 that stored text may also
// hold.
DayOfWeek Day(int n) { return static_cast<DayOfWeek>(n); }

// The defaults match what the decoder yields for missing trailing fields, no host and a false
// flag, so a short line like "3\t08:00" is expected simply as Fs(3, 8, 0).
CoFieldServiceSlot Fs(int day, int h, int m, Optional<Guid> host = std::nullopt, bool hall = false) {
    return CoFieldServiceSlot(Day(day), TimeOfDay(h, m), host, hall);
}

TEST(VisitPlanTextTest, WritersGiveNoTextForNothingToStore) {
    // An empty list and a null list both give an absent text, not an empty string.
    EXPECT_EQ(EncodeFieldServicePlan({}), std::nullopt);
    EXPECT_EQ(EncodeFieldServicePlan(List<CoFieldServiceSlot>::Null()), std::nullopt);
    EXPECT_EQ(EncodeLunchPlan({}), std::nullopt);
    EXPECT_EQ(EncodeOutreachPlan(List<CoOutreachSlot>::Null()), std::nullopt);
    EXPECT_EQ(EncodePioneerMeeting(std::nullopt), std::nullopt);
    EXPECT_EQ(EncodeEldersMeeting(std::nullopt), std::nullopt);
}

TEST(VisitPlanTextTest, WritersWriteEveryFieldOfEveryLine) {
    // The fields are day, time with seven fraction digits, host and flag. An absent host leaves
    // its field empty but keeps both tabs, so the flag stays in fourth place.
    EXPECT_EQ(EncodeFieldServicePlan({Fs(6, 9, 30, std::nullopt, true)}), "6\t09:30:00.0000000\t\t1");
    // The all-zero id is written like an absent one.
    EXPECT_EQ(EncodeFieldServicePlan({Fs(1, 10, 0, Guid()), Fs(2, 18, 45, kHost)}),
              "1\t10:00:00.0000000\t\t0\n2\t18:45:00.0000000\t" + kHostText + "\t0");
    // A lunch line without a host still ends in its tab, and lines are joined by line feeds with
    // none after the last.
    EXPECT_EQ(EncodeLunchPlan({CoLunchSlot(Day(3), std::nullopt), CoLunchSlot(Day(4), kHost)}),
              "3\t\n4\t" + kHostText);
    // Spouse is written as 1 and Targeted as 0. The absent companion leaves an empty fifth field,
    // without which the target in the sixth would be read as the companion.
    EXPECT_EQ(EncodeOutreachPlan({CoOutreachSlot(Day(5), TimeOfDay(14, 0), CoOutreachWith::Spouse,
                                                 CoOutreachType::Targeted, std::nullopt, kOther)}),
              "5\t14:00:00.0000000\t1\t0\t\t" + kOtherText);
    EXPECT_EQ(EncodeEldersMeeting(CoEldersMeetingSlot(Day(2), TimeOfDay(19, 0), kHost, false)),
              "2\t19:00:00.0000000\t" + kHostText + "\t0");
}

TEST(VisitPlanTextTest, EveryPlanReadsBackAsWritten) {
    // The list holds two equal slots and days out of order, so an encoder that merged or sorted
    // them would fail the comparison.
    List<CoFieldServiceSlot> fs = {Fs(6, 9, 30, std::nullopt, true), Fs(6, 9, 30, std::nullopt, true),
                                   Fs(0, 7, 5, kHost, false), Fs(9, 23, 59, kOther, true)};
    // The part below one second, 1234567, fills the seven fraction digits, and a coarser time
    // format would lose it. Day -1 puts a minus sign in the day field.
    fs.push_back(CoFieldServiceSlot(Day(-1), TimeOfDay(8, 15, 42, 1234567), std::nullopt, false));
    EXPECT_EQ(DecodeFieldServicePlan(EncodeFieldServicePlan(fs)), fs);

    List<CoLunchSlot> lunch = {CoLunchSlot(Day(2), kHost), CoLunchSlot(Day(3), std::nullopt)};
    EXPECT_EQ(DecodeLunchPlan(EncodeLunchPlan(lunch)), lunch);

    // The second slot casts 7 and -2 to the enums. They must come back as those numbers, so
    // neither direction may reject or clamp them.
    List<CoOutreachSlot> outreach = {
        CoOutreachSlot(Day(1), TimeOfDay(10, 0), CoOutreachWith::Overseer, CoOutreachType::Untargeted, kHost,
                       std::nullopt),
        CoOutreachSlot(Day(4), TimeOfDay(15, 30), static_cast<CoOutreachWith>(7), static_cast<CoOutreachType>(-2),
                       kHost, kOther)};
    EXPECT_EQ(DecodeOutreachPlan(EncodeOutreachPlan(outreach)), outreach);

    CoPioneerMeetingSlot pioneers(Day(3), TimeOfDay(11, 0), std::nullopt, true);
    EXPECT_EQ(DecodePioneerMeeting(EncodePioneerMeeting(pioneers)), pioneers);
    CoEldersMeetingSlot elders(Day(5), TimeOfDay(20, 15), kOther, false);
    EXPECT_EQ(DecodeEldersMeeting(EncodeEldersMeeting(elders)), elders);
}

TEST(VisitPlanTextTest, TextDoesNotDependOnTheRegionalSettings) {
    const List<CoFieldServiceSlot> plan = {Fs(6, 9, 30, kHost, true), Fs(2, 19, 0)};
    UErrorCode status = U_ZERO_ERROR;
    // The default locale is shared by the whole process. It is saved here and put back after the
    // loop, since later tests would otherwise run under the last one set, ja_JP.
    const icu::Locale saved = icu::Locale::getDefault();
    // The text from the starting locale is the reference: under the others, encoding must give the
    // same characters and decoding the same plan.
    const Text written = EncodeFieldServicePlan(plan);
    for (const char* name : {"en_US", "de_DE", "fi_FI", "ar_EG", "ja_JP"}) {
        icu::Locale::setDefault(icu::Locale(name), status);
        EXPECT_EQ(EncodeFieldServicePlan(plan), written) << name;
        EXPECT_EQ(DecodeFieldServicePlan(written), plan) << name;
    }
    icu::Locale::setDefault(saved, status);
}

// One stored text with the slots it must decode to; Name only labels a failing row.
struct FieldServiceCase {
    const char* Name;
    Text Stored;
    std::vector<CoFieldServiceSlot> Expected;
};

TEST(VisitPlanTextTest, FieldServiceReaderSkipsWhatItCannotRead) {
    // A line needs a readable day and time, while host and flag may be missing. An unreadable host
    // becomes none and the line stays, whereas a bad day or time drops it. Only the exact text "1"
    // sets the flag, so "True", "1 " and "1\r" give false. 4294967296 is 2^32, which would turn
    // into day 0 if it were cut to 32 bits instead of refused.
    const std::vector<FieldServiceCase> cases = {
        {"absent", std::nullopt, {}},
        {"empty", "", {}},
        {"blank", "  \t ", {}},
        {"written form", "6\t09:30:00.0000000\t\t1", {Fs(6, 9, 30, std::nullopt, true)}},
        {"empty line between", "1\t10:00\n\n2\t11:00", {Fs(1, 10, 0), Fs(2, 11, 0)}},
        {"leading and trailing line feeds", "\n\n1\t10:00\n", {Fs(1, 10, 0)}},
        {"line of spaces", "1\t10:00\n   \n2\t11:00", {Fs(1, 10, 0), Fs(2, 11, 0)}},
        {"day only", "3", {}},
        {"day and time only", "3\t08:00", {Fs(3, 8, 0)}},
        {"day not a number", "x\t10:00\n2\t11:00", {Fs(2, 11, 0)}},
        {"day with blanks and sign", " +4 \t10:00", {Fs(4, 10, 0)}},
        {"day beyond 32 bits", "4294967296\t10:00", {}},
        {"day outside the week", "9\t07:00", {Fs(9, 7, 0)}},
        {"time not a time", "1\tnoon\n2\t11:00", {Fs(2, 11, 0)}},
        {"time with a date", "1\t2024-05-01 10:00", {}},
        {"time in other notations", "1\t9:05 PM\n2\t 7:30 \n3\t18:00:15",
         {Fs(1, 21, 5), Fs(2, 7, 30), CoFieldServiceSlot(Day(3), TimeOfDay(18, 0, 15), std::nullopt, false)}},
        {"host in braces and upper case", "1\t10:00\t{0F8FAD5B-D9CB-469F-A165-70867728950E}", {Fs(1, 10, 0, kHost)}},
        {"host without hyphens", "1\t10:00\t0f8fad5bd9cb469fa16570867728950e\t1", {Fs(1, 10, 0, kHost, true)}},
        {"host unreadable", "1\t10:00\tsomeone\t1", {Fs(1, 10, 0, std::nullopt, true)}},
        {"flag in another case", "1\t10:00\t\tTrue", {Fs(1, 10, 0)}},
        {"flag with a trailing space", "1\t10:00\t\t1 ", {Fs(1, 10, 0)}},
        {"flag with a carriage return", "1\t10:00\t\t1\r\n2\t11:00\t\t1", {Fs(1, 10, 0), Fs(2, 11, 0, std::nullopt, true)}},
        {"fields beyond the last", "1\t10:00\t\t1\textra\tmore", {Fs(1, 10, 0, std::nullopt, true)}},
        {"equal lines stay", "1\t10:00\n1\t10:00", {Fs(1, 10, 0), Fs(1, 10, 0)}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeFieldServicePlan(c.Stored), List<CoFieldServiceSlot>(c.Expected)) << c.Name;
}

TEST(VisitPlanTextTest, LunchReaderNeedsOnlyTheDay) {
    // A missing, empty or unreadable host gives a slot without one. In the long row the empty line
    // and the line with day "x" vanish, which leaves days 3 and 5.
    const std::vector<std::pair<std::string, std::vector<CoLunchSlot>>> cases = {
        {"3", {CoLunchSlot(Day(3), std::nullopt)}},
        {"3\t", {CoLunchSlot(Day(3), std::nullopt)}},
        {"3\tnobody", {CoLunchSlot(Day(3), std::nullopt)}},
        {"3\t" + kHostText + "\n\nx\t" + kOtherText + "\n5\t" + kOtherText,
         {CoLunchSlot(Day(3), kHost), CoLunchSlot(Day(5), kOther)}},
        {"  ", {}},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(DecodeLunchPlan(text), List<CoLunchSlot>(expected)) << text;
}

TEST(VisitPlanTextTest, OutreachReaderNeedsFourFields) {
    // The rows share day 1 at 10:00, so only the four values that vary are passed.
    auto slot = [](CoOutreachWith w, CoOutreachType t, Optional<Guid> companion, Optional<Guid> target) {
        return CoOutreachSlot(Day(1), TimeOfDay(10, 0), w, t, companion, target);
    };
    // With three fields the line is dropped and with four it is kept; companion and target stay
    // optional. The two enum fields are strict: "x" or "y" there drops the line instead of falling
    // back to a default.
    const std::vector<std::pair<std::string, std::vector<CoOutreachSlot>>> cases = {
        {"1\t10:00\t0", {}},
        {"1\t10:00\t1\t0", {slot(CoOutreachWith::Spouse, CoOutreachType::Targeted, std::nullopt, std::nullopt)}},
        {"1\t10:00\t0\t1\t\t" + kOtherText,
         {slot(CoOutreachWith::Overseer, CoOutreachType::Untargeted, std::nullopt, kOther)}},
        {"1\t10:00\t0\t0\t" + kHostText, {slot(CoOutreachWith::Overseer, CoOutreachType::Targeted, kHost, std::nullopt)}},
        {"1\t10:00\tx\t0\n1\t10:00\t0\ty", {}},
        {"1\tlate\t0\t0", {}},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(DecodeOutreachPlan(text), List<CoOutreachSlot>(expected)) << text;
}

TEST(VisitPlanTextTest, MeetingReaderTakesTheWholeTextAsOneLine) {
    // In the last row the flag field is "1\n", which is not exactly "1", so the slot is kept but
    // its flag is false.
    const std::vector<std::pair<Text, Optional<CoPioneerMeetingSlot>>> cases = {
        {std::nullopt, std::nullopt},
        {"", std::nullopt},
        {" \n ", std::nullopt},
        {"2", std::nullopt},
        {"2\tafter lunch\t" + kHostText, std::nullopt},
        {"two\t19:00", std::nullopt},
        {"2\t19:00\t" + kHostText + "\t1", CoPioneerMeetingSlot(Day(2), TimeOfDay(19, 0), kHost, true)},
        // A line feed is no separator here: the second "line" spoils the time field.
        {"2\t19:00\n3\t20:00", std::nullopt},
        {"2\t19:00\t\t1\n", CoPioneerMeetingSlot(Day(2), TimeOfDay(19, 0), std::nullopt, false)},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(DecodePioneerMeeting(text), expected) << text.value_or("(null)");
    // Day 0 is a real day and must not be taken for a missing one.
    EXPECT_EQ(DecodeEldersMeeting("0\t09:00\t\t1"), CoEldersMeetingSlot(Day(0), TimeOfDay(9, 0), std::nullopt, true));
}

// A day outside the week must not only decode but also print, as its bare number.
TEST(VisitPlanTextTest, DayOutsideTheWeekLabelsWithoutFailing) {
    auto plan = DecodeFieldServicePlan("9\t07:00\t\t1");
    // The assertion ends the test on a wrong size, since plan[0] below would otherwise read past
    // the end.
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_EQ(static_cast<int>(plan[0].Day), 9);
    EXPECT_NE(plan[0].ToString().find("Day = 9"), std::string::npos);
    auto lunch = DecodeLunchPlan("-3");
    ASSERT_EQ(lunch.size(), 1u);
    EXPECT_NE(lunch[0].ToString().find("Day = -3"), std::string::npos);
}

}  // namespace
}  // namespace tavrel::core::storage
