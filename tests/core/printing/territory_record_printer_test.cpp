/*
 * Checks the territory record, a table of 18 rows per page with four assignment slots in each row.
 * Tests save territories and assignments in the repository and build the HTML with a fixed clock,
 * since the printed service year depends on today's date. The expected rows are put together from
 * the same slot markup, whether a slot is filled or blank. Saving comes before building, and the
 * saving order is mixed on purpose to show that the printer sorts.
 */
#include "core/printing/territory_record_printer.h"

#include "printout_fixture.h"

namespace tavrel::core::printing {
namespace {

using namespace entities;
using Printer = TerritoryRecordPrinter;

class TerritoryRecordPrinterTest : public test::PrintoutFixture {
protected:
    Guid Territory(int n, std::string number) {
        entities::Territory t;
        t.Id = test::IdN(800 + n);
        t.Number = std::move(number);
        repo.Territories().SaveTerritory(t);
        return t.Id;
    }
    // An empty return date means the territory is still out. Neither the territory nor the person
    // has to exist, which the tests use for dangling ids.
    void Assignment(int n, const Guid& territory, int person, Date out, Optional<Date> returned) {
        TerritoryAssignment a;
        a.Id = test::IdN(3000 + n);
        a.TerritoryId = territory;
        a.PersonId = test::IdN(person);
        a.DateOut = out;
        a.DateReturned = returned;
        repo.Territories().SaveTerritoryAssignment(a);
    }
    // The name is inserted as it is, so it must already be escaped. A slot without a name holds a
    // no-break space.
    static std::string Slot(std::string_view name, std::string_view out, std::string_view returned) {
        return "<td><div class=\"who\">" + std::string(name) + "</div><div class=\"dates\"><span>" + std::string(out) +
               "</span><span>" + std::string(returned) + "</span></div></td>";
    }
    // Only the start of a row, with both number and date empty. A territory that was never worked
    // still has its number and does not match.
    static constexpr std::string_view kEmptyRow = "<tr><td class=\"number\"></td><td class=\"done\"></td>";
    // The last day of service year 2024/2025; one day later the heading changes.
    FixedClock clock{Date(2025, 8, 31)};
};

TEST_F(TerritoryRecordPrinterTest, RowsInNumberOrderWithTheFourLatestAssignmentsOldestFirst) {
    Add(1, test::kHostile);
    Add(2, "Ben");
    SavePeople();
    Territory(1, "A1");
    const Guid ten = Territory(2, "10");
    const Guid two = Territory(3, "2");
    Territory(4, "<7>");
    // Six assignments of territory 2, saved out of order; the last one is still out.
    Assignment(1, two, 2, Date(2024, 3, 1), Date(2024, 4, 1));
    Assignment(2, two, 1, Date(2025, 6, 1), std::nullopt);
    Assignment(3, two, 2, Date(2024, 1, 1), Date(2024, 2, 1));
    Assignment(4, two, 2, Date(2024, 9, 1), Date(2024, 12, 24));
    // The assignment keeps its slot and dates, with a blank name.
    Assignment(5, two, 99, Date(2024, 5, 1), Date(2024, 6, 1));  // nobody of that id
    Assignment(6, two, 2, Date(2025, 1, 10), Date(2025, 2, 10));
    Assignment(7, ten, 2, Date(2025, 3, 1), Date(2025, 3, 30));
    Assignment(8, ten, 1, Date(2025, 4, 1), std::nullopt);
    Assignment(9, test::IdN(899), 2, Date(2025, 4, 1), std::nullopt);  // a deleted territory

    const std::string html = Printer::BuildHtml(repo, clock);
    const auto pages = Pages(html);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(html.find("Service year: 2024/2025</div>"), std::string::npos);
    const std::string placeholder = Slot("\u00a0", "", "");
    // The second column is the latest return, not the latest assignment: territory 2 is out since
    // June 2025 but shows 10.02.2025.
    EXPECT_TRUE(InOrder(html, {
        "<tr><td class=\"number\">2</td><td class=\"done\">10.02.2025</td>" + Slot("\u00a0", "01.05.2024", "01.06.2024") + Slot("Ben", "01.09.2024", "24.12.2024") +
            Slot("Ben", "10.01.2025", "10.02.2025") + Slot(test::kHostileEscaped, "01.06.2025", "") + "</tr>",
        "<tr><td class=\"number\">10</td><td class=\"done\">30.03.2025</td>" + Slot("Ben", "01.03.2025", "30.03.2025") +
            Slot(test::kHostileEscaped, "01.04.2025", "") + placeholder + placeholder + "</tr>",
        "<tr><td class=\"number\">&lt;7&gt;</td>",  // no number: by the text, before letters
        "<tr><td class=\"number\">A1</td><td class=\"done\"></td>" + placeholder + placeholder + placeholder + placeholder}));
    // Four territories have rows; the assignment of the missing territory adds none.
    EXPECT_EQ(Occurrences(html, kEmptyRow), 18 - 4);
    EXPECT_NE(html.find("<div class=\"footer\">Page 1/1</div>"), std::string::npos);
}

TEST_F(TerritoryRecordPrinterTest, EighteenRowsOnEveryPageAndTheServiceYearOfToday) {
    // No territories still give one full blank page, and the nineteenth opens a second page padded
    // with 17 empty rows.
    struct Case {
        int territories;
        std::vector<int> emptyRows;
    } cases[] = {{0, {18}}, {18, {0}}, {19, {0, 17}}};
    // Carried across the cases, so each adds only the territories still missing. The cases must
    // therefore stay in ascending order.
    int made = 0;
    for (const auto& c : cases) {
        for (; made < c.territories; ++made) Territory(made, std::to_string(made + 1));
        const auto pages = Pages(Printer::BuildHtml(repo, clock));
        ASSERT_EQ(pages.size(), c.emptyRows.size()) << c.territories;
        for (std::size_t p = 0; p < pages.size(); ++p) {
            // One heading row plus the 18 table rows.
            EXPECT_EQ(Occurrences(pages[p], "<tr>"), 1 + 18) << c.territories;
            EXPECT_EQ(Occurrences(pages[p], kEmptyRow), c.emptyRows[p]) << c.territories;
            EXPECT_NE(pages[p].find("Page " + std::to_string(p + 1) + "/" + std::to_string(pages.size()) + "</div>"),
                      std::string::npos);
            EXPECT_EQ(Occurrences(pages[p], "<th>Assigned to"), 4);
        }
    }
    FixedClock september(Date(2025, 9, 1));
    EXPECT_NE(Printer::BuildHtml(repo, september).find("Service year: 2025/2026</div>"), std::string::npos);
}

}  // namespace
}  // namespace tavrel::core::printing
