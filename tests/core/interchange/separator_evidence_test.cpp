// People files in every form that a spreadsheet or a hand saves, made from sheets whose meaning is known,
// through the import into a real encrypted database, each imported twice: each is stored as meant, or refused
// with nothing stored, a form that is not read refused as that form.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/common/clock.h"
#include "core/common/errors.h"
#include "core/interchange/people_import.h"
#include "core/interchange/people_interchange.h"
#include "support/repository_fixture.h"

namespace tavrel::core::interchange {
namespace {

const FixedClock kClock(Instant(Date(2024, 5, 6), TimeOfDay(10, 30)));

// The people the repository holds, as a fresh open reads them, by display name.
std::string StoredPeople(tavrel::test::TempRepository& t) {
    auto c = t.repo.Open();
    auto reader = c->Query(
        "SELECT DisplayName, coalesce(LastName, '-'), coalesce(FirstName, '-'), coalesce(PhoneNumber, '-'), "
        "coalesce(MobilePhone, '-'), coalesce(Address, '-') FROM Person ORDER BY DisplayName");
    std::string out;
    while (reader.Next())
        out +=
            fmt::format("{} | {} | {} | {} | {} | {}\n", reader.GetString(0), reader.GetString(1),
                        reader.GetString(2), reader.GetString(3), reader.GetString(4), reader.GetString(5));
    return out;
}

std::int64_t StoredRecords(tavrel::test::TempRepository& t) {
    return t.repo.Open()
        ->Scalar(
            "SELECT (SELECT count(*) FROM Person) + (SELECT count(*) FROM sync_outbox) + (SELECT count(*) "
            "FROM ServiceGroup)")
        .AsInteger();
}

void Clear(tavrel::test::TempRepository& t) {
    t.repo.Open()->ExecuteScript("DELETE FROM Person; DELETE FROM ServiceGroup; DELETE FROM sync_outbox;");
}

// What one file did, imported twice into an empty repository: what it stored, or the refusal's kind.
struct Outcome {
    std::optional<std::string> Stored;
    FormatFailure Refused = FormatFailure::Other;
    bool SecondCreated = false;  // the second import created anyone
    bool SecondChanged = false;  // it left other people than the first
    bool RefusalStored = false;  // a refusal left a record behind
};

Outcome ImportTwice(tavrel::test::TempRepository& t, const std::string& bytes) {
    Clear(t);
    Outcome o;
    try {
        PeopleImport::Apply(t.repo, bytes, kClock);
    } catch (const FormatError& e) {
        o.Refused = e.Kind;
        o.RefusalStored = StoredRecords(t) != 0;
        return o;
    }
    o.Stored = StoredPeople(t);
    o.SecondCreated = PeopleImport::Apply(t.repo, bytes, kClock).Created != 0;
    o.SecondChanged = StoredPeople(t) != *o.Stored;
    return o;
}

const char* KindName(FormatFailure kind) {
    switch (kind) {
        case FormatFailure::ReadsTwoWays:
            return "reads two ways";
        case FormatFailure::SeparatorNotTaken:
            return "separator not taken";
        case FormatFailure::DelimiterNotTaken:
            return "text delimiter not taken";
        default:
            return "other";
    }
}

// ---- The cases of the reports, each as a file and what it means.

struct FileCase {
    const char* what;
    std::string bytes;
    std::string stored;  // display | last | first | phone | mobile | address; empty: refused
    FormatFailure refused = FormatFailure::Other;
};

// Imports the file twice: it is stored as the case means, and the second import changes nothing; or it is
// refused as the case's kind with nothing stored.
void CheckOutcome(tavrel::test::TempRepository& t, const FileCase& c) {
    const Outcome o = ImportTwice(t, c.bytes);
    if (c.stored.empty()) {
        EXPECT_FALSE(o.Stored) << *o.Stored;
        EXPECT_EQ(KindName(o.Refused), std::string(KindName(c.refused)));
        EXPECT_FALSE(o.RefusalStored);
        return;
    }
    ASSERT_TRUE(o.Stored) << "refused: " << KindName(o.Refused);
    EXPECT_EQ(*o.Stored, c.stored);
    EXPECT_FALSE(o.SecondCreated);
    EXPECT_FALSE(o.SecondChanged);
}

TEST(SeparatorEvidenceTest, EachReportedFileIsStoredAsMeantOrRefusedAsTheFormItIs) {
    const std::vector<FileCase> cases = {
        {"two name columns, a line without a first name and a trailing comma",
         "Last Name,First Name\nBerg,Anna\nLund,\n",
         "Berg Anna | Berg | Anna | - | - | -\nLund | Lund | - | - | - | -\n"},
        {"two name columns without spaces, a line of one cell", "LastName,FirstName\r\nBerg,Anna\r\nLund\r\n",
         "Berg Anna | Berg | Anna | - | - | -\nLund | Lund | - | - | - | -\n"},
        {"a first name typed with a space before it", "Nachname,Vorname\nBerg, Anna\nLund,Eva\n",
         "Berg Anna | Berg | Anna | - | - | -\nLund Eva | Lund | Eva | - | - | -\n"},
        {"Surname and First Name with a short line",
         "Surname,First Name,Phone\nBerg,Anna,030 1\nLund\nNagy,Béla\n",
         "Berg Anna | Berg | Anna | 030 1 | - | -\nLund | Lund | - | - | - | -\n"
         "Nagy Béla | Nagy | Béla | - | - | -\n"},
        {"the joined heading with its space, as one column", "Surname, First Name\nBerg, Anna\nLund, Eva\n",
         "Berg, Anna | - | - | - | - | -\nLund, Eva | - | - | - | - | -\n"},
        {"semicolons with a space after each, an unquoted joined heading and a line with a cell more",
         "Bezirk; Last Name, First Name\nja; Müller, Hans; extra\nnein; Schmidt, Eva\nja; Weber, Anna\n",
         "Müller, Hans | - | - | - | - | -\nSchmidt, Eva | - | - | - | - | -\nWeber, Anna | - | - | - | - | "
         "-\n"},
        {"tabs with a space after each and a line with a cell more",
         "Last Name, First Name\t Telefon\t Adresse\nMüller, Hans\t 030 1\t Weg 1\t extra\n"
         "Schmidt, Eva\t 030 2\t Weg 2\n",
         "Müller, Hans | - | - | 030 1 | - | Weg 1\nSchmidt, Eva | - | - | 030 2 | - | Weg 2\n"},
        {"semicolons, a comma heading holding a semicolon, a line with a cell less",
         "Nachname, Vorname; Kommentar2; Telefon\nKovács, Anna; ruft an; 06 1\nKovács, Péter; x\n",
         "Kovács, Anna | - | - | 06 1 | - | -\nKovács, Péter | - | - | - | - | -\n"},
        {"colons, with the comma between family and given name",
         "Nachname, Vorname:Telefon\nKovács, Anna:06 1 234 5678\nKovács, Péter:06 1 234 5679\n", "",
         FormatFailure::SeparatorNotTaken},
        {"colons, no comma", "Name:Telefon\nAnna:06 1\nBéla:06 2\n", "", FormatFailure::SeparatorNotTaken},
        {"spaces, a joined heading quoted",
         "\"Nachname, Vorname\" Telefon\n\"Kovács, Anna\" \"06 1 234 5678\"\n", "",
         FormatFailure::SeparatorNotTaken},
        {"spaces, two headings", "Name Telefon\nAnna \"06 1\"\n", "", FormatFailure::SeparatorNotTaken},
        {"commas with a space after each throughout", "Name, Telefon\nAnna, 030 1\n", "",
         FormatFailure::SeparatorNotTaken},
        {"apostrophes around a doubled apostrophe and a comma",
         "Name,Telefon\n'O''Brien, Seán',06 1\nBerg,030 1\n", "", FormatFailure::DelimiterNotTaken},
        {"apostrophes around a doubled apostrophe, no comma", "Name;Telefon\n'O''Brien';06 1\n", "",
         FormatFailure::DelimiterNotTaken},
        {"apostrophes around every text cell", "'Name';'Telefon'\n'Berg';'030 1'\n", "",
         FormatFailure::DelimiterNotTaken},
        {"apostrophes around a cell holding a lone quotation mark",
         "Name,Notiz\n'Berg, Anna','says \"hi'\nLund,x\n", "", FormatFailure::DelimiterNotTaken},
        {"commas with a space after each between quoted headings",
         "\"Name\", \"Telefon\"\n\"Berg, Anna\", \"030 1\"\n", "Berg, Anna | - | - | 030 1 | - | -\n"},
        {"semicolons with a space after each, one reading", "Name; Telefon\nBerg, Anna; 030 1\nLund\n",
         "Berg, Anna | - | - | 030 1 | - | -\nLund | - | - | - | - | -\n"},
        {"tabs with a space after each, two name columns", "Last Name\t First Name\nBerg\t Anna\nLund\n",
         "Berg Anna | Berg | Anna | - | - | -\nLund | Lund | - | - | - | -\n"},
        {"a header that reads two ways", "Name;Telefon,Handy\nAnna;1,2\n", "", FormatFailure::ReadsTwoWays},
        {"apostrophes around every cell, a joined name heading among them",
         "'Handy';'Nachname,Vorname'\n'0160 33';'Berg,Béla'\n'0171 2';'Nagy,Anna'\n", "",
         FormatFailure::DelimiterNotTaken},
        {"spaces, a quoted phone before a joined name heading",
         "Telefon Nachname,Vorname\n\"030 1\" Berg,Anna\n\"030 2\" Nagy,Béla\n", "",
         FormatFailure::SeparatorNotTaken},
        {"colons, a comma in the first heading and a line with a cell more",
         "Telefon,Handy:Name\n030 1,0171 2:Berg Anna:x\n", "", FormatFailure::SeparatorNotTaken},
        {"spaces, a comma in the first heading and two known headings after it",
         "Telefon,Handy Name Adresse\n030 1,0171 2 Berg Weg\n", "", FormatFailure::SeparatorNotTaken},
        {"apostrophes a user typed, and the writers' guard before a formula",
         "Name,Notiz,Telefon\nBerg,'ok',030 1\nLund,'=1,'\n",
         "Berg | - | - | 030 1 | - | -\nLund | - | - | ' | - | -\n"},
    };
    tavrel::test::TempRepository t;
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.what);
        CheckOutcome(t, c);
    }
}

// A quotation mark opens a quoted cell only as the cell's first character: anywhere else it is text, and
// joins no lines.
TEST(SeparatorEvidenceTest, AQuotationMarkInsideACellIsText) {
    const std::vector<FileCase> cases = {
        {"inch marks on two lines",
         "Name,Size,Phone\nAnna Berg,24\",030 1\nEva Schmidt,27\",030 2\nKarl Meier,15,030 3\n",
         "Anna Berg | - | - | 030 1 | - | -\nEva Schmidt | - | - | 030 2 | - | -\n"
         "Karl Meier | - | - | 030 3 | - | -\n"},
        {"a nickname in quotes", "Name;Telefon\nJohann \"Hans\" Berg;030 1\nLund;030 2\n",
         "Johann \"Hans\" Berg | - | - | 030 1 | - | -\nLund | - | - | 030 2 | - | -\n"},
        {"an address with a quoted name",
         "Nachname;Vorname;Adresse\nBerg;Anna;c/o \"Haus am See\"\nLund;Eva;Weg 1\n",
         "Berg Anna | Berg | Anna | - | - | c/o \"Haus am See\"\nLund Eva | Lund | Eva | - | - | Weg 1\n"},
        {"beside a quoted cell with doubled quotes and one over two lines",
         "Name,Adresse,Telefon\n\"Lund \"\"Evi\"\"\",\"Weg 1\nHof 2\",030 2\nBerg 24\",c/o \"Haus\", 030 1\n"
         "  \"Nagy, Béla\" ,\"Út 3\",030 3\n",
         "Berg 24\" | - | - | 030 1 | - | c/o \"Haus\"\nLund \"Evi\" | - | - | 030 2 | - | Weg 1\nHof 2\n"
         "Nagy, Béla | - | - | 030 3 | - | Út 3\n"},
    };
    tavrel::test::TempRepository t;
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.what);
        CheckOutcome(t, c);
    }
}

// The lines of a file whose header is `header`, `plain` lines after it, then `line` (from 2) holds `form`.
std::string FileWithLineAt(std::size_t at, std::size_t lines, const std::string& form) {
    std::string file = "Nachname;Vorname;Telefon\n";
    for (std::size_t line = 2; line <= lines; ++line)
        file += line == at ? form + "\n" : fmt::format("Berg{};Anna;030 {}\n", line, line);
    return file;
}

// A cell quoted with apostrophes is found at whatever line it stands.
TEST(SeparatorEvidenceTest, ACellQuotedWithApostrophesIsFoundOnAnyLine) {
    tavrel::test::TempRepository t;
    for (const std::string form :
         {"'O''Brien';'Seán';030 99", "'Kovács; Anna';x;030 98", "'Kovács;Anna';x;030 97"})
        for (const std::size_t at : {2, 21, 22, 23, 40}) {
            SCOPED_TRACE(fmt::format("{} on line {}", form, at));
            const std::string file = FileWithLineAt(at, 40, form);
            CheckOutcome(t, {"", file, "", FormatFailure::DelimiterNotTaken});
            try {
                PeopleImport::ReadFile(file);
            } catch (const FormatError& e) {
                EXPECT_TRUE(std::string_view(e.what()).starts_with(fmt::format("Line {}: ", at))) << e.what();
            }
        }
}

// A sheet saved with apostrophes as its text delimiter is refused whatever its cells hold: a line break or a
// quotation mark inside a quoted cell, or a ditto mark, which that form leaves bare. The same sheets saved
// with quotation marks are read.
TEST(SeparatorEvidenceTest, TheApostropheFormIsRefusedWhateverItsCellsHold) {
    struct Shape {
        const char* what;
        std::string apostrophes;  // refused, naming the line
        std::size_t line;
        std::string quotes;  // stored
        std::string stored;
    };
    const std::vector<Shape> shapes = {
        {"a line break inside a cell",
         "Name,Adresse,Telefon\nAnna Berg,'Kerkstraat 5\n1234 AB',030 1\nKarl Meier,'''s-Hertogenbosch',030 "
         "3\n",
         2,
         "Name,Adresse,Telefon\nAnna Berg,\"Kerkstraat 5\n1234 AB\",030 1\nKarl Meier,'s-Hertogenbosch,030 "
         "3\n",
         "Anna Berg | - | - | 030 1 | - | Kerkstraat 5\n1234 AB\nKarl Meier | - | - | 030 3 | - | "
         "'s-Hertogenbosch\n"},
        {"ditto marks before the quoted cell",
         "Name,Adresse,Telefon\nKarl Meier,\",030 3\nEva Schmidt,\",030 2\nAnna Berg,'Weg 1, Hof',030 1\n", 4,
         "Name,Adresse,Telefon\nKarl Meier,\"\"\"\",030 3\nEva Schmidt,\"\"\"\",030 2\nAnna Berg,\"Weg 1, "
         "Hof\",030 1\n",
         "Anna Berg | - | - | 030 1 | - | Weg 1, Hof\nEva Schmidt | - | - | 030 2 | - | \"\n"
         "Karl Meier | - | - | 030 3 | - | \"\n"},
        {"a quotation mark and a doubled apostrophe inside a cell",
         "Name;Telefon\n'Ann \"Nan\" O''Brien';030 1\nBerg;030 2\n", 2,
         "Name;Telefon\n\"Ann \"\"Nan\"\" O'Brien\";030 1\nBerg;030 2\n",
         "Ann \"Nan\" O'Brien | - | - | 030 1 | - | -\nBerg | - | - | 030 2 | - | -\n"},
    };
    tavrel::test::TempRepository t;
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.what);
        CheckOutcome(t, {"", shape.apostrophes, "", FormatFailure::DelimiterNotTaken});
        try {
            PeopleImport::ReadFile(shape.apostrophes);
        } catch (const FormatError& e) {
            EXPECT_TRUE(std::string_view(e.what()).starts_with(fmt::format("Line {}: ", shape.line)))
                << e.what();
        }
        CheckOutcome(t, {"", shape.quotes, shape.stored});
    }
}

// A file split at a character that a spreadsheet offers as another separator, in a locale that writes
// decimal commas, is refused as split there: never read at the commas inside its cells.
TEST(SeparatorEvidenceTest, AFileSplitAtAnotherCharacterIsRefusedAsSplitThere) {
    std::vector<FileCase> cases;
    for (const char other : {'|', '#', '/', '!'}) {
        auto split = [&](std::string line) {
            std::replace(line.begin(), line.end(), '|', other);
            return line;
        };
        cases.push_back({"decimal commas and joined names",
                         split("Nachname, Vorname|Telefon|Bemerkungen\nKovács, Anna|06 1 234 5678|1234,5\n"
                               "Kovács, Péter|+36 30 123 4567|x\n"),
                         "", FormatFailure::SeparatorNotTaken});
        cases.push_back({"two name columns",
                         split("Nachname|Vorname|Telefon\nKovács|Anna|06 1\nNagy|Béla|2,5\n"), "",
                         FormatFailure::SeparatorNotTaken});
        cases.push_back({"quoted headings",
                         split("\"Last Name, First Name\"|\"Phone\"\n\"Berg, Anna\"|\"030 1\"\n"), "",
                         FormatFailure::SeparatorNotTaken});
    }
    cases.push_back({"a name and a column the reader does not know",
                     "Name|Bezirk\nKovács, Anna|1,5\nNagy, Béla|2\n", "", FormatFailure::SeparatorNotTaken});
    // Beside the forms read today, and cells and headings that hold those characters.
    cases.push_back(
        {"a heading that holds one", "Vorname;Name|Nickname\nAnna;B|x\n", "Anna | - | Anna | - | - | -\n"});
    cases.push_back({"a heading of one column that holds a mark beside a name",
                     "Name(Rufname)\nBerg Anna\nLund\n", "", FormatFailure::Other});
    const std::string kovacs =
        "Kovács, Anna | - | - | 06 1 234 5678 | - | -\nKovács, Péter | - | - | +36 30 123 4567 | - | -\n";
    cases.push_back({"semicolons",
                     "Nachname, Vorname;Telefon;Bemerkungen\nKovács, Anna;06 1 234 5678;1234,5\n"
                     "Kovács, Péter;+36 30 123 4567;x\n",
                     kovacs});
    cases.push_back({"tabs",
                     "Nachname, Vorname\tTelefon\tBemerkungen\nKovács, Anna\t06 1 234 5678\t1234,5\n"
                     "Kovács, Péter\t+36 30 123 4567\tx\n",
                     kovacs});
    cases.push_back({"commas, quoted",
                     "\"Nachname, Vorname\",Telefon,Bemerkungen\n\"Kovács, Anna\",06 1 234 5678,\"1234,5\"\n"
                     "\"Kovács, Péter\",+36 30 123 4567,x\n",
                     kovacs});
    cases.push_back({"those characters in cells and a heading",
                     "Name,Adresse,Telefon/Handy\nBerg,Weg 1/2 #3 | Hof!,030 1/0171 2\n",
                     "Berg | - | - | - | - | Weg 1/2 #3 | Hof!\n"});
    tavrel::test::TempRepository t;
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.what);
        SCOPED_TRACE(c.bytes);
        CheckOutcome(t, c);
    }
}

// A file split at any printable ASCII mark, with decimal commas in its cells, is read where the mark is a
// list separator and else refused naming it: never read at the commas.
TEST(SeparatorEvidenceTest, AFileSplitAtAnyMarkIsReadOrRefusedNamingIt) {
    const std::string kovacs =
        "Kovács Anna | Kovács | Anna | 06 1 234 5678 | - | -\nNagy Béla | Nagy | Béla | 06 2 | - | -\n";
    tavrel::test::TempRepository t;
    for (char mark = '!'; mark < 0x7F; ++mark) {
        if (std::isalnum(static_cast<unsigned char>(mark)) || mark == '"') continue;  // '"' quotes cells
        std::string file =
            "Nachname|Vorname|Telefon|Bemerkungen\nKovács|Anna|06 1 234 5678|1234,5\n"
            "Nagy|Béla|06 2|2,5\n";
        std::replace(file.begin(), file.end(), '|', mark);
        if (mark == ',')
            file =
                "Nachname,Vorname,Telefon,Bemerkungen\nKovács,Anna,06 1 234 5678,\"1234,5\"\n"
                "Nagy,Béla,06 2,\"2,5\"\n";
        SCOPED_TRACE(file);
        const bool read = mark == ',' || mark == ';';
        CheckOutcome(t, {"", file, read ? kovacs : "", FormatFailure::SeparatorNotTaken});
        if (read || mark == ':') continue;
        try {
            PeopleImport::ReadFile(file);
        } catch (const FormatError& e) {
            EXPECT_NE(std::string_view(e.what()).find(fmt::format("({})", mark)), std::string_view::npos)
                << e.what();
        }
    }
}

// Files that were refused as another form than they are: each is read as meant, or refused as what it is.
TEST(SeparatorEvidenceTest, EachFileIsReadAsMeantOrRefusedAsWhatItIs) {
    // A file of the project's writer, saved again by a spreadsheet with semicolons and CR LF: it quotes no
    // cell that holds a comma.
    std::string written(PeopleInterchange::PeopleHeader());
    std::replace(written.begin(), written.end(), ',', ';');
    const auto columns = static_cast<std::size_t>(std::count(written.begin(), written.end(), ';')) + 1;
    written += "\r\n";
    for (const auto& [display, address, notes] :
         {std::tuple{"Berg Anna", "Markt 1, 's-Hertogenbosch", "um 8, the 90'"},
          std::tuple{"Lund Eva", "'s-Hertogenbosch", "x, y'"}}) {
        std::vector<std::string> cells(columns);
        cells[0] = display;
        cells[8] = address;
        cells.back() = notes;
        for (std::size_t j = 0; j < cells.size(); ++j) written += (j ? ";" : "") + cells[j];
        written += "\r\n";
    }
    const std::vector<FileCase> cases = {
        {"tabs with a space after each and quoted headings",
         "\"Last Name, First Name\"\t \"Telefon\"\n\"Müller, Hans\"\t \"030 1\"\n\"Schmidt, Eva\"\t \"030 "
         "2\"\n",
         "Müller, Hans | - | - | 030 1 | - | -\nSchmidt, Eva | - | - | 030 2 | - | -\n"},
        {"a Dutch place beside a later cell that ends in an apostrophe, on a line a cell wider",
         "Name,Adresse,Notiz\n\"Berg, Anna\",Weg 1,x\nLund,'s-Hertogenbosch,the 90',extra\n",
         "Berg, Anna | - | - | - | - | Weg 1\nLund | - | - | - | - | 's-Hertogenbosch\n"},
        {"the writer's file saved again with semicolons", written,
         "Berg Anna | - | - | - | - | Markt 1, 's-Hertogenbosch\nLund Eva | - | - | - | - | "
         "'s-Hertogenbosch\n"},
        {"one column headed Full Name", "Full Name\nAnna Berg\nEva Lund\n",
         "Anna Berg | - | - | - | - | -\nEva Lund | - | - | - | - | -\n"},
        {"commas with a space after each and French headings",
         "Nom, Prénom, Téléphone\nDupont, Jean, 01 23\n", "", FormatFailure::SeparatorNotTaken},
        {"commas with a space after each and Dutch headings",
         "Achternaam, Voornaam, Telefoon\nJansen, Piet, 06 1\n", "", FormatFailure::SeparatorNotTaken},
    };
    tavrel::test::TempRepository t;
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.what);
        CheckOutcome(t, c);
    }
}

// What the user is told of a form that is not read: what to save the file with, not that a column is missing.
TEST(SeparatorEvidenceTest, AFormNotReadIsRefusedSayingWhatToSaveTheFileWith) {
    const std::string saveWith =
        "Save it again with commas, semicolons or tabs between the columns and the quotation mark (\") as "
        "the "
        "text delimiter (LibreOffice Calc: \u201CField delimiter\u201D and \u201CString delimiter\u201D), "
        "and "
        "import it again.";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Nachname, Vorname:Telefon\nKov\u00E1cs, Anna:06 1\n",
         "Line 1: the file is saved with colons between the columns, which the import does not read. " +
             saveWith},
        {"\"Nachname, Vorname\" Telefon\n\"Kov\u00E1cs, Anna\" \"06 1\"\n",
         "Line 1: the file is saved with spaces between the columns, which the import does not read. " +
             saveWith},
        {"Nachname, Vorname|Telefon\nKov\u00E1cs, Anna|06 1\n",
         "Line 1: the file is saved with vertical bars (|) between the columns, which the import does not "
         "read. " +
             saveWith},
        {"Nom, Pr\u00E9nom, T\u00E9l\u00E9phone\nDupont, Jean, 01 23\n",
         "Line 1: every comma in the file is followed by a space, as inside a cell such as "
         "\u201CKov\u00E1cs, "
         "Anna\u201D, so the columns seem to be split at another character, such as a colon or a space. Save "
         "the "
         "file again with commas, semicolons or tabs between the columns and the quotation mark (\") as the "
         "text "
         "delimiter (LibreOffice Calc: \u201CField delimiter\u201D and \u201CString delimiter\u201D), and "
         "import it again."},
        {"Name;Telefon\nBerg;1\n'O''Brien, Se\u00E1n';2\n",
         "Line 3: the file\u2019s cells are quoted with apostrophes (as in \u201C'O''Brien, "
         "Se\u00E1n'\u201D), "
         "which the import does not read. Save it again with the quotation mark (\") as the text delimiter "
         "and "
         "commas, semicolons or tabs between the columns (LibreOffice Calc: \u201CString delimiter\u201D and "
         "\u201CField delimiter\u201D), and import it again."},
    };
    for (const auto& [bytes, told] : cases) {
        SCOPED_TRACE(bytes);
        try {
            PeopleImport::ReadFile(bytes);
            ADD_FAILURE() << "read without an error";
        } catch (const FormatError& e) {
            EXPECT_EQ(std::string_view(e.what()), told);
        }
    }
}

// ---- Generated files.

// How a file was made.
struct Made {
    std::string Bytes;
    std::string Stored;     // as StoredPeople gives what it means
    std::string Form;       // what a failure names
    bool Taken = false;     // split at a comma, semicolon or tab, quoted with quotation marks (or never)
    bool AsSaved = false;   // taken, as a spreadsheet saves it: no spaces after separators, no ragged lines
    bool NotTaken = false;  // split at a colon or a space, or a cell quoted with apostrophes
    std::string Class;      // the form, as the summary counts it
};

enum class NameForm { JoinedSpaced, JoinedBare, TwoColumns, OneColumn };
enum class Role { Joined, Last, First, Display, Phone, Mobile, Address, Unknown };

class FileMaker {
public:
    // `more`: also the separators that a spreadsheet calls "Other", cells that hold a quotation mark inside
    // them, decimal commas and files of more lines than the first ones that are sampled.
    explicit FileMaker(unsigned seed, bool more = false) : random_(seed), more_(more) {}

    std::optional<Made> Next() {
        Made made;
        const char separator = more_ ? std::array{',', ';', '\t', ':', ' ', '|', '#', '/', '!'}[Pick(9)]
                                     : std::array{',', ';', '\t', ':', ' '}[Pick(5)];
        const int quoting = static_cast<int>(Pick(3));  // none, minimal, every text cell
        const char quote = Pick(3) == 0 ? '\'' : '"';
        const bool spaced = separator != ' ' && Pick(3) == 0;
        const int ragged = static_cast<int>(Pick(4));  // 0, 1: none; 2: a line shorter; 3: a line longer
        const auto form = static_cast<NameForm>(Pick(4));

        std::vector<std::string> header;
        std::vector<Role> roles;
        switch (form) {
            case NameForm::JoinedSpaced:
                header.emplace_back(Of(
                    {"Last Name, First Name", "Nachname, Vorname", "Surname, First Name", "Name, Vorname"}));
                roles.push_back(Role::Joined);
                break;
            case NameForm::JoinedBare:
                header.emplace_back(Of({"Last Name,First Name", "LastName,FirstName", "Nachname,Vorname",
                                        "Surname,First Name"}));
                roles.push_back(Role::Joined);
                break;
            case NameForm::TwoColumns: {
                const std::size_t pair = Pick(4);
                header.emplace_back(std::array{"Last Name", "LastName", "Nachname", "Surname"}[pair]);
                header.emplace_back(std::array{"First Name", "FirstName", "Vorname", "First Name"}[pair]);
                roles = {Role::Last, Role::First};
                if (Pick(2) == 0) {
                    std::swap(header[0], header[1]);
                    std::swap(roles[0], roles[1]);
                }
                break;
            }
            case NameForm::OneColumn:
                header.emplace_back(Of({"Name", "DisplayName", "Publisher"}));
                roles.push_back(Role::Display);
                break;
        }
        for (std::size_t n = Pick(4); n > 0; --n) {
            const std::size_t at = Pick(header.size() + 1);
            const auto [heading, role] =
                std::array<std::pair<const char*, Role>, 9>{{{"Phone", Role::Phone},
                                                             {"Telefon", Role::Phone},
                                                             {"Handy", Role::Mobile},
                                                             {"Mobile", Role::Mobile},
                                                             {"Adresse", Role::Address},
                                                             {"Address", Role::Address},
                                                             {"Bezirk", Role::Unknown},
                                                             {"Kommentar2", Role::Unknown},
                                                             {"Remarks", Role::Unknown}}}[Pick(9)];
            if (std::find(header.begin(), header.end(), heading) != header.end()) continue;
            if (std::find(roles.begin(), roles.end(), role) != roles.end() && role != Role::Unknown) continue;
            header.insert(header.begin() + static_cast<std::ptrdiff_t>(at), heading);
            roles.insert(roles.begin() + static_cast<std::ptrdiff_t>(at), role);
        }

        // The people, each of a name of their own; with more forms, after as many plain lines as are sampled.
        std::vector<std::vector<std::string>> rows;
        std::set<std::pair<std::string, std::string>> names;
        for (std::size_t n = more_ && Pick(3) == 0 ? 19 + Pick(4) : 0; n > 0; --n) {
            std::vector<std::string> row;
            const std::string last = fmt::format("Lang{}", n);
            for (Role role : roles)
                row.emplace_back(role == Role::Joined
                                     ? last + (form == NameForm::JoinedSpaced ? ", " : ",") + "Ida"
                                 : role == Role::First                         ? "Ida"
                                 : role == Role::Last || role == Role::Display ? last
                                                                               : "");
            names.insert({last, "Ida"});
            rows.push_back(std::move(row));
        }
        for (std::size_t n = 2 + Pick(5); n > 0; --n) {
            std::string last = Of({"Berg", "Kovács", "O'Brien", "Müller", "Nagy", "Lund", "Weber"});
            std::string first = Of({"Anna", "Seán", "Péter", "Hans", "Eva", "Béla"});
            if (form == NameForm::TwoColumns && Pick(5) == 0) first.clear();
            if (!names.insert({last, first}).second) continue;
            std::vector<std::string> row;
            for (Role role : roles) switch (role) {
                    case Role::Joined:
                        row.push_back(last + (form == NameForm::JoinedSpaced ? ", " : ",") + first);
                        break;
                    case Role::Last:
                        row.push_back(last);
                        break;
                    case Role::First:
                        row.push_back(first);
                        break;
                    case Role::Display:
                        row.push_back(Pick(2) ? last + " " + first : last + ", " + first);
                        break;
                    case Role::Phone:
                        row.emplace_back(Pick(3) ? Of({"06 1 234 5678", "030 1", "0170 5"}) : "");
                        break;
                    case Role::Mobile:
                        row.emplace_back(Pick(3) ? Of({"0171 2", "0160 33"}) : "");
                        break;
                    case Role::Address:
                        if (!Pick(3))
                            row.emplace_back();
                        else if (more_)
                            row.emplace_back(Of({"Hauptstraße 5, Berlin", "Main St 1", "Weg 2; Hof",
                                                 "Rue d'Arc 3", "c/o \"Haus am See\"", "Turm 24\"",
                                                 "'s-Hertogenbosch", "\"", "Weg 5\n10115 Berlin"}));
                        else
                            row.emplace_back(
                                Of({"Hauptstraße 5, Berlin", "Main St 1", "Weg 2; Hof", "Rue d'Arc 3"}));
                        break;
                    case Role::Unknown:
                        row.emplace_back(more_ ? Of({"ja", "nein; später", "x, y", "", "l'été", "24\"",
                                                     "1234,5", "Johann \"Hans\"", "2,5 m"})
                                               : Of({"ja", "nein; später", "x, y", "", "l'été"}));
                        break;
                }
            rows.push_back(std::move(row));
        }
        if (ragged == 2) {
            auto& row = rows[Pick(rows.size())];
            row.resize(Pick(row.size()));  // its last cells empty, as the reader reads a short line
        }

        // What the sheet means, as the rows give it (a short line's missing cells empty).
        std::map<std::string, std::string> meant;
        for (const auto& row : rows) {
            std::string display, last, first, phone, mobile, address;
            for (std::size_t j = 0; j < row.size(); ++j) switch (roles[j]) {
                    case Role::Joined:
                    case Role::Display:
                        display = row[j];
                        break;
                    case Role::Last:
                        last = row[j];
                        break;
                    case Role::First:
                        first = row[j];
                        break;
                    case Role::Phone:
                        phone = row[j];
                        break;
                    case Role::Mobile:
                        mobile = row[j];
                        break;
                    case Role::Address:
                        address = row[j];
                        break;
                    case Role::Unknown:
                        break;
                }
            if (display.empty()) display = last.empty() ? first : first.empty() ? last : last + " " + first;
            if (display.empty()) continue;                  // a line without a name is skipped
            if (meant.count(display)) return std::nullopt;  // a short line named as another: one person
            auto or_ = [](const std::string& s) { return s.empty() ? std::string("-") : s; };
            meant[display] = fmt::format("{} | {} | {} | {} | {} | {}\n", display, or_(last), or_(first),
                                         or_(phone), or_(mobile), or_(address));
        }
        for (const auto& [display, line] : meant) made.Stored += line;
        // A line of a sheet of one column holds one cell, whatever it holds.
        if (ragged == 3 && header.size() > 1) rows[Pick(rows.size())].emplace_back("extra");

        // The bytes.
        bool quotedWithApostrophe = false;
        bool bareMark = false;  // a cell written bare starts with a quotation mark
        auto cell = [&](const std::string& text) -> std::optional<std::string> {
            // With more forms, a quotation mark inside a cell needs no quoting: it is text there.
            const bool markInside = more_ && quote == '"' && !text.starts_with('"');
            const bool needs = text.find(separator) != std::string::npos ||
                               text.find_first_of("\n\r") != std::string::npos ||
                               (text.find(quote) != std::string::npos && !(quoting == 0 && markInside));
            const bool number = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
            if (quoting == 0) {
                if (needs) return std::nullopt;  // not a file of this sheet
                bareMark = bareMark || text.starts_with('"');
                return text;
            }
            if (!needs && !(quoting == 2 && !text.empty() && !number)) {
                bareMark = bareMark || text.starts_with('"');  // a ditto mark, bare where ' quotes
                return text;
            }
            quotedWithApostrophe = quotedWithApostrophe || quote == '\'';
            std::string out(1, quote);
            for (char c : text) {
                out += c;
                if (c == quote) out += c;
            }
            return out + quote;
        };
        const bool crlf = Pick(2) == 0;
        if (Pick(4) == 0) made.Bytes = "\xEF\xBB\xBF";
        rows.insert(rows.begin(), header);
        for (const auto& row : rows) {
            for (std::size_t j = 0; j < row.size(); ++j) {
                if (j) {
                    made.Bytes += separator;
                    if (spaced) made.Bytes += ' ';
                }
                const auto written = cell(row[j]);
                if (!written) return std::nullopt;
                made.Bytes += *written;
            }
            made.Bytes += crlf ? "\r\n" : "\n";
        }
        // A bare cell that starts with a quotation mark opens a quoted cell unless apostrophes quote the
        // file.
        if (bareMark && !quotedWithApostrophe) return std::nullopt;
        // Two name headings with a comma and a space between them, unquoted, are a joined heading.
        if (form == NameForm::TwoColumns && separator == ',' && spaced && header.size() == 2 &&
            roles[0] == Role::Last && quoting < 2)
            return std::nullopt;
        // A bare joined heading alone, unquoted, is two name columns split at a comma: no sheet of one
        // column is told from that.
        if (form == NameForm::JoinedBare && header.size() == 1 &&
            made.Bytes.find(quote + header[0]) == std::string::npos)
            return std::nullopt;
        const bool takenSeparator = separator == ',' || separator == ';' || separator == '\t';
        const bool otherSeparator = separator != ':' && separator != ' ' && !takenSeparator;
        made.Taken = takenSeparator && !quotedWithApostrophe;
        made.AsSaved = made.Taken && !spaced && ragged < 2;
        made.NotTaken = !takenSeparator || quotedWithApostrophe;
        made.Class = quotedWithApostrophe ? "apostrophe-quoted"
                     : otherSeparator     ? "other separator"
                     : separator == ':'   ? "colon"
                     : separator == ' '   ? "space"
                     : made.AsSaved       ? "comma, semicolon or tab as saved"
                                          : "comma, semicolon or tab, spaced or ragged";
        made.Form = fmt::format("separator {:?}, quoting {}, quote {}, spaced {}, ragged {}, names {}",
                                separator, quoting, quote, spaced, ragged, static_cast<int>(form));
        return made;
    }

private:
    std::size_t Pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }
    std::string Of(std::initializer_list<const char*> texts) { return *(texts.begin() + Pick(texts.size())); }
    std::mt19937 random_;
    bool more_ = false;
};

// Imports that many files of the maker, each twice: none stored otherwise than meant, none saved as a
// spreadsheet saves it refused, none of a form not read refused otherwise than as that form. Prints the
// counts of each form.
void CheckGenerated(FileMaker& maker, std::size_t many) {
    tavrel::test::TempRepository t;
    std::size_t files = 0, wrong = 0, savedRefused = 0, wrongSentence = 0, twice = 0;
    // Per form: files, stored as meant, stored otherwise, and the refusals by kind.
    std::map<std::string, std::map<std::string, std::size_t>> counts;
    auto report = [](std::size_t& count, const Made& made, const std::string& what) {
        if (++count <= 3) ADD_FAILURE() << what << "\n" << made.Form << "\n" << made.Bytes;
    };
    while (files < many) {
        const std::optional<Made> made = maker.Next();
        if (!made) continue;
        ++files;
        auto& count = counts[made->Class];
        ++count["files"];
        const Outcome o = ImportTwice(t, made->Bytes);
        if (!o.Stored) {
            ++count[fmt::format("refused as {}", KindName(o.Refused))];
            if (o.RefusalStored) report(wrong, *made, "a refusal stored something");
            if (made->AsSaved) report(savedRefused, *made, fmt::format("refused: {}", KindName(o.Refused)));
            if (made->NotTaken && o.Refused != FormatFailure::SeparatorNotTaken &&
                o.Refused != FormatFailure::DelimiterNotTaken)
                report(wrongSentence, *made, fmt::format("refused as {}", KindName(o.Refused)));
            continue;
        }
        const bool meant = *o.Stored == made->Stored;
        ++count[meant ? "stored as meant" : "stored otherwise"];
        if (!meant) report(wrong, *made, "stored:\n" + *o.Stored + "meant:\n" + made->Stored);
        if (o.SecondCreated || o.SecondChanged) report(twice, *made, "the second import changed the people");
    }
    for (const auto& [form, count] : counts) {
        std::string line = form + ":";
        for (const auto& [what, n] : count) line += fmt::format(" {} {},", n, what);
        fmt::print("{}\n", line.substr(0, line.size() - 1));
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(savedRefused, 0u);
    EXPECT_EQ(wrongSentence, 0u);
    EXPECT_EQ(twice, 0u);
}

TEST(SeparatorEvidenceTest, EveryGeneratedFileIsStoredAsMeantOrRefusedWithNothingStored) {
    FileMaker maker(20261229);
    CheckGenerated(maker, 1500);
}

// Also files split at the separators that a spreadsheet calls "Other", with decimal commas, cells holding a
// quotation mark inside them and apostrophe-quoted cells past the first lines.
TEST(SeparatorEvidenceTest, EveryGeneratedFileOfMoreFormsIsStoredAsMeantOrRefusedWithNothingStored) {
    FileMaker maker(20261230, true);
    CheckGenerated(maker, 1200);
}

}  // namespace
}  // namespace tavrel::core::interchange
