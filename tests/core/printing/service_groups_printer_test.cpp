/*
 * Checks the printed list of service groups: the order of groups and members, who is left out, and
 * the font size chosen for each block. Tests save groups and people in the repository, build the
 * HTML and split it into pages, one per group plus one for people without a group. The font size
 * cannot be seen as a line count, so the tests choose texts whose estimated lines fall just on
 * either side of a size step. Groups are made first, as members refer to them by id.
 */
#include "core/printing/service_groups_printer.h"

#include "printout_fixture.h"

namespace tavrel::core::printing {
namespace {

using namespace entities;
using Printer = GroupsListPrinter;

class GroupsListPrinterTest : public test::PrintoutFixture {
protected:
    // Saves the group at once and returns the id for use in Member. The offset of 700 keeps group
    // ids apart from the people's ids, and n must be unique within a test.
    Guid Group(int n, std::string name) {
        ServiceGroup g;
        g.Id = test::IdN(700 + n);
        g.Name = std::move(name);
        repo.GroupsAndLinks().SaveServiceGroup(g);
        return g.Id;
    }
    // Returns the person for further changes, which must be made before SavePeople to reach the
    // store. The tests finish with one reference before adding the next person.
    Person& Member(int n, std::string_view name, const Guid& group) {
        Person& p = Add(n, name);
        p.ServiceGroupId = group;
        return p;
    }
};

TEST_F(GroupsListPrinterTest, GroupsByLeadingNumberMembersByRoleThenNameAndTheUnassignedLast) {
    const Guid west = Group(1, "10 West");
    const Guid south = Group(2, "2 South");
    Group(3, "North");
    // "02" and "2" are the same number, so the name decides and this group comes before "2 South".
    // "North" has no number and follows all numbered groups.
    Group(4, "02 Alpha");
    Person& bob = Member(1, "Bob", south);
    bob.GroupRole = GroupRole::GroupOverseer;
    bob.Privilege = RidedorudurePrivilege::Elder;
    bob.PioneerStatus = PioneerStatus::RegularPioneer;
    bob.MobilePhone = "0170";
    bob.PhoneNumber = "555-2";
    bob.Address = "Main Street 1";
    Member(2, "Zed", south).GroupRole = GroupRole::GroupAssistant;
    Person& amy = Member(3, "amy", south);
    // A mobile number of spaces counts as missing, so the other phone number is printed. Bob has
    // both and shows only the mobile one.
    amy.MobilePhone = "  ";
    amy.PhoneNumber = "555-1";
    Member(4, "Ida", south).Status = PersonStatus::Idle;
    Member(5, "Rex", south).Status = PersonStatus::Moved;
    Person& hostile = Member(6, test::kHostile, west);
    hostile.Address = std::string(test::kHostile);
    hostile.PhoneNumber = std::string(test::kHostile);
    Member(7, "Dora", test::IdN(799));  // the group was deleted
    Add(8, "Carl");
    SavePeople();

    // The first flag shows the privilege and pioneer columns, the second includes idle people. Rex
    // has moved and is counted in neither total: 6 people here, 7 once Ida is included.
    const std::string html = Printer::BuildHtml(repo, true, false);
    const auto pages = Pages(html);
    ASSERT_EQ(pages.size(), 5u);
    // The fifth group in this total is the block of people without a group. The title appears on
    // the first page only.
    EXPECT_TRUE(
        InOrder(pages[0], {"<h1>", "6 people in 5 groups", "Active people only", "<h2>02 Alpha (0)</h2>"}));
    EXPECT_NE(pages[1].find("<h2>2 South (3)</h2>"), std::string::npos);
    EXPECT_NE(pages[2].find("<h2>10 West (1)</h2>"), std::string::npos);
    EXPECT_NE(pages[3].find("<h2>North (0)</h2>"), std::string::npos);
    EXPECT_NE(pages[4].find("<h2>Without a group (2)</h2>"), std::string::npos);
    EXPECT_EQ(Occurrences(html, "<h1>"), 1);
    EXPECT_EQ(Occurrences(html, "<th>Privilege</th><th>Pioneer</th>"), 5);
    // The role outranks the name: Zed, as assistant, stands before amy. The numbering restarts in
    // each group.
    EXPECT_TRUE(InOrder(
        pages[1],
        {"<tr><td class=\"no\">1</td><td>Bob <span class=\"grouprole\">(Overseer)</span></td><td>Elder</td>"
         "<td>Regular Pioneer</td><td>Main Street 1</td><td>0170</td></tr>",
         "<tr><td class=\"no\">2</td><td>Zed <span "
         "class=\"grouprole\">(Assistant)</span></td><td>Publisher</td><td></td>",
         "<tr><td class=\"no\">3</td><td>amy</td><td>Publisher</td><td></td><td></td><td>555-1</td></tr>"}));
    EXPECT_EQ(pages[1].find("Ida"), std::string::npos);
    EXPECT_EQ(html.find("Rex"), std::string::npos);
    const std::string e(test::kHostileEscaped);
    EXPECT_NE(pages[2].find("<td>" + e + "</td><td>Publisher</td><td></td><td>" + e + "</td><td>" + e +
                            "</td></tr>"),
              std::string::npos);
    // An id of a group that does not exist is treated like no group, so Dora is listed beside Carl
    // instead of vanishing.
    EXPECT_TRUE(InOrder(pages[4], {">Carl<", ">Dora<"}));

    const std::string all = Printer::BuildHtml(repo, false, true);
    EXPECT_NE(all.find("7 people in 5 groups"), std::string::npos);
    EXPECT_EQ(all.find("Active people only"), std::string::npos);
    EXPECT_EQ(all.find("<th>Privilege</th>"), std::string::npos);
    EXPECT_TRUE(InOrder(all, {">amy<", ">Ida<"}));
}

TEST_F(GroupsListPrinterTest, EachBlockTakesAFontSizeFromItsEstimatedLines) {
    struct Case {
        int lines;
        // The sizes match 250 divided by the lines, held between 8.00 and 12.50: 250 / 21 = 11.90,
        // while 250 / 32 = 7.81 is raised to 8.00.
        std::string text;
    } cases[] = {{0, "12.50"}, {20, "12.50"}, {21, "11.90"}, {29, "8.62"},
                 {31, "8.06"}, {32, "8.00"},  {90, "8.00"}};
    for (const auto& c : cases)
        EXPECT_EQ(Printer::FontSizeText(Printer::FontSize(c.lines)), c.text) << c.lines;

    const Guid small = Group(1, "1 Small");
    const Guid large = Group(2, "2 Large");
    for (int i = 0; i < 17; ++i) Member(i, "Small " + std::to_string(i), small);
    // These 24 single lines, the two-line address below and 3 lines for the block itself make 29,
    // hence 8.62. The small group has 17 + 3 = 20 and keeps the full size.
    for (int i = 0; i < 24; ++i) Member(100 + i, "Large " + std::to_string(i), large);
    Member(200, "Long address", large).Address = std::string(49, 'a');  // two lines at 48 characters
    SavePeople();
    const auto pages = Pages(Printer::BuildHtml(repo, false, false));
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_NE(pages[0].find("style=\"font-size:12.50pt\""), std::string::npos);
    EXPECT_NE(pages[1].find("style=\"font-size:8.62pt\""), std::string::npos);
}

TEST_F(GroupsListPrinterTest, AMemberIsAsManyLinesAsItsTallestColumn) {
    // Both labels are longer than their columns (privilege 18 characters, pioneer 15).
    ASSERT_GT(Printer::PrivilegeLabel(RidedorudurePrivilege::UnbaptizedPublisher).size(), 18u);
    // If a label were shortened to fit its column, the matching cases below would no longer test
    // wrapping, so the test stops here.
    ASSERT_GT(Printer::PioneerLabel(PioneerStatus::AuxiliaryPioneer).size(), 15u);
    Person assistant;
    assistant.GroupRole = GroupRole::GroupAssistant;
    // With no name set, the estimate is the role label alone. Its length lets the cases fill the
    // name column to exactly 26 or 27 whatever the label says.
    const std::size_t label = Printer::EstimatedName(assistant).size();
    struct Case {
        std::string what;
        // A plain function pointer accepts only lambdas without captures, which is why the label
        // length is passed in as an argument.
        void (*probe)(Person&, std::size_t label);
        // The two counts differ only for the long privilege and pioneer labels, as those columns
        // add lines only when they are shown.
        int lines, linesWithPrivileges;
    } cases[] = {
        {"name of 26", [](Person& p, std::size_t) { p.DisplayName = std::string(26, 'n'); }, 1, 1},
        {"name of 27", [](Person& p, std::size_t) { p.DisplayName = std::string(27, 'n'); }, 2, 2},
        {"name and role label of 26",
         [](Person& p, std::size_t l) {
             p.DisplayName = std::string(26 - l, 'n');
             p.GroupRole = GroupRole::GroupAssistant;
         },
         1, 1},
        {"name and role label of 27",
         [](Person& p, std::size_t l) {
             p.DisplayName = std::string(27 - l, 'n');
             p.GroupRole = GroupRole::GroupAssistant;
         },
         2, 2},
        {"address of 48", [](Person& p, std::size_t) { p.Address = std::string(48, 'a'); }, 1, 1},
        {"phone of 28", [](Person& p, std::size_t) { p.MobilePhone = std::string(28, '1'); }, 1, 1},
        {"phone of 29", [](Person& p, std::size_t) { p.MobilePhone = std::string(29, '1'); }, 2, 2},
        {"blank mobile, other phone of 29",
         [](Person& p, std::size_t) {
             p.MobilePhone = "  ";
             p.PhoneNumber = std::string(29, '1');
         },
         2, 2},
        {"long privilege label",
         [](Person& p, std::size_t) { p.Privilege = RidedorudurePrivilege::UnbaptizedPublisher; }, 1, 2},
        {"long pioneer label",
         [](Person& p, std::size_t) { p.PioneerStatus = PioneerStatus::AuxiliaryPioneer; }, 1, 2},
    };
    // Each case is a group of a 16-line member and the probe: 3 + 16 + 1 lines print at 12.50, one line more
    // at 11.90.
    int n = 0;
    for (auto& c : cases) {
        ++n;
        // The leading case number makes the groups print in table order, so that page i belongs to
        // case i below.
        const Guid group = Group(n, std::to_string(n) + " " + c.what);
        // An address of 48 * 16 characters fills 16 lines, bringing the block to the last count
        // that still prints at full size.
        Member(2 * n, "Filler", group).Address = std::string(48 * 16, 'a');
        Person& probe = Member(2 * n + 1, "Probe", group);
        c.probe(probe, label);
    }
    SavePeople();
    for (bool showPrivileges : {false, true}) {
        const auto pages = Pages(Printer::BuildHtml(repo, showPrivileges, false));
        ASSERT_EQ(pages.size(), std::size(cases));
        for (std::size_t i = 0; i < pages.size(); ++i) {
            const int lines = showPrivileges ? cases[i].linesWithPrivileges : cases[i].lines;
            // One probe line gives 20 lines and 12.50; two give 21 and 11.90.
            EXPECT_NE(pages[i].find(lines == 1 ? "font-size:12.50pt" : "font-size:11.90pt"),
                      std::string::npos)
                << cases[i].what << (showPrivileges ? ", privileges shown" : "");
        }
    }
}

TEST_F(GroupsListPrinterTest, NoGroupsAndNobodyGiveADocumentWithoutHeading) {
    const std::string html = Printer::BuildHtml(repo, true, false);
    // The title belongs to the first block's page, so without blocks there is neither, yet the
    // document is still closed properly.
    EXPECT_EQ(html.find("<h1>"), std::string::npos);
    EXPECT_TRUE(Pages(html).empty());
    EXPECT_NE(html.find("</body>"), std::string::npos);
}

}  // namespace
}  // namespace tavrel::core::printing
