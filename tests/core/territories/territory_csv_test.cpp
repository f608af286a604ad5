// The territory CSV files: exact written lines, the guard round trip, and readers over hand-made files.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/common/errors.h"
#include "core/interchange/csv_util.h"
#include "core/territories/territory_interchange.h"
#include "support/spreadsheet_csv.h"

namespace tavrel::core::territories {
namespace {

using namespace TerritoryInterchange;

// A cell starting with "=", "+", "-" or "@" gets an apostrophe in front, which keeps a spreadsheet
// from taking it as a formula. In the points text the pair after a semicolon is guarded too, so
// "-33.9,18.4;-33.8,18.5" gains two apostrophes. A comma, quote or line break puts the cell in
// quotes. "'already quoted" has no trigger after its apostrophe and passes both ways untouched.
TEST(TerritoriesCsv, WritesGuardedQuotedLinesAndReadsThemBackUnchanged) {
    // The initialisers follow the struct, where the points text is seventh, before the two links.
    // In the file it is the last column, so the two orders must not be mixed up when a row is
    // added.
    const std::vector<CsvTerritory> in = {
        {"12", "Óbuda", std::nullopt, "A&B <\"North\">", "1", "line one\nline two, more",
         "-33.9,18.4;-33.8,18.5", "=HYPERLINK(\"x\")", "@home"},
        {"+13", std::nullopt, "", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
         "'already quoted"},
    };
    const std::string text = WriteTerritoriesCsv(in);
    EXPECT_EQ(text,
              "Number,CityArea,Category,Name,AssignmentType,Notes,Link1,Link2,PointsText\n"
              "12,Óbuda,,\"A&B <\"\"North\"\">\",1,\"line one\nline two, more\",\"'=HYPERLINK(\"\"x\"\")\""
              ",'@home,\"'-33.9,18.4;'-33.8,18.5\"\n"
              "'+13,,,,,,,'already quoted,\n");
    std::vector<CsvTerritory> expected = in;
    expected[1].Category = std::nullopt;  // an empty text is written like an absent one
    EXPECT_EQ(ParseTerritoriesCsv(text), expected);
    // An empty list still gives the header line.
    EXPECT_EQ(WriteTerritoriesCsv({}),
              "Number,CityArea,Category,Name,AssignmentType,Notes,Link1,Link2,PointsText\n");
}

// Columns are found by header name, with "Title" standing for Name and "Boundary" for PointsText.
// The bracketed boundary comes back as points text with its closing pair dropped, so the reader
// normalizes that column. An empty cell reads as absent.
TEST(TerritoriesCsv, ReadsHandMadeFiles) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<CsvTerritory> expected;
    };
    // In the mid-field quote case the quote opens nothing, so the comma after "b" still splits;
    // the rest, c"d, lies beyond the header and is ignored. In the guard case "''-1" loses one
    // apostrophe and reads "'-1", while "'plain" and a lone "'" keep theirs because no trigger
    // follows.
    const std::vector<Case> cases = {
        {"other names, any order, unknown columns ignored",
         "Title,Territory Number,extra,Boundary\r\nNorth, 7 "
         ",x,\"[[19.04,47.50],[19.1,47.6],[19.04,47.5]]\"\r\n",
         {{"7", {}, {}, "North", {}, {}, "47.5,19.04;47.6,19.1", {}, {}}}},
        {"a bare CR ends a line as LF does",
         "Number,Name\n1,North\r2,South\n",
         {{"1", {}, {}, "North", {}, {}, {}, {}, {}}, {"2", {}, {}, "South", {}, {}, {}, {}, {}}}},
        {"a quote in mid-field is text",
         "Number,Name\n5,a\"b,c\"d\n",
         {{"5", {}, {}, "a\"b", {}, {}, {}, {}, {}}}},
        {"no number or a blank one: left out",
         "Number,Name\n,North\n   ,South\n\n8,\n",
         {{"8", {}, {}, {}, {}, {}, {}, {}, {}}}},
        {"letter case of a header does not matter",
         "NUMBER,cityarea\n9,Buda\n",
         {{"9", "Buda", {}, {}, {}, {}, {}, {}, {}}}},
        {"only one guard prefix is dropped, and only before a trigger",
         "Number,Notes,Name\n''-1,'plain,'\n",
         {{"'-1", {}, {}, "'", {}, "'plain", {}, {}, {}}}},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseTerritoriesCsv(c.text), c.expected) << c.what;
}

TEST(AddressesCsv, RoundTripsAndComposesAddressesFromParts) {
    // A status of "-" is guarded like any other cell that starts with a trigger, though it is a
    // single character.
    const std::vector<CsvAddress> in = {{"T1", "Fő utca 1, Budapest", "-", "say \"hi\""},
                                        {"T2", "Kossuth tér 3", {}, {}}};
    const std::string text = WriteAddressesCsv(in);
    EXPECT_EQ(text,
              "TerritoryNumber,Address,Status,Notes\n"
              "T1,\"Fő utca 1, Budapest\",'-,\"say \"\"hi\"\"\"\n"
              "T2,Kossuth tér 3,,\n");
    EXPECT_EQ(ParseAddressesCsv(text), in);

    struct Case {
        const char* what;
        std::string row;
        std::vector<CsvAddress> expected;
    };
    const std::string header = "Territory No,Address,Street,Number,Suffix,City,Notes,Note\n";
    // Parts are joined as street, blank, number, slash, suffix, comma, locality, and a missing
    // part takes its separator with it: without a number the result is "Fő utca/A". In the third
    // row Notes is blank, so the value "m" comes from the Note column.
    const std::vector<Case> cases = {
        {"street, number, suffix and locality",
         "1,,Fő utca,12,A,Pécs,n,",
         {{"1", "Fő utca 12/A, Pécs", {}, "n"}}},
        {"street and suffix without a number", "1,,Fő utca,,A,,,", {{"1", "Fő utca/A", {}, {}}}},
        {"the locality alone", "1,,,,,Pécs,,m", {{"1", "Pécs", {}, "m"}}},
        {"a whole address wins over the parts",
         "1,Kossuth tér 3,Fő utca,12,,,,",
         {{"1", "Kossuth tér 3", {}, {}}}},
        {"the Number column is a house number here, never the territory", ",,Fő utca,12,,,,", {}},
        {"nothing to compose: left out", "1,,,,,,,", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseAddressesCsv(header + c.row + "\n"), c.expected) << c.what;
}

// Dates travel as plain text in both directions. "5 Jan", "x" and "not a date" come back
// unchanged, so code using these fields can't rely on a date format.
TEST(AssignmentsCsv, RoundTripsAndFindsColumnsUnderTheirNames) {
    const std::vector<CsvAssignment> in = {{"T1", "Kiss, Anna", "2024-01-05", {}},
                                           {"T2", "Nagy Béla", "5 Jan", "x"}};
    const std::string text = WriteAssignmentsCsv(in);
    EXPECT_EQ(text,
              "TerritoryNumber,PersonName,DateOut,DateReturned\n"
              "T1,\"Kiss, Anna\",2024-01-05,\n"
              "T2,Nagy Béla,5 Jan,x\n");
    EXPECT_EQ(ParseAssignmentsCsv(text), in);
    // Cells are trimmed, so " 4 " matches territory "4", and the blank date out becomes absent.
    // The row for "Nobody" has no number and is left out.
    EXPECT_EQ(
        ParseAssignmentsCsv("Number,Person,Date Out,Returned\n 4 , Kiss Anna ,  ,not a date\n,Nobody,,\n"),
        (std::vector<CsvAssignment>{{"4", "Kiss Anna", {}, "not a date"}}));
    // An earlier name with a blank value falls through to the next one.
    EXPECT_EQ(ParseAssignmentsCsv("Territory No,Number,Name\n ,6,Kiss Anna\n"),
              (std::vector<CsvAssignment>{{"6", "Kiss Anna", {}, {}}}));
}

// The three files as spreadsheet programs save them, in each of their forms: each reads the cells of the
// sheet.
TEST(TerritoryCsvFiles, SpreadsheetFilesReadAsTheirCells) {
    using tavrel::test::Sheet;
    // The cells mix commas, semicolons, quotes and a line break, so whether a form separates by
    // comma or semicolon, some cell contains the separator and has to be quoted. The row for "13"
    // shows that a number alone makes a record.
    const Sheet territories = {
        {"Number", "CityArea", "Category", "Name", "AssignmentType", "Notes", "Link1", "Link2", "PointsText"},
        {"12", "Óbuda, North", "Business", "Main; Market", "1", "two lines\nof notes",
         "https://example.org/a?b=1;c=2", "", "52.5,13.4;52.6,13.5;52.5,13.6"},
        {"13", "", "", "", "", "", "", "", ""},
    };
    const Sheet addresses = {
        {"TerritoryNumber", "Address", "Status", "Notes"},
        {"12", "Hauptstraße 5, 10115 Berlin", "Do not call", "dog; ring \"twice\""},
    };
    const Sheet assignments = {
        {"TerritoryNumber", "PersonName", "DateOut", "DateReturned"},
        {"12", "Müller, Anna", "01.02.2024", "15.03.2024"},
    };
    // One set of expected values serves the whole loop, so a result may not depend on the form.
    // The trace names the form in a failure.
    for (const auto& form : tavrel::test::SpreadsheetCsvForms()) {
        SCOPED_TRACE(form.Name);
        EXPECT_EQ(ParseTerritoriesCsv(tavrel::test::SpreadsheetCsv(territories, form)),
                  (std::vector<CsvTerritory>{
                      {"12", "Óbuda, North", "Business", "Main; Market", "1", "two lines\nof notes",
                       "52.5,13.4;52.6,13.5;52.5,13.6", "https://example.org/a?b=1;c=2", std::nullopt},
                      {"13"}}));
        EXPECT_EQ(ParseAddressesCsv(tavrel::test::SpreadsheetCsv(addresses, form)),
                  (std::vector<CsvAddress>{
                      {"12", "Hauptstraße 5, 10115 Berlin", "Do not call", "dog; ring \"twice\""}}));
        // The dotted dates must arrive as typed, with no guess about which part is the day and
        // which the month.
        EXPECT_EQ(ParseAssignmentsCsv(tavrel::test::SpreadsheetCsv(assignments, form)),
                  (std::vector<CsvAssignment>{{"12", "Müller, Anna", "01.02.2024", "15.03.2024"}}));
    }
}

}  // namespace
}  // namespace tavrel::core::territories

namespace tavrel::core::territories {
namespace {

// A territory file beyond the list caps is refused: a header of more columns than any list has, before its
// names are looked at, and a file of more lines.
TEST(TerritoriesCsv, RefusesFilesBeyondTheListCaps) {
    using interchange::CsvUtil;
    // The head is followed by the repeated cell and then a valid data row, so the row itself gives
    // no reason for refusal. "Number" plus 1,000 times ",a" makes 1,001 columns.
    const auto repeated = [](std::string_view head, std::string_view cell, std::size_t times) {
        std::string text(head);
        for (std::size_t i = 0; i < times; ++i) text += cell;
        return text + "\n1,Nord\n";
    };
    const std::vector<std::pair<const char*, std::string>> files = {
        {"1,001 columns", repeated("Number", ",a", 1000)},
        {"more lines than any list",
         [] {
             std::string text = "Number,Name\n";
             // The "<=" adds one record more than the cap. Taking the cap from the constant keeps
             // the test valid when the limit changes.
             for (std::size_t i = 0; i <= CsvUtil::kListLimits.Records; ++i) text += "1,x\n";
             return text;
         }()},
    };
    for (const auto& [what, file] : files) {
        SCOPED_TRACE(what);
        // Exceeding a cap throws, unlike a row without a number, which is silently left out.
        EXPECT_THROW(ParseTerritoriesCsv(file), FormatError);
    }
    // Beside them, the widest header read.
    std::string wide = "Number,Name";
    // Two columns exist already and the loop adds 998, which makes exactly 1,000. The data row has
    // two cells, so a row shorter than its header is also accepted.
    for (int i = 2; i < 1000; ++i) wide += ",a";
    EXPECT_EQ(ParseTerritoriesCsv(wide + "\n7,Nord\n").size(), 1u);
}

}  // namespace
}  // namespace tavrel::core::territories
