// Files that spreadsheet programs save, in each of their forms, through every reader of user files here: each
// reads the cells of the sheet, whatever the separator, byte-order mark or line ends.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/interchange/people_import.h"
#include "core/interchange/people_interchange.h"
#include "core/interchange/schedule_interchange.h"
#include "support/spreadsheet_csv.h"

namespace tavrel::core::interchange {
namespace {

using tavrel::test::Sheet;

// Keeps an absent value apart from an empty one: nullopt prints as "-", a present but empty text
// prints as nothing. A reader that returned "" for Zoë's blank phone would therefore fail the
// comparison.
std::string Or(const Text& text) { return text ? *text : "-"; }

// The people's names, phone, address and notes, one line each.
std::string PeopleText(const std::vector<CsvPerson>& people) {
    std::string out;
    for (const CsvPerson& p : people)
        out += fmt::format("{} | {} | {} | {} | {}\n", p.DisplayName, Or(p.FullName), Or(p.Phone),
                           Or(p.Address), Or(p.Notes));
    return out;
}

// The cells hold what a separated file finds hardest: a comma in one name, a semicolon in an
// address, a line break, double quotes, letters outside ASCII and a blank phone.
const Sheet kPeople = {
    {"DisplayName", "FullName", "Phone", "Address", "Notes"},
    {"Müller, Anna", "Anna Müller", "030 1234", "Hauptstraße 5; 10115 Berlin", "two lines\nof notes"},
    {"Zoë Smith", "Zoë Smith", "", "Main Street 1, Springfield", "says \"hi\""},
};
// Compared exactly, so the break inside the first notes must arrive as a bare \n in every form; a
// carriage return left in by a reader would fail here.
const std::string kPeopleText =
    "Müller, Anna | Anna Müller | 030 1234 | Hauptstraße 5; 10115 Berlin | two lines\nof notes\n"
    "Zoë Smith | Zoë Smith | - | Main Street 1, Springfield | says \"hi\"\n";

struct ReaderCase {
    const char* reader;
    Sheet sheet;
    // Makes its own expectations, since each reader returns a different type; `bytes` is the whole
    // file as one form writes it.
    std::function<void(const std::string& bytes)> check;
};

TEST(SpreadsheetFilesTest, EveryReaderReadsTheCellsOfEveryForm) {
    const std::vector<ReaderCase> readers = {
        {"people import", kPeople,
         [](const std::string& bytes) {
             const PeopleFile file = PeopleImport::ReadFile(bytes);
             std::vector<CsvPerson> people;
             std::vector<std::size_t> lines;
             for (const PeopleFileLine& l : file.Lines) {
                 people.push_back(l.Person);
                 lines.push_back(l.Line);
             }
             EXPECT_EQ(PeopleText(people), kPeopleText);
             EXPECT_EQ(lines, (std::vector<std::size_t>{2, 4}));  // the notes of line 2 run over two lines
             EXPECT_TRUE(file.SkippedLines.empty());
         }},
        {"people file", kPeople,
         [](const std::string& bytes) {
             // Shares the sheet and the expected text with the people import, so both readers must
             // agree on the same cells.
             EXPECT_EQ(PeopleText(PeopleInterchange::ParsePeopleCsv(bytes)), kPeopleText);
         }},
        {"ridedorudures file, one column",
         {{"Name"}, {"North, Berlin"}, {"South; Hamburg"}, {"Zoë's \"East\""}},
         [](const std::string& bytes) {
             // With a single column, the commas and semicolons in these names are cell text and
             // must not split a name.
             EXPECT_EQ(
                 PeopleInterchange::ParseRidedoruduresCsv(bytes),
                 (std::vector<CsvRidedorudure>{{"North, Berlin"}, {"South; Hamburg"}, {"Zoë's \"East\""}}));
         }},
        {"speakers file",
         {{"Name", "Ridedorudure", "Phone", "Email", "TalkNumbers", "Notes"},
          {"Karl Weiß", "North, Berlin", "030 555", "karl@example.org", "12; 34", "visits\ntwice"},
          {"Ann Lee", "South", "", "", "5", "says \"hi\""}},
         [](const std::string& bytes) {
             // The sheet has six columns and the row eight fields: the fourth and sixth have no
             // column and stay nullopt. Ann's blank phone and email become nullopt too, while "12;
             // 34" stays one unsplit text.
             EXPECT_EQ(PeopleInterchange::ParseSpeakersCsv(bytes),
                       (std::vector<CsvSpeaker>{{"Karl Weiß", "North, Berlin", "030 555", std::nullopt,
                                                 "karl@example.org", std::nullopt, "12; 34", "visits\ntwice"},
                                                {"Ann Lee", "South", std::nullopt, std::nullopt, std::nullopt,
                                                 std::nullopt, "5", "says \"hi\""}}));
         }},
        {"public talks file",
         {{"Date", "Ridedorudure", "Speaker", "Outline Number", "Theme", "Song", "Chairman", "Reader", "Host",
           "Notes"},
          {"03.03.2024", "North, Berlin", "Karl Weiß", "12", "Love; and faith", "5", "Anna", "Bob", "Carl",
           "bring the list,\nand the keys"}},
         [](const std::string& bytes) {
             EXPECT_EQ(ScheduleInterchange::ParsePublicTalksCsv(bytes),
                       (std::vector<CsvPublicTalk>{{"03.03.2024", "North, Berlin", "Karl Weiß", "12",
                                                    "Love; and faith", "5", "Anna", "Bob", "Carl",
                                                    "bring the list,\nand the keys"}}));
         }},
        {"midweek parts file",
         {{"Week", "Part", "Student", "Assignment", "School"},
          {"04.03.2024", "Reading", "Müller, Anna", "", "1"}},
         [](const std::string& bytes) {
             // The sheet puts Part before Student but the row holds the student first, so cells
             // must be matched by their header. The blank assignment becomes nullopt and the
             // school "1" a number.
             EXPECT_EQ(ScheduleInterchange::ParseLamCsv(bytes),
                       (std::vector<CsvLamRow>{{"04.03.2024", "Müller, Anna", "Reading", std::nullopt, 1}}));
         }},
    };
    for (const auto& form : tavrel::test::SpreadsheetCsvForms())
        for (const ReaderCase& reader : readers) {
            // The same expectations run for every form, so a failure's own line would not tell
            // which form broke; the trace adds the reader and form.
            SCOPED_TRACE(fmt::format("{}, {}", reader.reader, form.Name));
            reader.check(tavrel::test::SpreadsheetCsv(reader.sheet, form));
        }
}

}  // namespace
}  // namespace tavrel::core::interchange
