/*
 * Checks the catalogue of roles and the HTML table printed from it. The catalogue test compares
 * each role's key with what the permission code knows about that key. The fixture tests save
 * assignments to the repository, build the document and look for whole expected rows, with titles
 * and keys read from the catalogue rather than written out here. People and assignments have to be
 * saved before the HTML is built.
 */
#include "core/printing/roles_printer.h"

#include <set>

#include "core/permissions/appointment_permissions.h"
#include "printout_fixture.h"

namespace tavrel::core::printing {
namespace {

using namespace entities;
using Printer = RidedorudureRolesPrinter;

class RolesPrinterTest : public test::PrintoutFixture {
protected:
    // Stores one assignment straight away. Passing std::nullopt for the holder or a helper leaves
    // that place unfilled, which differs from an id that matches nobody.
    void Assign(std::string key, Text customTitle, Optional<Guid> holder, Optional<Guid> helper1 = std::nullopt,
                Optional<Guid> helper2 = std::nullopt) {
        RidedorudureRoleAssignment a;
        a.RoleKey = std::move(key);
        a.CustomTitle = std::move(customTitle);
        a.PersonId = holder;
        a.Helper1Id = helper1;
        a.Helper2Id = helper2;
        repo.RoleAssignments().SaveRidedorudureRoleAssignment(a);
    }
    // Builds the exact markup expected for a row, so a change to the printed cells has to be
    // repeated here. The arguments are inserted as they are and must already be escaped.
    static std::string Row(std::string_view title, std::string_view holder, std::string_view helpers) {
        auto cell = [](std::string_view t) { return t.empty() ? std::string("<td></td>") : "<td>" + std::string(t) + "</td>"; };
        return "<tr><td class=\"role\">" + std::string(title) + "</td>" + cell(holder) + cell(helpers) + "</tr>";
    }
};

TEST(RolesCatalogue, KeysAreThePermissionKeysWhereTheGroupsGrantRights) {
    const auto& groups = Printer::Groups();
    ASSERT_EQ(groups.size(), 6u);
    const std::vector<std::size_t> sizes{4, 3, 3, 3, 3, 3};
    // One inner list per group, one flag per role in printed order. A true flag means the
    // permission code must recognise the role's key, so renaming such a key breaks the link.
    const std::vector<std::vector<bool>> grants{{true, true, true, true}, {true, true, false}, {true, false, true},
                                                {true, true, true},       {false, false, false}, {false, false, false}};
    std::set<std::string> keys, icons;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        icons.insert(groups[g].Icon);
        ASSERT_EQ(groups[g].Roles.size(), sizes[g]);
        for (std::size_t r = 0; r < sizes[g]; ++r) {
            const auto& role = groups[g].Roles[r];
            keys.insert(role.Key);
            EXPECT_EQ(permissions::AppointmentPermissions::PermissionRoleFor(role.Key).has_value(), grants[g][r]) << role.Key;
            // Only the third and fourth roles of the first group come with editable duty names.
            EXPECT_EQ(!permissions::AppointmentPermissions::EditableDutyNamesFor(role.Key).empty(), g == 0 && r >= 2) << role.Key;
            EXPECT_EQ(role.Custom, g == 5);
            EXPECT_EQ(role.Title.empty(), g == 5);
        }
    }
    // The sets drop duplicates, so 4 + 5 * 3 = 19 proves that no two roles share a key.
    EXPECT_EQ(keys.size(), 19u);
    EXPECT_EQ(icons.size(), 6u);
    for (std::size_t g : {0, 1, 2}) EXPECT_EQ(groups[g].Roles[0].Title, groups[g].Title);
}

TEST_F(RolesPrinterTest, AnEmptyStorePrintsEveryBuiltInRoleEmptyAndNoCustomGroup) {
    const std::string html = Printer::BuildHtml(repo);
    EXPECT_EQ(Occurrences(html, "<h2>"), 5);
    // The 19 roles less the 3 custom ones leave 16 rows, printed even when nobody holds them.
    EXPECT_EQ(Occurrences(html, "<tr><td class=\"role\">"), 16);
    EXPECT_EQ(Occurrences(html, "<td></td><td></td></tr>"), 16);
    EXPECT_EQ(html.find(Printer::Groups()[5].Title), std::string::npos);
    const auto& first = Printer::Groups()[0];
    EXPECT_NE(html.find("<h2>" + first.Icon + " " + first.Title + "</h2>"), std::string::npos);
}

TEST_F(RolesPrinterTest, HoldersHelpersAndCustomTitlesPrintEscapedUnderTheirRoles) {
    Add(1, test::kHostile);
    Add(2, "Ben");
    Add(3, "Cara");
    SavePeople();
    const auto& groups = Printer::Groups();
    const auto& elders = groups[0].Roles;
    const auto& custom = groups[5].Roles;
    Assign(elders[0].Key, std::nullopt, test::IdN(1), test::IdN(2), test::IdN(3));
    Assign(elders[1].Key, std::nullopt, std::nullopt, std::nullopt, test::IdN(3));  // the second helper alone
    Assign(elders[2].Key, std::nullopt, test::IdN(99));                            // nobody of that id
    // A custom role prints if it has a title or a holder. This one has only a title, which is
    // trimmed; the next has only a holder and keeps an empty title cell; the third has neither and
    // gets no row.
    Assign(custom[0].Key, "  Tea <&> Coffee  ", std::nullopt);
    Assign(custom[1].Key, "   ", test::IdN(2));
    Assign(custom[2].Key, std::nullopt, std::nullopt);
    std::string upper = elders[3].Key;
    // The cast to unsigned char is needed because std::toupper is undefined for negative values
    // other than EOF.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    Assign(upper, std::nullopt, test::IdN(2));  // another key: never printed

    const std::string html = Printer::BuildHtml(repo);
    // The unknown id and the upper-case key both leave the built-in row in place with empty cells.
    EXPECT_TRUE(InOrder(html, {Row(elders[0].Title, test::kHostileEscaped, "Ben, Cara"), Row(elders[1].Title, "", "Cara"),
                               Row(elders[2].Title, "", ""), Row(elders[3].Title, "", "")}));
    const std::string customGroup = groups[5].Icon + " " + groups[5].Title;
    EXPECT_TRUE(InOrder(html, {customGroup, Row("Tea &lt;&amp;&gt; Coffee", "", ""), Row("", "Ben", "")}));
    EXPECT_EQ(Occurrences(html, "<tr><td class=\"role\">"), 16 + 2);
}

}  // namespace
}  // namespace tavrel::core::printing
