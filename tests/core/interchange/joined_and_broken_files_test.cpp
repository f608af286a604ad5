// People files that were joined, saved again or written without quoting, through the import into a real
// encrypted database: each is stored as its writer meant with the summary naming what was not read, or
// refused naming its line with nothing stored.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/common/clock.h"
#include "core/common/errors.h"
#include "core/interchange/people_import.h"
#include "support/repository_fixture.h"

namespace tavrel::core::interchange {
namespace {

const FixedClock kClock(Instant(Date(2024, 5, 6), TimeOfDay(10, 30)));

// The people a fresh open of the repository holds: display | last | first | phone | address | group, by
// display name.
std::string StoredPeople(tavrel::test::TempRepository& t) {
    auto c = t.repo.Open();
    auto reader = c->Query(
        "SELECT DisplayName, coalesce(LastName, '-'), coalesce(FirstName, '-'), coalesce(PhoneNumber, '-'), "
        "coalesce(Address, '-'), "
        "coalesce((SELECT Name FROM ServiceGroup g WHERE g.Id = p.ServiceGroupId), '-') FROM Person p "
        "ORDER BY DisplayName");
    std::string out;
    while (reader.Next())
        out +=
            fmt::format("{} | {} | {} | {} | {} | {}\n", reader.GetString(0), reader.GetString(1),
                        reader.GetString(2), reader.GetString(3), reader.GetString(4), reader.GetString(5));
    return out;
}

std::int64_t StoredRecords(tavrel::test::TempRepository& t) {
    return t.repo.Open()
        ->Scalar("SELECT (SELECT count(*) FROM Person) + (SELECT count(*) FROM ServiceGroup)")
        .AsInteger();
}

struct FileCase {
    const char* what;
    std::string bytes;
    std::string stored;   // as StoredPeople; empty: refused
    std::string message;  // a part of the summary, or of the refusal
    std::string absent;   // a part that the summary must not hold
};

// Each case imported into an empty repository: stored as meant with its summary, or refused with nothing
// stored; a stored file imported again changes nothing.
void Check(const std::vector<FileCase>& cases) {
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.what);
        tavrel::test::TempRepository t;
        try {
            const auto result = PeopleImport::Apply(t.repo, c.bytes, kClock);
            ASSERT_FALSE(c.stored.empty()) << "stored: " << StoredPeople(t);
            EXPECT_EQ(StoredPeople(t), c.stored);
            const std::string summary = result.ToString();
            EXPECT_NE(summary.find(c.message), std::string::npos) << summary;
            if (!c.absent.empty()) {
                EXPECT_EQ(summary.find(c.absent), std::string::npos) << summary;
            }
            const auto again = PeopleImport::Apply(t.repo, c.bytes, kClock);
            EXPECT_EQ(again.Created, 0);
            EXPECT_EQ(StoredPeople(t), c.stored);
        } catch (const FormatError& e) {
            EXPECT_TRUE(c.stored.empty()) << "refused: " << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_EQ(StoredRecords(t), 0);
        }
    }
}

const std::string kBom = "\xEF\xBB\xBF";

TEST(JoinedAndBrokenFilesTest, ByteOrderMarksAndRepeatedHeaders) {
    Check({
        {"two marks at the start", kBom + kBom + "Nachname,Vorname\nMüller,Jürgen\nBerg,Anna\n",
         "Berg Anna | Berg | Anna | - | - | -\nMüller Jürgen | Müller | Jürgen | - | - | -\n", "2 new",
         "not read"},
        {"three marks at the start of a tab file", kBom + kBom + kBom + "Name\tAdresse\nAnna\tWeg 1\n",
         "Anna | - | - | - | Weg 1 | -\n", "1 new"},
        {"a mark inside a cell", "Name,Telefon\nAnna,1\nBea" + kBom + ",2\n", "",
         "Line 3: the file holds a byte-order mark"},
        {"a mark at the start of a name", "Name,Telefon\n" + kBom + "Anna,1\n", "",
         "Line 2: the file holds a byte-order mark"},
        {"two exports with marks joined by cat",
         kBom + "Name,Telefon\nAnna,1\n" + kBom + "Name,Telefon\nBea,2\n", "",
         "Line 3: the file holds a byte-order mark"},
        {"two exports without marks joined by cat", "Name,Telefon\nAnna,1\nName,Telefon\nBea,2\n",
         "Anna | - | - | 1 | - | -\nBea | - | - | 2 | - | -\n",
         "Line 3 repeats the header, as where two files are joined, and was not read as a person."},
        {"the repeated header in other case and quoted, on two joins",
         "Name;Gruppe\r\nAnna;Nord\r\n\"NAME\";\"gruppe\"\r\nBea;Süd\r\nname;Gruppe\r\nCarl;Nord\r\n",
         "Anna | - | - | - | - | Nord\nBea | - | - | - | - | Süd\nCarl | - | - | - | - | Nord\n",
         "Lines 3 and 5 repeat the header"},
        {"a person who shares a heading's name is one", "Name,Gruppe\nName,Nord\n",
         "Name | - | - | - | - | Nord\n", "1 new", "repeat"},
    });
}

// The files of the reports: a tab file written without quotes, Python's writer with QUOTE_NONE and a
// backslash escape (csv.writer(f, quoting=csv.QUOTE_NONE, escapechar="\\")), and Gnumeric's tab file with
// quoting off. Python's reader, with the same dialect, reads each as one person per line of the sheet.
TEST(JoinedAndBrokenFilesTest, ACellBrokenOverLinesIsRefusedOrTold) {
    Check({
        {"a tab file without quotes",
         "Nachname\tVorname\tAdresse\tGruppe\nMüller\tJürgen\tHauptstraße 1\n10115 Berlin\tGruppe Nord\n"
         "Schmidt\tAnna\tWeg 2\tSüd\n",
         "",
         "Line 3: the line holds fewer cells than the header, and so does line 2 before it: together they "
         "make one line of the header\u2019s 4 cells, so a cell seems broken over two lines"},
        {"Python, QUOTE_NONE with a backslash escape",
         "Nachname,Vorname,Adresse,Gruppe,Telefon\r\nMüller,Jürgen,Hauptstraße 1\\\n10115 Berlin,Gruppe "
         "Nord,030 1\r\nSchmidt,Anna,Weg 2\\, Hof,Süd,030 2\r\nWeber,Bea,Ring 3,Nord,030 3\r\nFischer,Carl,"
         "Allee 4\\\nHinterhaus,Süd,030 4\r\nKoch,Dora,Platz 5,Nord,030 5\r\n",
         "", "Line 3: the line holds fewer cells than the header, and so does line 2 before it"},
        {"Python's escape is named", "Name,Adresse,Gruppe\r\nAnna,Weg 1\\\nBerlin,Nord\r\n", "",
         "after a backslash (\\), which the import does not read as an escape"},
        {"Gnumeric, tab, quoting off, a cell broken twice",
         "Name\tAdresse\tGruppe\tTelefon\nAnna\tHof 1\nHaus 2\nBerlin\tNord\t030 1\nBea\tWeg 2\tSüd\t030 2\n"
         "Carl\tRing 3\nHamburg\tNord\t030 3\n",
         "", "Line 4: the line holds fewer cells than the header, and so does line 2 before it"},
        {"a broken pair beside lines that leave their last cells out",
         "Name,Telefon,Adresse,Gruppe\nAnna,1,Hof 1\nBerlin,Nord\nBea\nCarl,3,Ring 3,Süd\n",
         "Anna | - | - | 1 | Hof 1 | -\nBea | - | - | - | - | -\nBerlin | - | - | Nord | - | -\nCarl | - | - "
         "| 3 | Ring 3 | Süd\n",
         "Line 3 holds fewer cells than the header: is a cell broken over two lines?"},
        {"lines that leave their last cells out are no broken cell",
         "Name,Telefon,Adresse,Gruppe\nAnna,1\nBea,2\nCarl\nDora,4,Ring 4,Süd\n",
         "Anna | - | - | 1 | - | -\nBea | - | - | 2 | - | -\nCarl | - | - | - | - | -\nDora | - | - | 4 | "
         "Ring 4 | Süd\n",
         "4 new", "broken"},
        {"a line break inside quotation marks is a cell's",
         "Name\tAdresse\tGruppe\nAnna\t\"Hof 1\n10115 Berlin\"\tNord\n",
         "Anna | - | - | - | Hof 1\n10115 Berlin | Nord\n", "1 new", "broken"},
    });
}

// Files whose separator is clear but that a colon, a title, a first line naming the separator or a comment
// could make read as another form: each read as written, or refused naming what it is.
TEST(JoinedAndBrokenFilesTest, AFileIsReadOrRefusedAsTheFormItIs) {
    std::string wide;  // a quoted header of 75,001 columns, longer than the sample of a header
    for (int i = 0; i < 75000; ++i) wide += "\"x\",";
    wide += "\"Name\"\nAnna\n";
    Check({
        {"headings ending with a colon", "Name:,Telefon:\nAnna,030 1\nBea,030 2\n",
         "Anna | - | - | 030 1 | - | -\nBea | - | - | 030 2 | - | -\n", "2 new", "not read"},
        {"tab headings ending with a colon and a space", "Name: \tTelefon: \tGruppe:\nAnna\t030 1\tNord\n",
         "Anna | - | - | 030 1 | - | Nord\n", "1 new", "not read"},
        {"one column, its heading ending with a colon", "Name:\nAnna\nBea\n",
         "Anna | - | - | - | - | -\nBea | - | - | - | - | -\n", "2 new"},
        {"a tab file with a heading holding a colon",
         "Nachname\tVorname\tTelefon: privat\nMüller\tJürgen\t030 1\nBerg\tAnna: Eva\t030 2\n",
         "Berg Anna: Eva | Berg | Anna: Eva | - | - | -\nMüller Jürgen | Müller | Jürgen | - | - | -\n",
         "The column \u201CTelefon: privat\u201D was not read"},
        {"a title line holding a colon", "Telefonliste: Gruppe Nord\nName,Telefon\nAnna,030 1\n", "",
         "Line 1: the first line holds \u201CTelefonliste: Gruppe Nord\u201D, which names no column, and "
         "line "
         "2 below it holds the column names: is line 1 a title?"},
        {"a comment line above the header", "# Export 2026\n\nName;Telefon\nAnna;030 1\n", "",
         "and line 3 below it holds the column names"},
        {"Excel's first line naming the separator", "sep=;\r\nName;Telefon\r\nAnna;030 1\r\n#Bea;2\r\n",
         "Anna | - | - | 030 1 | - | -\n",
         "Line 4 begins with \u201C#\u201D, as a comment does, and was not read as a person."},
        {"a first line naming a comma, where a semicolon reads too",
         "SEP=,\nName,Telefon;Handy\nAnna,030 1;0170\n", "Anna | - | - | - | - | -\n", "1 new"},
        {"a first line naming a separator that is not read", "sep=|\nName|Telefon\nAnna|030 1\n", "",
         "Line 1: the file is saved with vertical bars (|) between the columns"},
        {"a comment line among the people", "Name,Telefon\nAnna,1\n  # Bea,2\n# Carl,3\n",
         "Anna | - | - | 1 | - | -\n",
         "Lines 3 and 4 begin with \u201C#\u201D, as a comment does, and were not read as a person."},
        {"vertical bars, cells quoted with apostrophes",
         "'Name'|'Telefon'\n'Berg, Anna'|'030 1'\n'Lund'|'2'\n", "",
         "Line 1: the file\u2019s cells are quoted with apostrophes"},
        {"slashes, cells quoted with apostrophes", "'Name'/'Telefon'\n'Berg, Anna'/'030 1'\n'Lund'/'2'\n", "",
         "Line 1: the file\u2019s cells are quoted with apostrophes"},
        {"spaces, with full stops in a heading and in the cells",
         "Name.Rufname Telefon Ort\nBerg 030.1.2 Bonn\nLund 040.2.3 Köln\n", "",
         "Line 1: the file is saved with spaces between the columns"},
        {"a quoted header wider than the sample", wide, "",
         "Line 1: the header has 75001 columns, more than the 1000"},
    });
}

}  // namespace
}  // namespace tavrel::core::interchange
