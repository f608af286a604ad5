/*
 * Lays out people as a numbered HTML table whose page breaks are worked out beforehand from
 * estimated row heights. BuildHtml makes each person's row text, sort key and height in one pass,
 * sorts the finished rows, and only then finds the page starts and writes the numbers, since both
 * depend on the final order. Paginate applies the same height and break rules to people already in
 * order and returns pointers instead of HTML. Any change to the columns has to be made in the
 * heads, in RowAfterNumber and in RowHeight together.
 */
#include "core/printing/people_list_printer.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/common/culture.h"
#include "core/people/people_texts.h"
#include "core/printing/report_html.h"
#include "core/printing/service_groups_printer.h"

namespace tavrel::core::printing {
namespace {

using entities::Person;
using Groups = GroupsListPrinter;

constexpr std::string_view kCss =
    ".heading{margin-bottom:8pt}"
    ".note{font-size:8pt;color:#555;font-style:italic}"
    "table.people td{line-height:13pt;padding-top:4pt;padding-bottom:4.5pt}"
    "table.people th.no,table.people td.no{width:28pt;text-align:right;overflow-wrap:normal}"
    ".grouprole{font-weight:bold;color:#297552}";

constexpr std::string_view kDocHeadingOpen = "<div class=\"heading\"><h1>People</h1>";
constexpr std::string_view kSummaryOpen = "<div class=\"subtitle\">";
constexpr std::string_view kSummaryClose = "</div>";
constexpr std::string_view kHeadsOpen =
    "<table class=\"people\"><thead><tr><th class=\"no\">No.</th><th>Name</th><th>Group</th>";
constexpr std::string_view kPrivilegeHeads = "<th>Privilege</th><th>Pioneer</th>";
constexpr std::string_view kHeadsClose = "<th>Phone</th></tr></thead><tbody>";
// Leaves the number cell open: the number follows, and the prepared row text begins by closing
// that cell.
constexpr std::string_view kRowOpen = "<tr><td class=\"no\">";
constexpr std::string_view kRowClose = "</td></tr>";

// Gives empty text both for a person without a group and for a group id that is not in the map.
std::string GroupName(const Person& p, const std::unordered_map<Guid, std::string>& groupNames) {
    if (!p.ServiceGroupId) return {};
    auto it = groupNames.find(*p.ServiceGroupId);
    return it == groupNames.end() ? std::string() : it->second;
}

// A row's height in points, from its estimated lines.
double RowHeight(const Person& p, const std::unordered_map<Guid, std::string>& groupNames,
                 bool showPrivileges) {
    // The cell with the most lines sets the height of the whole row. Two lines give 9 + 13 * 2 =
    // 35 points.
    int lines = std::max({Lines(Groups::EstimatedName(p), 24), Lines(GroupName(p, groupNames), 14),
                          Lines(Groups::Phone(p), 16)});
    // Privilege and pioneer texts count only when their columns are printed; otherwise an unseen
    // long label would make the row too tall.
    if (showPrivileges)
        lines = std::max({lines, Lines(Groups::PrivilegeLabel(p.Privilege), 18),
                          Lines(Groups::PioneerLabel(p.PioneerStatus), 14)});
    return PeopleListPrinter::kRowBase + PeopleListPrinter::kLineHeight * lines;
}

// The first row of each page, for rows of these heights in order.
template <class Height>
std::vector<std::size_t> PageStarts(std::size_t rows, Height height) {
    // Row 0 always starts a page, so the result is never empty, even for zero rows. With one-line
    // rows of 22 points the first page holds 29, as 28 + 29 * 22 = 666 and one more would pass
    // 683. Later pages hold 32, as 28 + 32 * 22 = 732 against 735, so the starts are 0, 29, 61.
    std::vector<std::size_t> starts{0};
    double budget = PeopleListPrinter::kFirstBudget, used = PeopleListPrinter::kTableStart;
    for (std::size_t i = 0; i < rows; ++i) {
        const double h = height(i);
        // The first condition keeps a row taller than a whole page from leaving an empty page
        // before it: it stays where it is and the next row moves on. A row that fills the budget
        // exactly still fits.
        if (i > starts.back() && used + h > budget) {
            starts.push_back(i);
            budget = PeopleListPrinter::kLaterBudget;
            used = PeopleListPrinter::kTableStart;
        }
        used += h;
    }
    return starts;
}

// A person's row but for its number: made in the store's order, where the person's texts lie near each other.
std::string RowAfterNumber(const Person& p, const std::unordered_map<Guid, std::string>& groupNames,
                           bool showPrivileges) {
    std::string row(kCellClose);
    row += kCellOpen;
    row += Html(p.DisplayName);
    // Without a role label nothing is added after the name, not even an empty element.
    if (auto label = Groups::GroupRoleLabel(p.GroupRole)) {
        row += Groups::kRoleLabelOpen;
        row += *label;
        row += Groups::kRoleLabelClose;
    }
    row += kCellClose;
    row += Cell(GroupName(p, groupNames));
    if (showPrivileges) {
        row += Cell(Groups::PrivilegeLabel(p.Privilege));
        row += Cell(Groups::PioneerLabel(p.PioneerStatus));
    }
    // The phone cell is opened by hand instead of through Cell because kRowClose ends both the
    // cell and the row.
    row += kCellOpen;
    row += Html(Groups::Phone(p));
    row += kRowClose;
    return row;
}

}  // namespace

// The pages point at the caller's Person objects, which must outlive them, and no pointer may be
// null because each is dereferenced for its height. The given order is kept; nothing is sorted
// here.
std::vector<PeopleListPrinter::Page> PeopleListPrinter::Paginate(
    const std::vector<const Person*>& people, const std::unordered_map<Guid, std::string>& groupNames,
    bool showPrivileges) {
    const std::vector<std::size_t> starts = PageStarts(
        people.size(), [&](std::size_t i) { return RowHeight(*people[i], groupNames, showPrivileges); });
    std::vector<Page> pages;
    for (std::size_t p = 0; p < starts.size(); ++p) {
        // The last page has no following start and runs to the end of the list. For an empty list
        // both ends are 0, which gives the single empty page.
        const std::size_t end = p + 1 < starts.size() ? starts[p + 1] : people.size();
        pages.emplace_back(people.begin() + static_cast<std::ptrdiff_t>(starts[p]),
                           people.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return pages;
}

std::string PeopleListPrinter::BuildHtml(storage::IRidedorudureRepository& repository, bool showPrivileges,
                                         bool includeInactive) {
    // Filled before the people are walked, because each row's text and height need the group's
    // name at once. A group without a name is stored with empty text.
    std::unordered_map<Guid, std::string> groupNames;
    for (const auto& g : repository.GroupsAndLinks().GetAllServiceGroups())
        groupNames.emplace(g.Id, g.Name.value_or(""));
    // Each row made once, in the store's order, with its name's sort key and its height; then the rows in the
    // culture's order ignoring case, equal names in the store's order.
    struct Row {
        // A collation key, made once per person, so that the sort compares finished strings
        // instead of collating names at every comparison.
        std::string Key;
        std::string Html;
        double Height = 0;
    };
    std::vector<Row> rows;
    {
        const CultureCollator names(CultureCollator::Strength::IgnoreCase);
        for (const Person& p : repository.People().GetAllPeople())
            if (Groups::Keep(p, includeInactive))
                rows.push_back({names.Key(p.DisplayName.value_or("")),
                                RowAfterNumber(p, groupNames, showPrivileges),
                                RowHeight(p, groupNames, showPrivileges)});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.Key < b.Key; });

    std::string doc = DocumentHead(kTitle, kCss);
    // Must follow the sort: the starts are positions in the sorted rows, and heights taken in
    // another order would break the pages in the wrong places.
    const std::vector<std::size_t> starts =
        PageStarts(rows.size(), [&](std::size_t i) { return rows[i].Height; });
    std::size_t length = doc.size() + 1024 * starts.size();  // the pages' heads and ends are far shorter
    // The 8 leaves room for the row number's digits. The sum only sizes the buffer; too low a
    // value would cost a reallocation, not change the text.
    for (const Row& row : rows) length += kRowOpen.size() + 8 + row.Html.size();
    doc.reserve(length);
    for (std::size_t page = 0; page < starts.size(); ++page) {
        doc += kPageOpen;
        // The heading is on the first page alone, whose budget is 52 points below that of later
        // pages. The count is of the rows kept, not of everyone stored.
        if (page == 0) {
            doc += kDocHeadingOpen;
            doc += kSummaryOpen;
            doc += people::PeopleCountText(rows.size());
            doc += kSummaryClose;
            if (!includeInactive) doc += Groups::kActiveOnlyNote;
            doc += kClose;
        }
        doc += kHeadsOpen;
        if (showPrivileges) doc += kPrivilegeHeads;
        doc += kHeadsClose;
        const std::size_t end = page + 1 < starts.size() ? starts[page + 1] : rows.size();
        for (std::size_t i = starts[page]; i < end; ++i) {
            doc += kRowOpen;
            // The number comes from the position in the whole sorted list, so numbering runs on
            // across pages.
            doc += std::to_string(i + 1);
            doc += rows[i].Html;
        }
        doc += Groups::kSectionClose;
    }
    doc += kDocumentEnd;
    return doc;
}

}  // namespace tavrel::core::printing
