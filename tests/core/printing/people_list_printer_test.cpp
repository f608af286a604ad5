/*
 * Checks the people list in two stages. The pagination tests call Paginate directly with people
 * who are never stored, which lets them set the height of a row exactly through the length of one
 * field. The fixture tests then build the whole page from the repository and look at the choice of
 * people, the numbering across pages, the escaping and the optional columns.
 */
#include "core/printing/people_list_printer.h"

#include <unordered_map>

#include "core/printing/service_groups_printer.h"
#include "printout_fixture.h"

namespace tavrel::core::printing {
namespace {

using namespace entities;
using Printer = PeopleListPrinter;

// People whose rows have the given numbers of lines (names of 24 characters a line).
std::vector<Person> Rows(const std::vector<int>& lines) {
    std::vector<Person> people(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        people[i].DisplayName = std::string(static_cast<std::size_t>(24 * lines[i]), 'x');
    return people;
}

// The list holds pointers into the given vector, which therefore has to outlive the call. Without
// group names and with the privilege columns off, the name alone decides the height.
std::vector<std::size_t> PageSizes(const std::vector<Person>& people) {
    std::vector<const Person*> list;
    for (const auto& p : people) list.push_back(&p);
    std::vector<std::size_t> sizes;
    for (const auto& page : Printer::Paginate(list, {}, false)) sizes.push_back(page.size());
    return sizes;
}

TEST(PeopleListPagination, FillsEachPageUpToItsBudget) {
    // Rows of 1 and 48 lines fill the first page exactly. With 49 lines the tall row moves on and
    // shares the second page with the last row. A row too tall for any page gets one to itself,
    // and no empty page is left before it even when it comes first.
    struct Case {
        std::string what;
        std::vector<int> lines;
        std::vector<std::size_t> pages;
    } cases[] = {
        {"nobody: one empty page", {}, {0}},
        {"first pages hold fewer rows", std::vector<int>(29 + 32 + 1, 1), {29, 32, 1}},
        {"a row exactly filling the page stays", {1, 48, 1}, {2, 1}},
        {"one line more moves on", {1, 49, 1}, {1, 2}},
        {"an oversize row stands alone", {1, 60, 1}, {1, 1, 1}},
        {"an oversize first row", {60, 1}, {1, 1}},
    };
    for (const auto& c : cases) EXPECT_EQ(PageSizes(Rows(c.lines)), c.pages) << c.what;
}

TEST(PeopleListPagination, ARowIsAsTallAsItsTallestColumn) {
    using Labels = GroupsListPrinter;
    // Both labels are longer than their columns (privilege 18 characters, pioneer 14).
    ASSERT_GT(Labels::PrivilegeLabel(RidedorudurePrivilege::UnbaptizedPublisher).size(), 18u);
    // Guards the label cases below: if a label became short enough for its column, they would no
    // longer test a row of two lines.
    ASSERT_GT(Labels::PioneerLabel(PioneerStatus::RegularPioneer).size(), 14u);
    // With no name set, this is the length that the role adds. Subtracting it from 24 or 25 puts
    // the name and role together right at the limit of the line.
    const std::size_t overseer = Labels::EstimatedName(Person{.GroupRole = GroupRole::GroupOverseer}).size();
    const Guid group = test::IdN(700);
    const std::unordered_map<Guid, std::string> groupNames{{group, std::string(15, 'g')},
                                                           {test::IdN(701), std::string(14, 'g')}};
    struct Case {
        std::string what;
        // Fields not named in a case keep their defaults, so only the column under test can make
        // the row taller. An unknown group counts as one line, and the other phone is measured
        // only if the mobile number is blank.
        Person probe;
        bool showPrivileges;
        bool oneLine;
    } cases[] = {
        {"name of 24", {.DisplayName = std::string(24, 'n')}, false, true},
        {"name of 25", {.DisplayName = std::string(25, 'n')}, false, false},
        {"name and role label of 24",
         {.DisplayName = std::string(24 - overseer, 'n'), .GroupRole = GroupRole::GroupOverseer},
         false,
         true},
        {"name and role label of 25",
         {.DisplayName = std::string(25 - overseer, 'n'), .GroupRole = GroupRole::GroupOverseer},
         false,
         false},
        {"group name of 14", {.ServiceGroupId = test::IdN(701)}, false, true},
        {"group name of 15", {.ServiceGroupId = group}, false, false},
        {"group not in the map", {.ServiceGroupId = test::IdN(799)}, false, true},
        {"mobile phone of 16", {.MobilePhone = std::string(16, '1')}, false, true},
        {"mobile phone of 17", {.MobilePhone = std::string(17, '1')}, false, false},
        {"blank mobile, other phone of 17",
         {.PhoneNumber = std::string(17, '1'), .MobilePhone = " "},
         false,
         false},
        {"the mobile phone is the one measured",
         {.PhoneNumber = std::string(40, '1'), .MobilePhone = "1"},
         false,
         true},
        {"long privilege label shown",
         {.Privilege = RidedorudurePrivilege::UnbaptizedPublisher},
         true,
         false},
        {"long privilege label not shown",
         {.Privilege = RidedorudurePrivilege::UnbaptizedPublisher},
         false,
         true},
        {"long pioneer label shown", {.PioneerStatus = PioneerStatus::RegularPioneer}, true, false},
        {"long pioneer label not shown", {.PioneerStatus = PioneerStatus::RegularPioneer}, false, true},
    };
    // A row of 48 lines leaves the first page room for one line more: a one-line row stays, a taller one
    // moves on.
    const std::vector<Person> filler = Rows({48});
    for (const auto& c : cases) {
        // The filler comes first, so the number of pages tells the height of the probe: one page
        // for a single line, two for anything taller.
        const std::vector<const Person*> people{&filler[0], &c.probe};
        const auto pages = Printer::Paginate(people, groupNames, c.showPrivileges);
        EXPECT_EQ(pages.size(), c.oneLine ? 1u : 2u) << c.what;
    }
}

class PeopleListPrinterTest : public test::PrintoutFixture {};

TEST_F(PeopleListPrinterTest, RowsNumberedAcrossPagesWithGroupPhoneAndLabels) {
    ServiceGroup g;
    g.Id = test::IdN(700);
    g.Name = "1 <North>";
    repo.GroupsAndLinks().SaveServiceGroup(g);
    // These 40 together with the hostile name and Zora make the 42 active people; the idle and the
    // moved person are added to be left out.
    for (int i = 0; i < 40; ++i) Add(100 + i, "Person " + std::to_string(100 + i));
    Person& hostile = Add(1, test::kHostile);
    hostile.ServiceGroupId = g.Id;
    hostile.GroupRole = GroupRole::GroupOverseer;
    hostile.MobilePhone = std::string(test::kHostile);
    hostile.PioneerStatus = PioneerStatus::SpecialPioneer;
    // The group was never stored, and the row is expected with an empty group cell instead of
    // being dropped.
    Add(2, "Zora").ServiceGroupId = test::IdN(799);  // a deleted group
    Add(3, "Idle").Status = PersonStatus::Idle;
    Add(4, "Removed").Status = PersonStatus::Moved;
    SavePeople();

    // The first argument turns on the privilege and pioneer columns, the second adds people who
    // are idle.
    const std::string html = Printer::BuildHtml(repo, true, false);
    const auto pages = Pages(html);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_TRUE(
        InOrder(pages[0], {"<h1>People</h1>", "42 people", "Active people only", "<th>Privilege</th>"}));
    EXPECT_EQ(pages[1].find("<h1>"), std::string::npos);
    EXPECT_NE(pages[1].find("<th>Privilege</th><th>Pioneer</th><th>Phone</th>"), std::string::npos);
    const std::string e(test::kHostileEscaped);
    EXPECT_NE(pages[0].find("<tr><td class=\"no\">1</td><td>" + e +
                            " <span class=\"grouprole\">(Overseer)</span></td>"
                            "<td>1 &lt;North&gt;</td><td>Publisher</td><td>Special Pioneer</td><td>" +
                            e + "</td></tr>"),
              std::string::npos);
    // Numbering runs on over the page break: the first page ends with 29 and the second starts
    // with 30. Zora comes last as 42 although she was added before others were complete, since the
    // list is not in the order of adding.
    EXPECT_NE(pages[0].find("<tr><td class=\"no\">29</td>"), std::string::npos);
    EXPECT_NE(pages[1].find("<tr><td class=\"no\">30</td>"), std::string::npos);
    EXPECT_NE(pages[1].find("<tr><td class=\"no\">42</td><td>Zora</td><td></td>"), std::string::npos);
    EXPECT_EQ(html.find("Idle"), std::string::npos);
    EXPECT_EQ(html.find("Removed"), std::string::npos);

    // With both arguments reversed the idle person joins, 42 + 1 = 43, but the one who moved stays
    // out, and the pioneer label disappears with its column.
    const std::string all = Printer::BuildHtml(repo, false, true);
    EXPECT_NE(all.find("43 people"), std::string::npos);
    EXPECT_EQ(all.find("Active people only"), std::string::npos);
    EXPECT_EQ(all.find("Special Pioneer"), std::string::npos);
}

TEST_F(PeopleListPrinterTest, NobodyGivesOnePageWithTheHeadingAndColumnHeads) {
    const auto pages = Pages(Printer::BuildHtml(repo, false, false));
    ASSERT_EQ(pages.size(), 1u);
    // Group is followed directly by Phone because the privilege columns are off, and the table
    // body is present but empty.
    EXPECT_TRUE(InOrder(pages[0], {"0 people", "<th>Group</th><th>Phone</th></tr></thead><tbody></tbody>"}));
}

}  // namespace
}  // namespace tavrel::core::printing
