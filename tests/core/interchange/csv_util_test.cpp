/*
 * Exercises CsvUtil in both directions: parsing text into records and rows, and writing single
 * values so that a spreadsheet takes none of them for a formula. The parser tests go from raw
 * records through line numbers to rows keyed by column name, and one test holds the
 * column-by-position path to the same results as the keyed one. The writer tests pair Field with
 * Unguard: what Field writes must come back unchanged after parsing and unguarding, apart from the
 * blanks it trims at the ends. The last tests cover the text check that rejects bad bytes, control
 * characters and oversized input, and the refusal of a quoted cell that never closes.
 */
#include "core/interchange/csv_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/common/errors.h"

namespace tavrel::core::interchange {
namespace {

using Records = std::vector<CsvRecord>;

struct ParseCase {
    // Also serves as the generated test's name, so it must be letters and digits only and unique
    // within its list.
    const char* name;
    std::string text;
    Records expected;
    // GoogleTest finds this by argument lookup and prints the name in place of the text, which may
    // hold control characters.
    friend void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }
};

class ParseRecordsTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseRecordsTest, GivesTheRecords) {
    // Compares the whole nested list, so one empty record or field too many fails just as a wrong
    // value does.
    EXPECT_EQ(CsvUtil::ParseRecords(GetParam().text), GetParam().expected);
}

// Some of these turn on a single character. In "a\r\r\nb" the first CR ends the line "a", and the
// CR LF after it ends an empty line, which gives three records. In `a,  "b,c" ,d` the blanks on
// both sides of the marks stay in the field, so it reads as "  b,c ". In `"a"b"c` the first pair
// of marks is undone, but the third mark comes after a closed part and is plain text.
INSTANTIATE_TEST_SUITE_P(
    Grammar, ParseRecordsTest,
    testing::Values(
        ParseCase{"Empty", "", {}}, ParseCase{"HeaderOnly", "a,b", {{"a", "b"}}},
        ParseCase{"FinalLineFeedAddsNoRecord", "a\n", {{"a"}}},
        ParseCase{"BlankLineIsOneEmptyField", "a,b\n\n", {{"a", "b"}, {""}}},
        ParseCase{"BlankLineInside", "a\n\nb", {{"a"}, {""}, {"b"}}},
        ParseCase{"SpacesAreAField", "a\n  \n", {{"a"}, {"  "}}},
        ParseCase{"EmptyFields", ",,", {{"", "", ""}}},
        ParseCase{"DoubledQuote", "\"x\"\"y\",z", {{"x\"y", "z"}}},
        ParseCase{"QuotedComma", "\"a,b\"", {{"a,b"}}},
        ParseCase{"QuotedLineFeed", "\"a\nb\",c\nd", {{"a\nb", "c"}, {"d"}}},
        ParseCase{"CrLfLikeLf", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
        ParseCase{"LoneCrEndsARecord", "a,x\rb,c", {{"a", "x"}, {"b", "c"}}},
        ParseCase{"OldMacLineEnds", "a,b\rc,d\r", {{"a", "b"}, {"c", "d"}}},
        ParseCase{"CrCrLfIsALineEndThenABlankLine", "a\r\r\nb", {{"a"}, {""}, {"b"}}},
        ParseCase{"CrInsideQuotesKept", "\"a\rb\"", {{"a\rb"}}},
        // A quotation mark opens a quoted part only as a field's first character, after any
        // spaces; anywhere else it is text, and never joins lines.
        ParseCase{"QuotesInsideUnquotedField", "ab\"c,d\"e", {{"ab\"c", "d\"e"}}},
        ParseCase{"InchMarksOnTwoLines", "a,24\",1\nb,27\",2\n", {{"a", "24\"", "1"}, {"b", "27\"", "2"}}},
        ParseCase{"AQuotedWordInsideAField", "c/o \"Haus, am See\",x", {{"c/o \"Haus", " am See\"", "x"}}},
        ParseCase{"SpacesBeforeTheOpeningMark", "a,  \"b,c\" ,d", {{"a", "  b,c ", "d"}}},
        ParseCase{"TextAfterClosingQuote", "\"a\"b,c", {{"ab", "c"}}},
        ParseCase{"AMarkAfterAClosedQuotedPartIsText", "\"a\"b\"c,d\n", {{"ab\"c", "d"}}},
        ParseCase{"UnclosedQuoteRunsToTheEnd", "\"abc,x\nnext,line\n", {{"abc,x\nnext,line\n"}}},
        ParseCase{"QuoteAsLastCharacter", "ab\"", {{"ab\""}}}),
    [](const auto& info) { return std::string(info.param.name); });

// How the text ends: only nothing at all after the last line end adds no record; a quoted empty field does.
INSTANTIATE_TEST_SUITE_P(
    EndOfText, ParseRecordsTest,
    testing::Values(ParseCase{"QuotedEmptyFieldAlone", "\"\"", {{""}}},
                    ParseCase{"QuotedEmptyFieldThenLf", "\"\"\n", {{""}}},
                    ParseCase{"QuotedEmptyFieldThenCrLf", "\"\"\r\n", {{""}}},
                    ParseCase{"QuotedEmptyLastFieldAfterCrLf", "a\r\n\"\"", {{"a"}, {""}}},
                    ParseCase{"QuotedEmptyLastFieldAfterLf", "a\n\"\"", {{"a"}, {""}}},
                    ParseCase{"QuotedEmptyLastFieldWithLf", "a\n\"\"\n", {{"a"}, {""}}},
                    ParseCase{"QuotedEmptyLastFieldWithCrLf", "a\r\n\"\"\r\n", {{"a"}, {""}}},
                    ParseCase{"EmptyFieldsQuotedLast", "a,b\n,\"\"", {{"a", "b"}, {"", ""}}},
                    ParseCase{"LastLineEndLf", "a\n", {{"a"}}},
                    ParseCase{"LastLineEndCrLf", "a\r\n", {{"a"}}},
                    ParseCase{"BlankLastLineLf", "a\n\n", {{"a"}, {""}}},
                    ParseCase{"BlankLastLineCrLf", "a\r\n\r\n", {{"a"}, {""}}},
                    ParseCase{"LoneCrAfterLastLineEnd", "a\n\r", {{"a"}, {""}}},
                    ParseCase{"QuoteOpenedAtTheEnd", "a\n\"", {{"a"}, {""}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The header's separator outside quotes holds for every line; a byte-order mark is no part of the text.
INSTANTIATE_TEST_SUITE_P(
    Separator, ParseRecordsTest,
    testing::Values(
        ParseCase{"Semicolons", "a;b\nc;d", {{"a", "b"}, {"c", "d"}}},
        ParseCase{"Tabs", "a\tb\nc\td", {{"a", "b"}, {"c", "d"}}},
        ParseCase{
            "CommasInASemicolonFilesDataAreText", "a;b\nSmith, Ann;1,5", {{"a", "b"}, {"Smith, Ann", "1,5"}}},
        ParseCase{"SemicolonsInACommaFilesDataAreText", "a,b\nc;d,e", {{"a", "b"}, {"c;d", "e"}}},
        ParseCase{"ACommaInTheHeaderWins", "a;b,c\nd;e,f", {{"a;b", "c"}, {"d;e", "f"}}},
        ParseCase{"TheMoreFrequentOfSemicolonAndTab",
                  "a;b;c\td\ne;f;g\th",
                  {{"a", "b", "c\td"}, {"e", "f", "g\th"}}},
        ParseCase{
            "AQuotedSemicolonInTheHeaderDoesNotDecide", "a\t\"b;c\"\nd\te;f", {{"a", "b;c"}, {"d", "e;f"}}},
        ParseCase{"AQuotedCommaInTheHeaderDoesNotDecide", "\"a,b\";c\nd;e", {{"a,b", "c"}, {"d", "e"}}},
        ParseCase{"AHeaderLineEndInsideQuotes", "\"a\nb\";c\nd;e", {{"a\nb", "c"}, {"d", "e"}}},
        ParseCase{"OneColumnKeepsEachLineWhole", "a\nSmith, Ann\n\"b,c\"", {{"a"}, {"Smith, Ann"}, {"b,c"}}},
        ParseCase{"AQuotedSemicolonAloneIsOneColumn", "\"a;b\"\nc;d", {{"a;b"}, {"c;d"}}},
        // A heading quoted with other separators inside it: a split there leaves its marks in mid-heading.
        ParseCase{"AQuotedHeadingHoldingSemicolonsDecidesForTheComma",
                  "Nr,\"Gebiet; Teil; Rest\"\n1,\"Nord; A; B\"\n",
                  {{"Nr", "Gebiet; Teil; Rest"}, {"1", "Nord; A; B"}}},
        ParseCase{"AQuotedHeadingHoldingCommasDecidesForTheTab",
                  "Nr\t\"a, b, c\"\n1\t\"x, y, z\"\n",
                  {{"Nr", "a, b, c"}, {"1", "x, y, z"}}},
        // A bare heading holding other separators: the lines after it tell, by their quoted cells, by being
        // as wide as the header, and by a comma with a space after it, which text writes.
        ParseCase{"QuotedCellsOfTheLinesDecideForTheTab",
                  "Gebiet; Teil; Rest\tNotiz\n\"x\ty\"\t\"c/o \"\"Haus\"\"\"\n",
                  {{"Gebiet; Teil; Rest", "Notiz"}, {"x\ty", "c/o \"Haus\""}}},
        ParseCase{"LinesAsWideAsTheHeaderDecideForTheTab",
                  "Telefon\tName\tGebiet; Teil; Rest\nO'Brien\tO'Brien\t\n",
                  {{"Telefon", "Name", "Gebiet; Teil; Rest"}, {"O'Brien", "O'Brien", ""}}},
        ParseCase{"ACommaWithASpaceAfterItIsText",
                  "a, b;Name\n  sp  ;1,5\n",
                  {{"a, b", "Name"}, {"  sp  ", "1,5"}}},
        ParseCase{"AQuotedHeadingHoldingTabsDecidesForTheSemicolon",
                  "Nr;\"a\tb\tc\";d\n1;\"x\ty\";z\n",
                  {{"Nr", "a\tb\tc", "d"}, {"1", "x\ty", "z"}}},
        ParseCase{"ByteOrderMarkDropped",
                  "\xEF\xBB\xBF"
                  "a;b\r\nc;d\r\n",
                  {{"a", "b"}, {"c", "d"}}},
        ParseCase{"ByteOrderMarkOfACommaFileDropped",
                  "\xEF\xBB\xBF"
                  "a,b",
                  {{"a", "b"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParseNumberedRecordsTest, RecordsKnowTheLineTheyStartOn) {
    auto records = CsvUtil::ParseNumberedRecords("h\r\n\"a\nb\",c\n\nd");
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].Line, 1u);
    EXPECT_EQ(records[1].Line, 2u);
    EXPECT_EQ(records[2].Line, 4u);
    EXPECT_EQ(records[3].Line, 5u);
    EXPECT_EQ(records[3].Fields, CsvRecord{"d"});
}

// Walks the range to its end and keeps a copy of each row, so an error raised either by the call
// or during the walk reaches the test.
std::vector<CsvRow> Rows(const std::string& text) {
    std::vector<CsvRow> rows;
    for (const CsvRow& row : CsvUtil::ReadCsv(text)) rows.push_back(row);
    return rows;
}

// The heading " Name " is found as "Name", while the row keeps the value " x " with its blanks.
// Trimming a value is left to Get, which turns " 555 " into "555".
TEST(ReadCsvTest, KeysAreTrimmedValuesAreNot) {
    auto rows = Rows(" Name ,Phone\n x , 555 \n");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at("Name"), " x ");
    EXPECT_EQ(CsvUtil::Get(rows[0], {"Phone"}), "555");
}

TEST(ReadCsvTest, ColumnNamesIgnoreLetterCase) {
    auto rows = Rows("PHONE,Straße\n1,2\n");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(CsvUtil::Get(rows[0], {"phone"}), "1");
    EXPECT_EQ(CsvUtil::Get(rows[0], {"STRASSE"}), "");  // simple folding: no expansion of ß
    EXPECT_EQ(CsvUtil::Get(rows[0], {"STRAßE"}), "2");
}

// The empty line is skipped. The line of three spaces is a row whose A holds only blanks, which
// Get reports as empty, and the lone comma is a row of two empty fields. With "1,2" that makes
// three rows.
TEST(ReadCsvTest, BlankLinesGiveNoRowButSpacesAndCommasDo) {
    auto rows = Rows("A,B\n1,2\n\n   \n,\n");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(CsvUtil::Get(rows[1], {"A"}), "");
    EXPECT_EQ(CsvUtil::Get(rows[2], {"A", "B"}), "");
}

// "A" and "a" fold to the same key, so the row has one entry and the second column's value
// replaces the first.
TEST(ReadCsvTest, TheLaterOfTwoEqualColumnsWins) {
    auto rows = Rows("A,a\n1,2\n");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].size(), 1u);
    EXPECT_EQ(CsvUtil::Get(rows[0], {"A"}), "2");
}

// A column that a short record does not reach is missing from the row, not present with an empty
// value, so at() would throw for it. The fourth value has no heading and is dropped.
TEST(ReadCsvTest, ShortRecordsLackColumnsAndLongOnesAreCut) {
    auto rows = Rows("A,B,C\n1\n1,2,3,4\n");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].size(), 1u);
    EXPECT_FALSE(rows[0].contains("B"));
    EXPECT_EQ(rows[1].size(), 3u);
}

// The parser reports the quoted empty line as a third record, but row reading treats a record of
// one empty field as blank and skips it. In the second text the quoted empty field follows "Bob",
// so that record has two fields and is kept.
TEST(ReadCsvTest, AQuotedEmptyLastLineReadsLikeABlankLine) {
    EXPECT_EQ(CsvUtil::ParseRecords("Name\r\nAnna\r\n\"\"").size(), 3u);
    EXPECT_EQ(Rows("Name\r\nAnna\r\n\"\"").size(), 1u);
    auto rows = Rows("Name,Phone\r\nAnna,1\r\nBob,\"\"");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(CsvUtil::Get(rows[1], {"Name"}), "Bob");
}

TEST(ReadCsvTest, EmptyTextAndHeaderOnlyGiveNoRows) {
    EXPECT_TRUE(Rows("").empty());
    EXPECT_TRUE(Rows("Name,Phone\n").empty());
}

// Blank lines are skipped only below the header. Here the empty first line becomes a header with
// one empty name, so "Name" and "Anna" are both data rows and no column answers to "Name".
TEST(ReadCsvTest, ABlankFirstLineIsTheHeader) {
    auto rows = Rows("\nName\nAnna\n");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(CsvUtil::Get(rows[1], {"Name"}), "");
}

TEST(ReadCsvTest, IteratorTellsTheLineOfEachRow) {
    CsvRows rows = CsvUtil::ReadCsv("Name\n\"multi\nline\"\n\nBob\n");
    std::vector<std::size_t> lines;
    for (auto it = rows.begin(); it != rows.end(); ++it) lines.push_back(it.Line());
    EXPECT_EQ(lines, (std::vector<std::size_t>{2, 5}));
}

// Columns looked up once by position give what the rows keyed by name give, row by row and line by line:
// repeated names in any letter case, short and long records, blank values, blank lines and a blank header.
TEST(CsvColumnTest, ReadsEveryRowAsTheRowKeyedByNameDoes) {
    // The lists cover a single name, names in another letter case, a fallback to a second name, a
    // name beyond ASCII and names that no header holds.
    const std::vector<std::vector<std::string_view>> aliasLists{{"A"},      {"b", "A"},  {"C", "B"},
                                                                {"straße"}, {"missing"}, {"missing", "a"}};
    // The braces hold plain literals, so each pass makes its own string from one. The last text
    // has a header and no rows.
    for (const std::string text :
         {"A,B,a\n1,2,3\n1,2\n 4 ,, \n,,\n\n5,6,7,8\n", "B , C ,b\n\"x\ny\", ,z\nq\n\n   \n",
          "STRASSE,STRAßE\n1,2\n", "\nA\n1\n", "A\n"}) {
        SCOPED_TRACE(text);
        std::vector<std::pair<std::size_t, CsvRecord>> records;
        std::vector<std::string> header;
        // The header arrives through its own callback and the data records through the other. Each
        // record is copied with its line number, to be set against the keyed rows afterwards.
        CsvUtil::ForEachRow(
            text, [&](std::vector<std::string>&& names) { header = std::move(names); },
            [&](std::size_t line, const CsvRecord& fields) { records.emplace_back(line, fields); });
        std::vector<std::pair<std::size_t, CsvRow>> rows;
        // Held in a variable because the iterators walk this object.
        CsvRows keyed = CsvUtil::ReadCsv(text);
        for (auto it = keyed.begin(); it != keyed.end(); ++it) rows.emplace_back(it.Line(), *it);
        // Also holds for the text without data rows, so the column names must be available from
        // begin() even when it equals end().
        EXPECT_EQ(header, keyed.begin().Columns());
        // Must stop the test on a mismatch, because the loop below uses one index for both lists.
        ASSERT_EQ(records.size(), rows.size());
        for (const auto& aliases : aliasLists) {
            // Resolved once against the header and then used for every record, including those too
            // short to reach the column.
            const CsvColumn column(header, aliases);
            for (std::size_t i = 0; i < rows.size(); ++i) {
                EXPECT_EQ(records[i].first, rows[i].first);
                EXPECT_EQ(column.Get(records[i].second), CsvUtil::Get(rows[i].second, aliases))
                    << "row " << i << ", first alias " << aliases[0];
            }
        }
    }
}

// A blank value counts as no value: A holds two spaces, so Get moves on to B and returns its text
// trimmed. Has follows the same rule and is false for A although the key exists.
TEST(GetTest, TakesTheFirstAliasWithAValue) {
    CsvRow row{{"A", "  "}, {"B", " x "}};
    EXPECT_EQ(CsvUtil::Get(row, {"A", "B"}), "x");
    EXPECT_EQ(CsvUtil::Get(row, {"C", "D"}), "");
    EXPECT_TRUE(CsvUtil::Has(row, {"B"}));
    EXPECT_FALSE(CsvUtil::Has(row, {"A"}));
}

// A no-break space counts as blank too. Text that is not blank comes back with its outer spaces,
// unlike from Get.
TEST(NullIfTest, BlankBecomesAbsentOtherTextStays) {
    EXPECT_EQ(CsvUtil::NullIf(std::nullopt), std::nullopt);
    EXPECT_EQ(CsvUtil::NullIf(""), std::nullopt);
    EXPECT_EQ(CsvUtil::NullIf(" \t\u00A0"), std::nullopt);
    EXPECT_EQ(CsvUtil::NullIf(" a "), Text(" a "));
}

struct FieldCase {
    Text value;
    std::string written;
    // Prints the value quoted and escaped, so a tab or line end shows in the test output, and an
    // absent value differs from an empty one.
    friend void PrintTo(const FieldCase& c, std::ostream* os) { *os << testing::PrintToString(c.value); }
};

class FieldTest : public testing::TestWithParam<FieldCase> {};

// The guard goes in before the quotes. "=a,b" first becomes "'=a,b" and is then quoted for its
// comma, so the apostrophe is part of the cell's content and survives parsing.
TEST_P(FieldTest, GuardsThenQuotes) { EXPECT_EQ(CsvUtil::Field(GetParam().value), GetParam().written); }

// Blanks at the ends go first, so "\t=1" is judged as "=1" and guarded. A value that already reads
// as guarded gets one more apostrophe: "'=x" is written "''=x", and removing one on reading gives
// "'=x" back. "'abc" has no trigger after the apostrophe and stays as it is. A semicolon, tab or
// line end inside a value starts a new place to guard, so "a\n-1;+2" gets two apostrophes.
INSTANTIATE_TEST_SUITE_P(
    Writer, FieldTest,
    testing::Values(FieldCase{std::nullopt, ""}, FieldCase{"", ""}, FieldCase{"plain", "plain"},
                    FieldCase{"=SUM(A1)", "'=SUM(A1)"}, FieldCase{"-5", "'-5"},
                    FieldCase{"+49 30 1234", "'+49 30 1234"}, FieldCase{"@home", "'@home"},
                    FieldCase{"\tx", "x"}, FieldCase{" -5", "'-5"}, FieldCase{"a,b", "\"a,b\""},
                    FieldCase{"say \"hi\"", "\"say \"\"hi\"\"\""}, FieldCase{"two\nlines", "\"two\nlines\""},
                    FieldCase{"\rx", "x"}, FieldCase{"=a,b", "\"'=a,b\""},
                    // Written trimmed, as a reader reads it.
                    FieldCase{"\t=1", "'=1"}, FieldCase{"a\n\t", "a"}, FieldCase{" '=1", "''=1"},
                    FieldCase{"a;=1\u00A0", "\"a;'=1\""}, FieldCase{"'\t=1 ", "\"''\t'=1\""},
                    // A value that itself looks guarded gets a guard of its own.
                    FieldCase{"'=x", "''=x"}, FieldCase{"''+1", "'''+1"}, FieldCase{"'\tx", "\"''\tx\""},
                    FieldCase{"'@a,b", "\"''@a,b\""}, FieldCase{"'abc", "'abc"}, FieldCase{"''", "''"},
                    FieldCase{"' =x", "' =x"},
                    // A cell may start after a semicolon, a tab or a line end too.
                    FieldCase{"Smith;=X", "\"Smith;'=X\""}, FieldCase{"a\t@b", "\"a\t'@b\""},
                    FieldCase{"a\n-1;+2", "\"a\n'-1;'+2\""}, FieldCase{"a;'=b", "\"a;''=b\""},
                    FieldCase{"a;'b", "\"a;'b\""}, FieldCase{"a; =b", "\"a; =b\""}));

class FieldRoundTripTest : public testing::TestWithParam<std::string> {};

// What the writer puts out, the reader gives back: quoting undone by the parser, the guard by Unguard.
TEST_P(FieldRoundTripTest, ReadsBackTheWrittenValue) {
    const std::string& value = GetParam();
    // The second field shows that the first one's quoting ends where it should. A mark left open
    // would swallow "next", and an unquoted comma or line end would change the counts checked
    // below.
    std::string line = CsvUtil::Field(value) + "," + CsvUtil::Field("next") + "\n";
    auto records = CsvUtil::ParseRecords(line);
    ASSERT_EQ(records.size(), 1u);
    ASSERT_EQ(records[0].size(), 2u);
    EXPECT_EQ(CsvUtil::Unguard(records[0][0]), value);
    EXPECT_EQ(records[0][1], "next");
}

// No value here starts or ends with a blank, because Field writes values trimmed and such a value
// could not come back unchanged.
INSTANTIATE_TEST_SUITE_P(Values, FieldRoundTripTest,
                         testing::Values("=SUM(A1)", "+49 30 1234", "-", "-5", "@home", "a,b", "say \"hi\"",
                                         "=a,\"b\"", "line1\nline2", "'quoted'", "it's", "'", "'=x", "''=x",
                                         "'+49", "'-", "'@a,b", "'\tx", "'\r\nx", "'''", "''abc", "a;=b",
                                         "a;'=b", "a\t\t-1", "a\r\n=b", "a;''"));

// The cells of a written text as a spreadsheet splits it at the given list separator: a quotation mark at
// the start of a cell quotes it to the next lone one, and LF, CR LF or CR ends a line outside quotes.
std::vector<std::string> SpreadsheetCells(std::string_view text, char separator) {
    // Starts with one cell, so back() is valid from the first character and empty text gives one
    // empty cell. Line ends and separators both just open a new cell, since the caller looks at
    // cells and not at rows.
    std::vector<std::string> cells(1);
    // At most one of these is true at a time. A mark opens quoting only while atStart holds, and
    // any character taken into the cell ends that.
    bool quoted = false, atStart = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c != '"') {
                cells.back() += c;
            } else if (i + 1 < text.size() && text[i + 1] == '"') {
                cells.back() += '"';
                // Skips the second mark of the pair, which would otherwise be read as the closing
                // one.
                ++i;
            } else {
                // atStart stays false, so text after the closing mark joins the same cell and a
                // further mark there is plain text.
                quoted = false;
            }
        } else if (c == '"' && atStart) {
            quoted = true;
            atStart = false;
        } else if (c == separator || c == '\n' || c == '\r') {
            // Steps over the LF so that CR LF opens one new cell and not two.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            cells.emplace_back();
            atStart = true;
        } else {
            cells.back() += c;
            atStart = false;
        }
    }
    return cells;
}

// Whatever list separator a spreadsheet splits a written file at, no cell it sees starts a formula, and the
// file still reads back as the values written.
TEST(FieldTest, NoCellStartsAFormulaWhereverASpreadsheetSplits) {
    // No value has blanks at its ends, so each can be compared unchanged after the trip. Several
    // hold a second separator in front of a trigger, which is where a split at the wrong character
    // would start a cell.
    const std::vector<std::string> values = {"Smith;=HYPERLINK(\"http://x\")",
                                             "Smith\t=1+1",
                                             "Smith,+1",
                                             "a;-2",
                                             "a\t@SUM(A1)",
                                             "a;\tb",
                                             "a,\rb",
                                             "=1",
                                             "x;y,z\t\"q\"",
                                             "a\n=b",
                                             "a;'=b",
                                             "plain",
                                             "",
                                             "'",
                                             "a;",
                                             ";=",
                                             ";\t="};
    // Each value is written twice, once at the start of a line and once after a comma. With "a;-2"
    // the line is `"a;'-2","a;'-2"`. Split at semicolons, the first copy is a quoted cell, but the
    // second copy's mark falls in mid-cell and is plain text, so its semicolon does split. The
    // next cell is then `'-2"`, which starts with the apostrophe and not with the minus.
    std::string text;
    for (const std::string& value : values)
        text += CsvUtil::Field(value) + "," + CsvUtil::Field(value) + "\n";
    for (char separator : {',', ';', '\t'})
        for (const std::string& cell : SpreadsheetCells(text, separator))
            EXPECT_FALSE(CsvUtil::StartsWithTrigger(cell))
                << "split at " << testing::PrintToString(separator) << ": " << testing::PrintToString(cell);
    // The first value stands in the header line, and its semicolon is inside quotes. The comma
    // between the two copies therefore decides the separator for the whole text.
    auto records = CsvUtil::ParseRecords(text);
    ASSERT_EQ(records.size(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        ASSERT_EQ(records[i].size(), 2u) << i;
        EXPECT_EQ(CsvUtil::Unguard(records[i][0]), values[i]);
        EXPECT_EQ(CsvUtil::Unguard(records[i][1]), values[i]);
    }
}

// Takes off one apostrophe, and only where the run of apostrophes ends at a trigger: "'''+1"
// becomes "''+1", while "''abc" is left alone. This is what lets a value that had an apostrophe of
// its own keep it.
TEST(UnguardTest, DropsThePrefixOnlyBeforeATrigger) {
    EXPECT_EQ(CsvUtil::Unguard("'+49"), "+49");
    EXPECT_EQ(CsvUtil::Unguard("'=1"), "=1");
    EXPECT_EQ(CsvUtil::Unguard("'abc"), "'abc");
    EXPECT_EQ(CsvUtil::Unguard("'"), "'");
    EXPECT_EQ(CsvUtil::Unguard("+49"), "+49");
    // The tab that follows the apostrophe goes as well, so only "abc" is left.
    EXPECT_EQ(CsvUtil::Unguard("'\tabc"), "abc");
    EXPECT_EQ(CsvUtil::Unguard("''=x"), "'=x");
    EXPECT_EQ(CsvUtil::Unguard("'''+1"), "''+1");
    EXPECT_EQ(CsvUtil::Unguard("''abc"), "''abc");
    EXPECT_EQ(CsvUtil::Unguard("''"), "''");
    // A guard is also removed after a semicolon or a tab, the places inside a value where Field
    // puts one.
    EXPECT_EQ(CsvUtil::Unguard("a;'=b\t'@c"), "a;=b\t@c");
    EXPECT_EQ(CsvUtil::Unguard("a;''=b"), "a;'=b");
    // A comma inside a value is not such a place, so the apostrophe after it stays.
    EXPECT_EQ(CsvUtil::Unguard("a;'b,'=c"), "a;'b,'=c");
    EXPECT_EQ(CsvUtil::Unguard("'=a\n'-b"), "=a\n-b");
}

struct BadTextCase {
    const char* name;
    std::string bytes;
    std::string message;  // the start of the error message
    friend void PrintTo(const BadTextCase& c, std::ostream* os) { *os << c.name; }
};

class CheckTextTest : public testing::TestWithParam<BadTextCase> {};

TEST_P(CheckTextTest, NamesTheLine) {
    try {
        // The limit of 1000 bytes matters only to the case with 1001; the other inputs are far
        // shorter.
        CsvUtil::CheckText(GetParam().bytes, 1000);
        FAIL() << "no error";
    } catch (const FormatError& e) {
        // Cuts the message to the length of the expected start, so a case may give as much of the
        // wording as it cares about. The full message is printed on failure.
        EXPECT_EQ(std::string(e.what()).substr(0, GetParam().message.size()), GetParam().message) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    BadInput, CheckTextTest,
    testing::Values(BadTextCase{"StrayByte", "Name\nAnna\n\xff\n", "Line 3: the file is not UTF-8"},
                    BadTextCase{
                        "Latin1", "Name\nM\xfcller\n",
                        "Line 2: the file is not UTF-8 text. Save it as CSV in UTF-8 (spreadsheets offer "
                        "\u201CCSV UTF-8\u201D) and import it again."},
                    BadTextCase{"Overlong", "\xC0\xAF", "Line 1: the file is not UTF-8"},
                    BadTextCase{"Truncated", "ab\xE2\x82", "Line 1: the file is not UTF-8"},
                    BadTextCase{"Surrogate", "\xED\xA0\x80", "Line 1: the file is not UTF-8"},
                    BadTextCase{"Utf16", "\xFF\xFEN\0a\0", "Line 1: the file is not UTF-8"},
                    BadTextCase{"VerticalTab",
                                "Name\nA\x0b"
                                "B\n",
                                "Line 2: the file holds a control character (U+000B), which no cell"},
                    BadTextCase{"EscapeInAQuotedCell", "Name\n\"a\nb\x1b\"\n",
                                "Line 3: the file holds a control character (U+001B)"},
                    BadTextCase{"Nul", std::string("Name\nA\0B", 8), "Line 2: the file is not UTF-8"},
                    BadTextCase{"TooLarge", std::string(1001, 'a'), "The file is too large"}),
    [](const auto& info) { return std::string(info.param.name); });

// A quotation mark that opens a cell and is never closed would run the rest of the file into that cell: a
// reader refuses it, naming the line. One inside a cell is text, and closes nothing.
TEST(ReadCsvTest, RefusesAQuotedCellThatIsNeverClosed) {
    // In the second text the two marks after "a" are a doubled mark, which stands for one mark
    // inside the cell and closes nothing. In the third, two spaces come before the mark and it
    // still opens a quoted part. The line named is the one where the mark stands, not the end of
    // the text.
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"Name\nAnna\n\"Bob,1\nCarl\n", "Line 3: a quotation mark opened on this line is never closed."},
        {"\"a\"\"b\nc\n", "Line 1: a quotation mark opened on this line is never closed."},
        {"Name;Notiz\nBerg;  \"sagt, hi\nLund;x\n",
         "Line 2: a quotation mark opened on this line is never closed."},
    };
    for (const auto& [text, told] : refused) {
        SCOPED_TRACE(text);
        try {
            Rows(text);
            // Records the failure without leaving the test, so the remaining texts are still
            // tried.
            ADD_FAILURE() << "read without an error";
        } catch (const FormatError& e) {
            EXPECT_EQ(std::string_view(e.what()), told);
        }
    }
    // Both marks here come after other characters in their cell, so they are text and the line
    // ends as usual. The header's semicolon is the separator, which also makes the comma in "he
    // said, " part of the value.
    const auto rows = Rows("Name;Notiz\n5'10\" tall;he said, \"hi\nLund;x\n");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].at("Name"), "5'10\" tall");
    EXPECT_EQ(rows[0].at("Notiz"), "he said, \"hi");
    EXPECT_EQ(rows[1].at("Name"), "Lund");
}

TEST(CheckTextTest, AcceptsGoodTextAndDropsTheByteOrderMark) {
    // Apart from the byte-order mark the text comes back as it was, with quotes and doubled marks
    // still in place, since parsing is a separate step.
    EXPECT_EQ(CsvUtil::CheckText("\xEF\xBB\xBFName\n\"a\nb\",\"x\"\"y\"\nMüller\n", 1000),
              "Name\n\"a\nb\",\"x\"\"y\"\nMüller\n");
    EXPECT_EQ(CsvUtil::CheckText("", 0), "");
    // The limit is inclusive: exactly 1000 bytes pass, and so does empty text at a limit of 0.
    EXPECT_EQ(CsvUtil::CheckText(std::string(1000, 'a'), 1000).size(), 1000u);
}

}  // namespace
}  // namespace tavrel::core::interchange
