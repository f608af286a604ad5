/*
 * Checks how schedule CSV text becomes public talk and Lam rows: which cells a line needs to be
 * kept, which headings are accepted, and how the school number is read. Each test parses literal
 * text and compares the records, with parameterized cases for the limits of the number.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/interchange/schedule_interchange.h"

namespace tavrel::core::interchange {
namespace {

using SI = ScheduleInterchange;

TEST(ParsePublicTalksCsvTest, ADateAloneMakesATalk) {
    // The date decides alone. A line holding just a date is kept with its other members null,
    // while one with a ridedorudure, speaker and outline but no date is dropped.
    auto talks = SI::ParsePublicTalksCsv(
        "Date,Ridedorudure,Speaker,Outline Number,Theme,Song,Chairman,Reader,Host,Notes\n"
        "2024-03-03\n"
        ",North,Karl,12,,,,,,\n"
        "2024-03-10, North ,Karl,12,Title,5,Anna,Bob,Carl,remember\n");
    ASSERT_EQ(talks.size(), 2u);
    EXPECT_EQ(talks[0], (CsvPublicTalk{"2024-03-03"}));
    EXPECT_EQ(talks[1], (CsvPublicTalk{"2024-03-10", "North", "Karl", "12", "Title", "5", "Anna", "Bob", "Carl",
                                       "remember"}));
}

TEST(ParseLamCsvTest, NeedsADateAndAPartType) {
    // A part type of spaces counts as blank, so just the first line has both required cells.
    auto parts = SI::ParseLamCsv(
        "Week,Part,Student,Assignment,School\n"
        "2024-03-04,Reading,Anna,,1\n"
        "2024-03-04,   ,Bob,,\n"
        ",Talk,Carl,,\n");
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0], (CsvLamRow{"2024-03-04", "Anna", "Reading", std::nullopt, 1}));
}

struct SchoolCase {
    const char* cell;  // nullptr: no school column
    std::optional<std::int32_t> school;
    friend void PrintTo(const SchoolCase& c, std::ostream* os) { *os << (c.cell ? testing::PrintToString(c.cell) : "missing"); }
};

class SchoolTest : public testing::TestWithParam<SchoolCase> {};

TEST_P(SchoolTest, IsAWhole32BitNumberOrNone) {
    // The date and part type are fillers that keep the line from being dropped. The school cell is
    // quoted, so its spaces and the empty case reach the parser as they stand.
    std::string text = GetParam().cell ? std::string("Date,PartType,School\nd,p,\"") + GetParam().cell + "\"\n"
                                       : std::string("Date,PartType\nd,p\n");
    auto parts = SI::ParseLamCsv(text);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].School, GetParam().school);
}

// One past the maximum gives null and does not wrap around. The minimum is written as -2147483647
// - 1 because 2147483648, without its minus, does not fit a 32-bit int.
INSTANTIATE_TEST_SUITE_P(Numbers, SchoolTest,
                         testing::Values(SchoolCase{"2", 2}, SchoolCase{" 3 ", 3}, SchoolCase{"-1", -1},
                                         SchoolCase{"+4", 4}, SchoolCase{"2a", std::nullopt},
                                         SchoolCase{"2.0", std::nullopt}, SchoolCase{"", std::nullopt},
                                         SchoolCase{"-", std::nullopt}, SchoolCase{nullptr, std::nullopt},
                                         SchoolCase{"2147483647", 2147483647},
                                         SchoolCase{"-2147483648", -2147483647 - 1},
                                         SchoolCase{"2147483648", std::nullopt},
                                         SchoolCase{"99999999999999999999", std::nullopt}));

}  // namespace
}  // namespace tavrel::core::interchange
