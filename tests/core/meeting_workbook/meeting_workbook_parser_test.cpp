/*
 * Feeds Hungarian workbook text to the parser and checks the week it yields: label, dates, Bible
 * reading, songs and parts. Most tests go through a helper that converts UTF-8 literals to UTF-16,
 * then look at one aspect of the result. Tables drive the rules for headings, songs, date ranges
 * and study details, and the range table calls ParseDateRange directly. A heading sets the section
 * for the numbered parts after it, so the order of lines in a sample matters.
 */
#include <gtest/gtest.h>

#include "case_name.h"

#include <string>

#include "core/common/errors.h"
#include "core/common/utf16_text.h"
#include "core/meeting_workbook/meeting_workbook_parser.h"

namespace {

using namespace tavrel;
using namespace tavrel::core::meeting_workbook;
using tavrel::core::entities::MeetingSection;

// Week labels carry no year, so the caller supplies it. Without a title the label has to come from
// the text itself.
WorkbookWeek Parse(std::string_view utf8, std::int32_t year = 2026, Text title = std::nullopt) {
    return MeetingWorkbookParser::ParseWeek(Utf8ToUtf16(utf8), year, title);
}

// The blank line before the study material matters: the detail is the next line that is not blank.
const char* kWeek =
    "JANUÁR 5–11. | ÉZSAIÁS 1–2\n"
    "Ének: 12 és ima\n"
    "Bevezető megjegyzések (1 perc)\n"
    "KINCSEK ISTEN SZAVÁBÓL\n"
    "1. „Jehova a szerényeket szereti” (10 perc)\n"
    "2. Lelki kincsek (10 perc)\n"
    "3. Bibliaolvasás (4 perc) Éz 1:1–9\n"
    "FORDÍTS GONDOT A SZOLGÁLATODRA\n"
    "4. Beszélgetés kezdeményezése (3 perc)\n"
    "5. Újralátogatás (4 perc)\n"
    "ÉLETÜNK KERESZTÉNYKÉNT\n"
    "Ének: 34\n"
    "6. Helyi szükségletek (15 perc)\n"
    "7. Gyülekezeti bibliatanulmányozás (30 perc)\n"
    "\n"
    "lff 12. lecke, 1–3. pont\n"
    "Befejező megjegyzések (3 perc)\n"
    "Ének: 56 és ima\n";

TEST(ParseWeek, ReadsAWholeWeek) {
    WorkbookWeek w = Parse(kWeek);
    EXPECT_EQ(w.WeekLabel, "JANUÁR 5–11. | ÉZSAIÁS 1–2");
    EXPECT_EQ(w.StartDate, Date(2026, 1, 5));
    EXPECT_EQ(w.EndDate, Date(2026, 1, 11));
    // The reading is what follows the '|' in the label, trimmed.
    EXPECT_EQ(w.BibleReading, "ÉZSAIÁS 1–2");
    EXPECT_EQ(w.OpeningSong, 12);
    EXPECT_EQ(w.MiddleSong, 34);
    EXPECT_EQ(w.ClosingSong, 56);
    using S = MeetingSection;
    // The fields are number, section, title, minutes and detail. The title loses its number and
    // minutes, and text after the minutes, such as "Éz 1:1–9", is dropped. Song lines give no
    // part.
    std::vector<WorkbookPart> expected = {
        {std::nullopt, S::Opening, "Bevezető megjegyzések", 1, std::nullopt},
        {1, S::Treasures, "„Jehova a szerényeket szereti”", 10, std::nullopt},
        {2, S::Treasures, "Lelki kincsek", 10, std::nullopt},
        {3, S::Treasures, "Bibliaolvasás", 4, std::nullopt},
        {4, S::Ministry, "Beszélgetés kezdeményezése", 3, std::nullopt},
        {5, S::Ministry, "Újralátogatás", 4, std::nullopt},
        {6, S::Living, "Helyi szükségletek", 15, std::nullopt},
        {7, S::Living, "Gyülekezeti bibliatanulmányozás", 30, "lff 12. lecke, 1–3. pont"},
        {std::nullopt, S::Closing, "Befejező megjegyzések", 3, std::nullopt},
    };
    EXPECT_EQ(w.Parts, expected);
}

struct HeadingCase {
    // CaseName turns this into the test's name, so two cases must still differ once spaces become
    // '_'; GoogleTest rejects duplicate names.
    const char* name;
    const char* heading;
    MeetingSection section;  // of the numbered part that follows
};

class HeadingTest : public ::testing::TestWithParam<HeadingCase> {};

TEST_P(HeadingTest, DecidesTheSectionOfTheNextPart) {
    const HeadingCase& c = GetParam();
    WorkbookWeek w = Parse(std::string(c.heading) + "\n1. Rész (5 perc)\n");
    ASSERT_FALSE(w.Parts.empty()) << c.name;
    // Confirms that the last part is the "1. Rész" line, so the section checked next belongs to
    // it.
    EXPECT_EQ(w.Parts.back().Number, 1) << c.name;
    EXPECT_EQ(w.Parts.back().Section, c.section) << c.name;
}

// No-break spaces and runs of spaces count as one space and soft hyphens vanish, even between two
// spaces, where a single space must remain. Extra words are allowed up to 40 units: the 22 of the
// heading, a space and A to Q make 40, and R makes it 41. A part with no heading before it belongs
// to Opening.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeadingTest,
    ::testing::Values(
        HeadingCase{"plain", "ÉLETÜNK KERESZTÉNYKÉNT", MeetingSection::Living},
        HeadingCase{"nbsp and a run of spaces", "KINCSEK\u00A0ISTEN   SZAVÁBÓL", MeetingSection::Treasures},
        HeadingCase{"soft hyphen", "FORDÍTS GONDOT A SZOLGÁ\u00ADLATODRA", MeetingSection::Ministry},
        HeadingCase{"soft hyphen inside a space run", "KINCSEK \u00AD ISTEN SZAVÁBÓL", MeetingSection::Treasures},
        HeadingCase{"exactly 40 units", "ÉLETÜNK KERESZTÉNYKÉNT ABCDEFGHIJKLMNOPQ", MeetingSection::Living},
        HeadingCase{"41 units is no heading", "ÉLETÜNK KERESZTÉNYKÉNT ABCDEFGHIJKLMNOPQR", MeetingSection::Opening},
        HeadingCase{"no heading before the part", "Valami más", MeetingSection::Opening}),
    tavrel::test::CaseName());

TEST(ParseWeek, ALongHeadingLineIsTriedAsAPart) {
    WorkbookWeek w = Parse("FORDÍTS GONDOT A SZOLGÁLATODRA és még valami hosszú (5 perc)\n2. Rész (3 perc)\n");
    ASSERT_EQ(w.Parts.size(), 2u);
    EXPECT_EQ(w.Parts[0].Number, std::nullopt);
    // The line is too long for a heading, but its minutes make it an unnumbered part. Such a part
    // takes its section from its title, here Closing, and the heading words in it do not change
    // the section of the part that follows.
    EXPECT_EQ(w.Parts[0].Section, MeetingSection::Closing);
    EXPECT_EQ(w.Parts[1].Section, MeetingSection::Opening);
}

TEST(ParseWeek, AnUnnumberedPartLeavesTheCurrentSection) {
    WorkbookWeek w = Parse("ÉLETÜNK KERESZTÉNYKÉNT\nbevezető szavak (1 perc)\n5. Rész (3 perc)\n");
    ASSERT_EQ(w.Parts.size(), 2u);
    EXPECT_EQ(w.Parts[0].Section, MeetingSection::Opening);  // by its title alone, case ignored
    EXPECT_EQ(w.Parts[1].Section, MeetingSection::Living);
}

struct SongCase {
    const char* text;
    Optional<std::int32_t> opening, middle, closing;
};

class SongTest : public ::testing::TestWithParam<SongCase> {};

TEST_P(SongTest, PicksOpeningMiddleAndClosing) {
    WorkbookWeek w = Parse(GetParam().text);
    EXPECT_EQ(w.OpeningSong, GetParam().opening);
    EXPECT_EQ(w.MiddleSong, GetParam().middle);
    EXPECT_EQ(w.ClosingSong, GetParam().closing);
}

// The first song is the opening one and the last of at least two is the closing one. A middle song
// needs three or more and is the second, so of 1, 2, 3, 4 the 3 is dropped. The colon is optional
// and case is ignored.
INSTANTIATE_TEST_SUITE_P(Cases, SongTest,
                         ::testing::Values(SongCase{"", std::nullopt, std::nullopt, std::nullopt},
                                           SongCase{"Ének: 1", 1, std::nullopt, std::nullopt},
                                           SongCase{"Ének: 1\nének 2", 1, std::nullopt, 2},
                                           SongCase{"Ének: 1\nÉNEK: 2\nÉnek: 3\nÉnek: 4", 1, 2, 4}));

struct RangeCase {
    const char* label;
    std::int32_t year;
    Optional<Date> start, end;
};

class RangeTest : public ::testing::TestWithParam<RangeCase> {};

// A day that does not exist clears just its own side, whereas a span that is no week clears both.
// "JÚNIUS 20–3." moved into July would span 13 days and is refused; "MÁRCIUS 30–5." moved into
// April spans 6 and is accepted.
TEST_P(RangeTest, ReadsTheDays) {
    auto [start, end] = MeetingWorkbookParser::ParseDateRange(Text(GetParam().label), GetParam().year);
    EXPECT_EQ(start, GetParam().start) << GetParam().label;
    EXPECT_EQ(end, GetParam().end) << GetParam().label;
}

// The given year is that of the start, so DECEMBER 29–JANUÁR 4 with 2025 ends in 2026. A hyphen or
// an en dash separates the days, with or without spaces. FEBRUÁR 29 gives a start in 2028 but none
// in 2027, where the end is still read.
INSTANTIATE_TEST_SUITE_P(
    Cases, RangeTest,
    ::testing::Values(RangeCase{"JANUÁR 5–11. | ÉZSAIÁS 1–2", 2026, Date(2026, 1, 5), Date(2026, 1, 11)},
                      RangeCase{"március 2-8.", 2026, Date(2026, 3, 2), Date(2026, 3, 8)},
                      RangeCase{"DECEMBER 29–JANUÁR 4.", 2025, Date(2025, 12, 29), Date(2026, 1, 4)},
                      RangeCase{"ÁPRILIS 27 – MÁJUS 3.", 2026, Date(2026, 4, 27), Date(2026, 5, 3)},
                      RangeCase{"FEBRUÁR 29–MÁRCIUS 6.", 2027, std::nullopt, Date(2027, 3, 6)},
                      RangeCase{"FEBRUÁR 29–MÁRCIUS 6.", 2028, Date(2028, 2, 29), Date(2028, 3, 6)},
                      RangeCase{"ÁPRILIS 27–31.", 2026, Date(2026, 4, 27), std::nullopt},
                      // Backwards: the end in the next month, or no range where that is no week.
                      RangeCase{"DECEMBER 29–4.", 2025, Date(2025, 12, 29), Date(2026, 1, 4)},
                      RangeCase{"MÁRCIUS 30–5.", 2026, Date(2026, 3, 30), Date(2026, 4, 5)},
                      RangeCase{"DECEMBER 9–2.", 2025, std::nullopt, std::nullopt},
                      RangeCase{"MÁRCIUS 30–FEBRUÁR 2.", 2026, std::nullopt, std::nullopt},
                      RangeCase{"JANUÁR 26–MÁRCIUS 1.", 2026, std::nullopt, std::nullopt},
                      RangeCase{"JÚNIUS 20–3.", 2026, std::nullopt, std::nullopt},
                      RangeCase{"HOLNAP 5–11.", 2026, std::nullopt, std::nullopt},
                      RangeCase{"   ", 2026, std::nullopt, std::nullopt},
                      RangeCase{"Munkafüzet", 2026, std::nullopt, std::nullopt}));

// An absent label is handled like a blank one: both sides are empty and nothing is thrown.
TEST(ParseDateRange, AnAbsentLabelHasNoRange) {
    auto [start, end] = MeetingWorkbookParser::ParseDateRange(Text(), 2026);
    EXPECT_FALSE(start);
    EXPECT_FALSE(end);
}

TEST(ParseWeek, A29FebruaryLabelIsChosenYetHasNoStartInACommonYear) {
    // One readable day is enough for a line to be taken as the label, so this one is preferred to
    // the plain first line.
    WorkbookWeek w = Parse("Munkafüzet\nFEBRUÁR 29–MÁRCIUS 6.\n1. Rész (5 perc)\n", 2027);
    EXPECT_EQ(w.WeekLabel, "FEBRUÁR 29–MÁRCIUS 6.");
    EXPECT_FALSE(w.StartDate);
    EXPECT_EQ(w.EndDate, Date(2027, 3, 6));
}

TEST(ParseWeek, TheTitleWinsWhenItHoldsAWeek) {
    // The text holds a week too, 9–15 March, but label, dates and reading come from the trimmed
    // title.
    WorkbookWeek w = Parse("MÁRCIUS 9–15.\n1. Rész (5 perc)\n", 2026, Text("  Március 2–8. | Zsoltárok 1  "));
    EXPECT_EQ(w.WeekLabel, "Március 2–8. | Zsoltárok 1");
    EXPECT_EQ(w.StartDate, Date(2026, 3, 2));
    EXPECT_EQ(w.BibleReading, "Zsoltárok 1");
}

TEST(ParseWeek, AnAbsentTextTakesTheTitleOrNothing) {
    WorkbookWeek withWeek = MeetingWorkbookParser::ParseWeek({}, 2026, Text(" MÁJUS 4–10. "));
    EXPECT_EQ(withWeek.WeekLabel, "MÁJUS 4–10.");
    EXPECT_TRUE(withWeek.Parts.empty());
    EXPECT_FALSE(withWeek.OpeningSong);
    // A title without a week is no fallback: the label stays empty instead of becoming "Borító".
    WorkbookWeek without = MeetingWorkbookParser::ParseWeek({}, 2026, Text("Borító"));
    EXPECT_EQ(without.WeekLabel, "");
    EXPECT_FALSE(without.StartDate);
}

TEST(ParseWeek, WithoutAnyWeekTheFirstLineIsTheLabel) {
    // The first line is trimmed before it becomes the label, and without a '|' there is no
    // reading.
    WorkbookWeek w = Parse("  Tartalom  \nsemmi\n");
    EXPECT_EQ(w.WeekLabel, "Tartalom");
    EXPECT_FALSE(w.StartDate);
    EXPECT_FALSE(w.BibleReading);
}

struct DetailCase {
    const char* name;
    const char* after;  // the lines after the study part's line
    Text detail;
};

class DetailTest : public ::testing::TestWithParam<DetailCase> {};

TEST_P(DetailTest, TakesTheStudyMaterialLine) {
    // The study is recognised by its title whatever the case, so the upper-case spelling must
    // still pick up a detail.
    WorkbookWeek w = Parse(std::string("ÉLETÜNK KERESZTÉNYKÉNT\n7. GYÜLEKEZETI BIBLIATANULMÁNYOZÁS (30 perc)\n") +
                           GetParam().after);
    ASSERT_FALSE(w.Parts.empty());
    EXPECT_EQ(w.Parts[0].Detail, GetParam().detail) << GetParam().name;
}

// The search stops at the first line that is not blank: after another part or a song, the "lff"
// below is not reached. A heading text too long to set a section is still refused as a detail.
INSTANTIATE_TEST_SUITE_P(
    Cases, DetailTest,
    ::testing::Values(DetailCase{"after a blank line", "\n  \nlff 12. lecke\n", Text("lff 12. lecke")},
                      DetailCase{"another part", "8. Rész (5 perc)\nlff\n", std::nullopt},
                      DetailCase{"a song", "Ének: 3\nlff\n", std::nullopt},
                      DetailCase{"a long heading line",
                                 "Kincsek Isten szavából: ez a sor jóval hosszabb negyven karakternél\n", std::nullopt},
                      DetailCase{"nothing follows", "\n", std::nullopt}),
    tavrel::test::CaseName());

TEST(ParseWeek, TheDetailLineYieldsNothingOfItsOwn) {
    // The minutes alone make the second line a programme line, though it has no number.
    WorkbookWeek w = Parse("7. Gyülekezeti bibliatanulmányozás (30 perc)\nÚjabb anyag (5 perc)\n");
    // The following line is a programme line, so it is no detail and is read as a part of its own.
    ASSERT_EQ(w.Parts.size(), 2u);
    EXPECT_FALSE(w.Parts[0].Detail);
}

TEST(ParseWeek, ANumberBeyond32BitsFails) {
    // The number exceeds 2147483647, the 32-bit maximum. The whole parse must throw, not wrap the
    // value or leave out the song.
    EXPECT_THROW(Parse("Ének: 99999999999\n"), FormatError);
}

}  // namespace
