// Every reader of user files over the files that spreadsheets and text editors really save: the separator
// taken from the reader's own columns, the text's encoding checked, and every kind of line end read as one.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/common/clock.h"
#include "core/common/errors.h"
#include "core/interchange/people_import.h"
#include "core/interchange/people_interchange.h"
#include "core/interchange/schedule_interchange.h"
#include "core/territories/territory_interchange.h"
#include "support/repository_fixture.h"

namespace tavrel::core::territories {
namespace {

using interchange::CsvPerson;
using interchange::PeopleFileLine;
using interchange::PeopleImport;
using interchange::PeopleInterchange;
using interchange::RecordText;
using interchange::ScheduleInterchange;

// Turns records into text so that readers with different record types fit one signature and can be
// compared as plain vectors.
template <class R>
std::vector<std::string> Texts(const std::vector<R>& records) {
    std::vector<std::string> out;
    for (const R& r : records) out.push_back(RecordText(r));
    return out;
}

// What the people import reads of a file: each line's number and person.
std::vector<std::string> ImportedLines(const std::string& bytes) {
    // The line number is part of the text, so a line end counted twice or not at all shows up even
    // when the persons are right.
    std::vector<std::string> out;
    for (const PeopleFileLine& l : PeopleImport::ReadFile(bytes).Lines)
        out.push_back(fmt::format("line {}: {}", l.Line, RecordText(l.Person)));
    return out;
}

struct Reader {
    const char* name;
    std::string file;  // UTF-8, LF line ends, two records, one "é" on line 2
    std::function<std::vector<std::string>(const std::string&)> read;
};

// Built once, on the first call. The files differ on purpose in their separator (semicolon, comma,
// tab, or a single column whose cell holds a comma), so each check also runs over the choice of
// separator.
const std::vector<Reader>& Readers() {
    static const std::vector<Reader> readers = {
        {"people import", "DisplayName;Phone\nRené;1\nAnn;2\n", ImportedLines},
        {"people file", "DisplayName,Phone\nRené,1\nAnn,2\n",
         [](const std::string& b) { return Texts(PeopleInterchange::ParsePeopleCsv(b)); }},
        {"ridedorudures", "Name\nRené Nord, Berlin\nSouth\n",
         [](const std::string& b) { return Texts(PeopleInterchange::ParseRidedoruduresCsv(b)); }},
        {"speakers", "Name\tRidedorudure\tPhone\nRené\tNorth\t1\nAnn\tSouth\t2\n",
         [](const std::string& b) { return Texts(PeopleInterchange::ParseSpeakersCsv(b)); }},
        {"public talks", "Date,Speaker,Theme\n03.03.2024,René,Love\n10.03.2024,Ann,Faith\n",
         [](const std::string& b) { return Texts(ScheduleInterchange::ParsePublicTalksCsv(b)); }},
        {"midweek parts", "Date;Part;Person\n04.03.2024;Reading;René\n11.03.2024;Talk;Ann\n",
         [](const std::string& b) { return Texts(ScheduleInterchange::ParseLamCsv(b)); }},
        {"territories", "Number,Name\n1,René\n2,South\n",
         [](const std::string& b) { return Texts(TerritoryInterchange::ParseTerritoriesCsv(b)); }},
        {"addresses", "TerritoryNumber;Address\n1;Rue René 5\n2;Main Street 1\n",
         [](const std::string& b) { return Texts(TerritoryInterchange::ParseAddressesCsv(b)); }},
        {"assignments", "TerritoryNumber\tPersonName\n1\tRené\n2\tAnn\n",
         [](const std::string& b) { return Texts(TerritoryInterchange::ParseAssignmentsCsv(b)); }},
    };
    return readers;
}

std::string Replaced(std::string text, std::string_view what, std::string_view with) {
    // The search goes on behind the inserted text. Turning "\n" into "\r\n" would otherwise find
    // the same "\n" again and never end. `what` must not be empty, as an empty text is found at
    // every position.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

// Applies the same replacement to the expected records. The vector is taken by value, so the
// caller's copy stays as it was for the next encoding.
std::vector<std::string> Replaced(std::vector<std::string> texts, std::string_view what,
                                  std::string_view with) {
    for (std::string& t : texts) t = Replaced(std::move(t), what, with);
    return texts;
}

// The text as UTF-16 LE (its characters all in the basic plane), as a spreadsheet's "Unicode text" saves it.
std::string Utf16Le(std::string_view utf8, bool byteOrderMark) {
    std::string out = byteOrderMark ? "\xFF\xFE" : "";
    for (std::size_t i = 0; i < utf8.size();) {
        // Plain char may be signed, and a lead byte would then be negative and fail the
        // comparisons below.
        auto b = static_cast<unsigned char>(utf8[i]);
        unsigned cp = b;
        std::size_t length = 1;
        // The lead byte gives the length and the top bits, and each following byte adds six more.
        // For "é", the bytes C3 A9, C3 & 1F is 3 and (3 << 6) | 29 is E9, written as E9 00. The
        // input has to be well-formed UTF-8, because the following bytes are read without a check.
        if (b >= 0xE0) {
            cp = b & 0x0Fu, length = 3;
        } else if (b >= 0xC0) {
            cp = b & 0x1Fu, length = 2;
        }
        for (std::size_t k = 1; k < length; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
        i += length;
        // Little endian: the low byte goes first, matching the FF FE mark.
        out += static_cast<char>(cp & 0xFF);
        out += static_cast<char>(cp >> 8);
    }
    return out;
}

// One way to save a reader's file, together with the outcome every reader must show for it.
struct Encoding {
    const char* name;
    std::function<std::string(const std::string&)> encode;
    const char* refusal;  // the start of the refusal; null for a file that reads
};

const std::vector<Encoding> kEncodings = {
    {"UTF-16 LE with its byte-order mark", [](const std::string& t) { return Utf16Le(t, true); },
     "Line 1: the file is not UTF-8 text. Save it as CSV in UTF-8"},
    {"UTF-16 LE without a mark", [](const std::string& t) { return Utf16Le(t, false); },
     "Line 1: the file is not UTF-8 text. Save it as CSV in UTF-8"},
    {"Windows-1252 with an accent", [](const std::string& t) { return Replaced(t, "é", "\xE9"); },
     "Line 2: the file is not UTF-8 text. Save it as CSV in UTF-8"},
    {"Windows-1252 without accents", [](const std::string& t) { return Replaced(t, "é", "e"); }, nullptr},
};

TEST(CsvReadersTest, EveryReaderRefusesATextThatIsNotUtf8AndReadsPlainAscii) {
    for (const Reader& reader : Readers()) {
        // The untouched file is the yardstick. Its size is asserted first, so that two empty
        // results cannot pass as equal.
        const std::vector<std::string> utf8 = reader.read(reader.file);
        ASSERT_EQ(utf8.size(), 2u) << reader.name;
        for (const Encoding& encoding : kEncodings) {
            SCOPED_TRACE(fmt::format("{}, {}", reader.name, encoding.name));
            const std::string bytes = encoding.encode(reader.file);
            if (!encoding.refusal) {
                EXPECT_EQ(reader.read(bytes), Replaced(utf8, "é", "e"));
                continue;
            }
            try {
                reader.read(bytes);
                ADD_FAILURE() << "read without an error";
            } catch (const FormatError& e) {
                // Only the start is compared, which leaves the readers free to say more after it.
                EXPECT_TRUE(std::string_view(e.what()).starts_with(encoding.refusal)) << e.what();
            }
        }
    }
}

// A quotation mark that opens a cell and is never closed would run the rest of the file into that cell: every
// reader refuses it, naming the line, instead of reading the later lines as nothing.
TEST(CsvReadersTest, EveryReaderRefusesAQuoteThatIsNeverClosed) {
    for (const Reader& reader : Readers()) {
        SCOPED_TRACE(reader.name);
        std::string bytes = reader.file;
        const std::size_t firstRow = bytes.find('\n') + 1;
        bytes.insert(firstRow, "\"12 Rohr ");
        try {
            reader.read(bytes);
            ADD_FAILURE() << "read without an error";
        } catch (const FormatError& e) {
            // The whole message is compared here, and the line it names is the one where the quote
            // opens, not the end of the file where the reader finds out.
            EXPECT_EQ(std::string_view(e.what()),
                      "Line 2: a quotation mark opened on this line is never closed.");
        }
    }
}

// A control character other than tab and line ends is no part of any cell: every reader refuses it, naming
// its line, as it refuses a NUL byte.
TEST(CsvReadersTest, EveryReaderRefusesAControlCharacter) {
    for (const Reader& reader : Readers()) {
        SCOPED_TRACE(reader.name);
        std::string bytes = reader.file;
        bytes.insert(bytes.find('\n') + 2, "\x0b");
        try {
            reader.read(bytes);
            ADD_FAILURE() << "read without an error";
        } catch (const FormatError& e) {
            EXPECT_TRUE(
                std::string_view(e.what()).starts_with("Line 2: the file holds a control character (U+000B)"))
                << e.what();
        }
    }
}

// Old Mac line ends (CR alone, Excel for Mac's "CSV (Macintosh)"), Windows' CR LF and a file whose lines end
// in all three ways read as the same lines as LF, with the same line numbers.
TEST(CsvReadersTest, EveryReaderReadsTheLinesOfEveryLineEnd) {
    // Each entry rewrites the LF file, so the expected records are the ones read from the
    // original.
    const std::vector<std::pair<const char*, std::function<std::string(const std::string&)>>> lineEnds = {
        {"CR", [](const std::string& t) { return Replaced(t, "\n", "\r"); }},
        {"CR LF", [](const std::string& t) { return Replaced(t, "\n", "\r\n"); }},
        {"CR LF, CR and LF",
         [](const std::string& t) {
             std::string out;
             int line = 0;
             for (char c : t) {
                 if (c != '\n') {
                     out += c;
                     continue;
                 }
                 const char* ends[] = {"\r\n", "\r", "\n"};
                 // Cycles through the three ends: a file of three lines gets CR LF, then CR, then
                 // LF. This works because no line is empty; an empty line between a CR and an LF
                 // would make the two read as a single CR LF.
                 out += ends[line++ % 3];
             }
             return out;
         }},
    };
    for (const Reader& reader : Readers()) {
        const std::vector<std::string> lf = reader.read(reader.file);
        ASSERT_EQ(lf.size(), 2u) << reader.name;
        for (const auto& [name, convert] : lineEnds) {
            SCOPED_TRACE(fmt::format("{}, {}", reader.name, name));
            EXPECT_EQ(reader.read(convert(reader.file)), lf);
        }
    }
}

class CsvReadersStoreTest : public tavrel::test::RepositoryFixture {
protected:
    // The import takes its time from this clock, so a run does not depend on the real date.
    const FixedClock clock{Instant(Date(2024, 5, 6), TimeOfDay(10, 30))};
};

TEST_F(CsvReadersStoreTest, AnImportOfARefusedFileStoresNobody) {
    const std::string file = "Name;Phone\nRené;1\nAnn;2\n";
    for (const Encoding& encoding : kEncodings) {
        // The accent-free encoding reads without an error and would store people, so it has no
        // place in this test.
        if (!encoding.refusal) continue;
        SCOPED_TRACE(encoding.name);
        EXPECT_THROW(PeopleImport::Apply(repo, encoding.encode(file), clock), FormatError);
        EXPECT_EQ(Count("SELECT count(*) FROM Person"), 0);
    }
}

TEST_F(CsvReadersStoreTest, AnImportOfAnOldMacFileStoresEveryLine) {
    // If a lone CR did not end a line, the whole text would be one long header with no rows below
    // it.
    const auto result =
        PeopleImport::Apply(repo, "DisplayName;FullName\rDoe;John Doe\rRoe;Jane Roe\r", clock);
    EXPECT_EQ(result.ToString(), "People imported: 2 new, 0 updated.");
    EXPECT_EQ(Rows("SELECT DisplayName, FullName FROM Person ORDER BY DisplayName"),
              "Doe | John Doe\nRoe | Jane Roe\n");
}

// Headers and first lines as spreadsheets write them, where a heading holds a comma or the other list
// separator bare: each reader takes the separator under which its own columns stand and reads every cell.
TEST_F(CsvReadersStoreTest, EachReaderSplitsAtTheSeparatorUnderWhichItsColumnsStand) {
    struct Case {
        const char* what;
        std::function<std::vector<std::string>(const std::string&)> read;
        std::string file;
        std::vector<std::string> expected;
    };
    // Builds the expected text of one person. These files have a single name column, which fills
    // both the display name and the full name. An empty argument leaves its field unset, as an
    // empty or absent cell does.
    auto person = [](const char* display, const char* phone, const char* group, const char* notes) {
        CsvPerson p;
        p.DisplayName = display;
        p.FullName = display;
        if (*phone) p.Phone = phone;
        if (*group) p.Group = group;
        if (*notes) p.Notes = notes;
        return RecordText(p);
    };
    // Lists the columns reported as unread behind the persons, so a single comparison covers both.
    // A Notes column appears in both places: its cell is kept in the record and its heading is
    // still listed.
    auto people = [](const std::string& bytes) {
        std::vector<std::string> out;
        const auto file = PeopleImport::ReadFile(bytes);
        for (const PeopleFileLine& l : file.Lines) out.push_back(RecordText(l.Person));
        for (const std::string& column : file.UnreadColumns) out.push_back("not read: " + column);
        return out;
    };
    auto territories = [](const std::string& b) {
        return Texts(TerritoryInterchange::ParseTerritoriesCsv(b));
    };
    auto addresses = [](const std::string& b) { return Texts(TerritoryInterchange::ParseAddressesCsv(b)); };
    auto assignments = [](const std::string& b) {
        return Texts(TerritoryInterchange::ParseAssignmentsCsv(b));
    };
    // A comma in the header does not settle the separator. Split at commas, "Name,
    // Vorname;Telefon;Gruppe" would still begin with a known Name column, but phone and group
    // would be lost in the second heading; semicolons give all three. Separators of the other kind
    // then stay in the cells, as in "Doe;John" or "a;b;c". Rows shorter than the header, such as
    // "Roe;456", leave the remaining fields empty. The expected territories, addresses and
    // assignments are filled by position, so they depend on the member order of those structs.
    const std::vector<Case> cases = {
        {"people, a German name heading with a comma",
         people,
         "Name, Vorname;Telefon;Gruppe\r\nMüller, Hans;030 1;Nord\r\nSchmidt, Eva;030 2;Süd\r\nMüller, "
         "Jan;;Nord\r\n",
         {person("Müller, Hans", "030 1", "Nord", ""), person("Schmidt, Eva", "030 2", "Süd", ""),
          person("Müller, Jan", "", "Nord", "")}},
        {"people, two columns, a German name heading with a comma",
         people,
         "Name, Vorname;Telefon\r\nMüller, Hans;0123\r\nSchmidt, Eva;0456\r\n",
         {person("Müller, Hans", "0123", "", ""), person("Schmidt, Eva", "0456", "", "")}},
        {"people, semicolons, a last heading with a comma",
         people,
         "DisplayName;Phone;Bemerkung, intern\nDoe, John;123;ruft an, abends\nRoe;456\n",
         {person("Doe, John", "123", "", ""), person("Roe", "456", "", ""), "not read: Bemerkung, intern"}},
        {"people, tabs, a last heading with a comma",
         people,
         "DisplayName\tPhone\tBemerkung, intern\nDoe, John\t123\truft an; abends\n",
         {person("Doe, John", "123", "", ""), "not read: Bemerkung, intern"}},
        {"people, commas, semicolons in the cells",
         people,
         "DisplayName,Phone,Notes\nDoe;John,123,a;b;c\n",
         {person("Doe;John", "123", "", "a;b;c"), "not read: Notes"}},
        {"people, a quoted comma in a semicolon header",
         people,
         "\"Name, Vorname\";Notes\n\"Doe, John\";a, b\n",
         {person("Doe, John", "", "", "a, b"), "not read: Notes"}},
        {"territories, semicolons, a heading with a comma",
         territories,
         "Number;Name;Bemerkung, intern\n12;Nord, Altstadt;x\n13;Süd\n",
         {RecordText(CsvTerritory{"12", {}, {}, "Nord, Altstadt", {}, {}, {}, {}, {}}),
          RecordText(CsvTerritory{"13", {}, {}, "Süd", {}, {}, {}, {}, {}})}},
        {"territories, tabs, commas in the cells",
         territories,
         "Number\tCityArea\tNotes, intern\n12\tBerlin, Mitte\tx\n",
         {RecordText(CsvTerritory{"12", "Berlin, Mitte", {}, {}, {}, {}, {}, {}, {}})}},
        {"addresses, semicolons",
         addresses,
         "TerritoryNumber;Address;Notiz, alt\n12;Hauptstraße 5, Berlin;x\n",
         {RecordText(CsvAddress{"12", "Hauptstraße 5, Berlin", {}, {}})}},
        {"assignments, semicolons",
         assignments,
         "TerritoryNumber;PersonName;DateOut;Bemerkung, intern\n12;Müller, Anna;01.02.2024;x\n",
         {RecordText(CsvAssignment{"12", "Müller, Anna", "01.02.2024", {}})}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.read(c.file), c.expected) << c.what;

    // The first file through the import: three people, each with a phone and a group.
    const auto result = PeopleImport::Apply(repo, cases[0].file, clock);
    // Taken from the table by position, so the file with three people has to stay its first entry.
    EXPECT_EQ(result.Created, 3);
    // The left join keeps a person whose group was not stored in the output, so the loss would
    // show as NULL and not as a missing row. The empty phone cell of "Müller, Jan" is stored as
    // NULL, not as empty text, and the two people in Nord are joined to a group of that name.
    EXPECT_EQ(Rows("SELECT p.DisplayName, p.PhoneNumber, g.Name FROM Person p LEFT JOIN ServiceGroup g "
                   "ON g.Id = p.ServiceGroupId ORDER BY p.DisplayName"),
              "Müller, Hans | 030 1 | Nord\nMüller, Jan | NULL | Nord\nSchmidt, Eva | 030 2 | Süd\n");
}

TEST(CsvReadersTest, ARefusedHeaderSaysHowItWasSplitAndWhatItHolds) {
    struct Case {
        // Returns nothing, because the readers yield different types and only the error counts
        // here.
        std::function<void(const std::string&)> read;
        std::string file;
        std::string message;
    };
    // The message names the missing column, the separator chosen and the headings found under it.
    // In "Gebiet, Nr;Name" the comma stays inside the first heading, which shows that the header
    // was split at semicolons. The last two files have no rows at all, and the header alone is
    // enough for the refusal. "Number" by itself is no territory number for the address reader,
    // although the territories file above uses that heading.
    const std::vector<Case> cases = {
        {[](const std::string& b) { PeopleImport::ReadFile(b); }, "Telefon;Gruppe\n1;Nord\n",
         "Line 1: the header has no name column (such as DisplayName, LastName, FirstName or FullName). Read "
         "with semicolons between the columns, it holds \u201CTelefon\u201D and \u201CGruppe\u201D."},
        {[](const std::string& b) { TerritoryInterchange::ParseTerritoriesCsv(b); }, "Gebiet, Nr;Name\n1;a\n",
         "Line 1: the header has no territory number column (such as Number or TerritoryNumber). Read with "
         "semicolons between the columns, it holds \u201CGebiet, Nr\u201D and \u201CName\u201D."},
        {[](const std::string& b) { TerritoryInterchange::ParseAssignmentsCsv(b); }, "Number\tDate Out\n",
         "Line 1: the header has no person name column (such as PersonName or Person). Read with tabs "
         "between "
         "the columns, it holds \u201CNumber\u201D and \u201CDate Out\u201D."},
        {[](const std::string& b) { TerritoryInterchange::ParseAddressesCsv(b); }, "Number\n",
         "Line 1: the header has no territory number column (such as Territory No or Territory Number). Read "
         "as one column, it holds \u201CNumber\u201D."},
    };
    for (const Case& c : cases) {
        try {
            c.read(c.file);
            ADD_FAILURE() << "no error for " << c.file;
        } catch (const FormatError& e) {
            // `message` is a std::string, so the texts are compared and not the pointers.
            EXPECT_EQ(e.what(), c.message);
        }
    }
}

}  // namespace
}  // namespace tavrel::core::territories
