// People files whose header splits at more than one list separator, saved as spreadsheets save them, through
// the import into a real encrypted database: each reads as the sheet, and one that reads two ways equally is
// refused before anything is stored.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/common/clock.h"
#include "core/common/errors.h"
#include "core/interchange/people_import.h"
#include "support/repository_fixture.h"
#include "support/spreadsheet_csv.h"

namespace tavrel::core::interchange {
namespace {

using tavrel::test::Sheet;

const FixedClock kClock(Instant(Date(2024, 5, 6), TimeOfDay(10, 30)));

struct SheetCase {
    const char* what;
    Sheet sheet;
    std::string stored;  // display name | phone | mobile, by display name
};

// The people the repository holds, as a fresh open reads them.
std::string StoredPeople(tavrel::test::TempRepository& t) {
    auto c = t.repo.Open();
    auto reader = c->Query(
        "SELECT DisplayName, coalesce(PhoneNumber, '-'), coalesce(MobilePhone, '-') FROM Person ORDER BY "
        "DisplayName");
    std::string out;
    while (reader.Next())
        out += fmt::format("{} | {} | {}\n", reader.GetString(0), reader.GetString(1), reader.GetString(2));
    return out;
}

const std::string kThreePhones =
    "Kovács, Anna | 06 1 234 5678 | -\n"
    "Kovács, Péter | 06 1 234 5679 | -\n"
    "Nagy, Béla | 06 1 345 6789 | -\n";

TEST(HeaderReadingsTest, EachPersonWithTheirPhoneInEveryFormASpreadsheetSaves) {
    const std::vector<SheetCase> cases = {
        {"German, a name heading joining family and given name",
         {{"Nachname, Vorname", "Telefon"},
          {"Kovács, Anna", "06 1 234 5678"},
          {"Kovács, Péter", "06 1 234 5679"},
          {"Nagy, Béla", "06 1 345 6789"}},
         kThreePhones},
        {"English, Last Name, First Name",
         {{"Last Name, First Name", "Phone"},
          {"Kovács, Anna", "06 1 234 5678"},
          {"Kovács, Péter", "06 1 234 5679"},
          {"Nagy, Béla", "06 1 345 6789"}},
         kThreePhones},
        {"English, Surname, First Name and a mobile",
         {{"Surname, First Name", "Mobile"}, {"Kovács, Anna", "0170 1"}, {"Kovács, Péter", "0170 2"}},
         "Kovács, Anna | - | 0170 1\nKovács, Péter | - | 0170 2\n"},
        {"the joined heading as the only column",
         {{"Name, Vorname"}, {"Müller, Hans"}, {"Müller, Eva"}, {"Schmidt, Eva"}},
         "Müller, Eva | - | -\nMüller, Hans | - | -\nSchmidt, Eva | - | -\n"},
        {"the joined heading beside a column the import does not know",
         {{"Nachname, Vorname", "Bemerkung"}, {"Müller, Hans", "ruft an"}, {"Müller, Eva", ""}},
         "Müller, Eva | - | -\nMüller, Hans | - | -\n"},
        {"a line with a cell under an empty heading",
         {{"Name, Vorname", "Telefon", ""},
          {"Müller, Hans", "030 1", "Notiz"},
          {"Müller, Eva", "030 2", ""},
          {"Schmidt, Eva", "030 3", ""}},
         "Müller, Eva | 030 2 | -\nMüller, Hans | 030 1 | -\nSchmidt, Eva | 030 3 | -\n"},
        {"a first line with one cell more than the header",
         {{"Name, Vorname", "Telefon"},
          {"Müller, Hans", "030 1", "Notiz"},
          {"Müller, Eva", "030 2"},
          {"Schmidt, Eva", "030 3"}},
         "Müller, Eva | 030 2 | -\nMüller, Hans | 030 1 | -\nSchmidt, Eva | 030 3 | -\n"},
        {"the joined heading without a space, among three columns",
         {{"Nachname,Vorname", "Telefon", "Gruppe"}, {"Kovács,Anna", "06 1", "Nord"}},
         "Kovács,Anna | 06 1 | -\n"},
    };
    tavrel::test::TempRepository t;
    for (const auto& form : tavrel::test::SpreadsheetCsvForms())
        for (const SheetCase& c : cases) {
            SCOPED_TRACE(fmt::format("{}, {}", c.what, form.Name));
            t.repo.Open()->ExecuteScript("DELETE FROM Person; DELETE FROM ServiceGroup;");
            const auto result =
                PeopleImport::Apply(t.repo, tavrel::test::SpreadsheetCsv(c.sheet, form), kClock);
            EXPECT_EQ(result.Updated, 0);
            EXPECT_TRUE(result.SharedLines.empty());
            EXPECT_EQ(StoredPeople(t), c.stored);
        }
}

TEST(HeaderReadingsTest, AHeaderThatReadsTwoWaysEquallyIsRefusedBeforeAnythingIsStored) {
    // Split at semicolons, "Telefon,Handy" is one column the import does not know; split at commas,
    // "Name;Telefon" is. Neither separator has a space after it, and every line is as wide as the header
    // either way.
    const Sheet sheet = {
        {"Name", "Telefon,Handy"}, {"Kovács Anna", "06 1,0170 1"}, {"Nagy Béla", "06 2,0170 2"}};
    for (const auto& form : tavrel::test::SpreadsheetCsvForms()) {
        if (form.Separator != ';' || form.QuoteEveryText) continue;
        SCOPED_TRACE(form.Name);
        tavrel::test::TempRepository t;
        try {
            PeopleImport::Apply(t.repo, tavrel::test::SpreadsheetCsv(sheet, form), kClock);
            ADD_FAILURE() << "imported without an error";
        } catch (const FormatError& e) {
            EXPECT_EQ(
                std::string_view(e.what()),
                "Line 1: the header reads two ways. Read with commas between the columns, it holds "
                "\u201CName;Telefon\u201D and \u201CHandy\u201D; read with semicolons between the columns, "
                "it holds \u201CName\u201D and \u201CTelefon,Handy\u201D. Save the file again with every "
                "text cell quoted (LibreOffice Calc: \u201CQuote all text cells\u201D), or with no commas or "
                "semicolons in the column names, and import it again.");
        }
        EXPECT_EQ(StoredPeople(t), "");
        auto c = t.repo.Open();
        EXPECT_EQ(c->Scalar("SELECT (SELECT count(*) FROM sync_outbox) + (SELECT count(*) FROM ServiceGroup)")
                      .AsInteger(),
                  0);
    }
    // Saved as the refusal says, with every text cell quoted, the same sheet reads one way.
    tavrel::test::TempRepository t;
    const auto quoted = tavrel::test::SpreadsheetCsv(sheet, {"quoted", ';', false, false, true});
    EXPECT_EQ(PeopleImport::Apply(t.repo, quoted, kClock).Created, 2);
    EXPECT_EQ(StoredPeople(t), "Kovács Anna | - | -\nNagy Béla | - | -\n");
}

}  // namespace
}  // namespace tavrel::core::interchange
