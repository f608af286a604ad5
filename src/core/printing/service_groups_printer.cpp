/*
 * Prints the field service groups, one section to a page, with a numbered member table in each.
 * BuildHtml sorts the groups, gathers and sorts the members of each, and puts people without a
 * known group in a last section. Before a table is written, MemberLines estimates the lines of its
 * rows, and FontSize turns the sum into a letter size, so long groups shrink toward the minimum
 * size. Sections hold pointers into the list of people read at the start, which must outlive them.
 */
#include "core/printing/service_groups_printer.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "core/common/culture.h"
#include "core/common/text_forms.h"
#include "core/printing/groups_sheet_printer.h"
#include "core/people/people_texts.h"
#include "core/printing/report_html.h"

namespace tavrel::core::printing {
namespace {

using entities::Person;

constexpr std::string_view kCss =
    ".heading{margin-bottom:8pt}"
    ".note{font-size:8pt;color:#555;font-style:italic}"
    "h2{font-size:11pt;line-height:15pt;margin:6pt 0 4pt 0}"
    "table.members td{line-height:1.25;padding-top:1.5pt;padding-bottom:1.5pt}"
    "table.members th.no,table.members td.no{width:28pt;text-align:right;overflow-wrap:normal}"
    ".grouprole{font-weight:bold;color:#297552}";

constexpr std::string_view kDocHeadingOpen = "<div class=\"heading\"><h1>Field service groups</h1>";
constexpr std::string_view kSummaryOpen = "<div class=\"subtitle\">";
constexpr std::string_view kSummaryMiddle = " in ";
constexpr std::string_view kSummaryClose = "</div>";
constexpr std::string_view kSectionHeadingOpen = "<h2>";
constexpr std::string_view kSectionHeadingMiddle = " (";
constexpr std::string_view kSectionHeadingClose = ")</h2>";
// The font size is written between this fragment and the next, so the two are used as a pair.
constexpr std::string_view kTableOpen = "<table class=\"members\" style=\"font-size:";
constexpr std::string_view kTableOpenClose = "pt\">";
constexpr std::string_view kHeadsOpen = "<thead><tr><th class=\"no\">No.</th><th>Name</th>";
constexpr std::string_view kPrivilegeHeads = "<th>Privilege</th><th>Pioneer</th>";
constexpr std::string_view kHeadsClose = "<th>Address</th><th>Phone</th></tr></thead><tbody>";
constexpr std::string_view kRowOpen = "<tr><td class=\"no\">";
constexpr std::string_view kNumberClose = "</td><td>";
// Closes the last cell as well as the row, so the cell before it must be left open.
constexpr std::string_view kRowClose = "</td></tr>";

// The tallest cell decides the row. The second argument of each call is an estimated column width
// in characters: a 30-character name against 26 takes 2 lines, a 100-character address against 48
// takes 3, so the row counts 3.
int MemberLines(const Person& p, bool showPrivileges) {
    int lines = std::max({Lines(GroupsListPrinter::EstimatedName(p), 26), Lines(p.Address.value_or(""), 48),
                          Lines(GroupsListPrinter::Phone(p), 28)});
    // These columns are printed only on request, so they affect the height only then.
    if (showPrivileges)
        lines = std::max({lines, Lines(GroupsListPrinter::PrivilegeLabel(p.Privilege), 18),
                          Lines(GroupsListPrinter::PioneerLabel(p.PioneerStatus), 15)});
    return lines;
}

// Lower sorts first: overseer, then assistant, then everyone else.
int RolePriority(const Person& p) {
    switch (p.GroupRole) {
        case entities::GroupRole::GroupOverseer:
            return 0;
        case entities::GroupRole::GroupAssistant:
            return 1;
        default:
            return 2;
    }
}

bool ByName(const Person* a, const Person* b) {
    return CultureCompareIgnoreCase(a->DisplayName.value_or(""), b->DisplayName.value_or("")) < 0;
}

struct Section {
    std::string Name;
    std::vector<const Person*> Members;
};

}  // namespace

// The cases go by the numeric value of the enumerator, so renumbering the enum would shift the
// labels. Other values give an empty text and so an empty cell.
std::string_view GroupsListPrinter::PrivilegeLabel(entities::RidedorudurePrivilege privilege) {
    switch (static_cast<int>(privilege)) {
        case 1:
            return "Unbaptized Publisher";
        case 2:
            return "Publisher";
        case 3:
            return kMinisterialServantLabel;
        case 4:
            return kElderLabel;
        default:
            return {};
    }
}

std::string_view GroupsListPrinter::PioneerLabel(entities::PioneerStatus status) {
    switch (static_cast<int>(status)) {
        case 1:
            return "Auxiliary Pioneer";
        case 2:
            return "Regular Pioneer";
        case 3:
            return "Special Pioneer";
        default:
            return {};
    }
}

// Returns no value instead of an empty text, so callers can leave out the markup around the label
// too.
std::optional<std::string_view> GroupsListPrinter::GroupRoleLabel(entities::GroupRole role) {
    switch (static_cast<int>(role)) {
        case 1:
            return "Overseer";
        case 2:
            return "Assistant";
        default:
            return std::nullopt;
    }
}

// The mobile number is preferred; the other one is used only when the mobile is blank.
std::string GroupsListPrinter::Phone(const Person& p) {
    if (!IsBlank(p.MobilePhone)) return *p.MobilePhone;
    if (!IsBlank(p.PhoneNumber)) return *p.PhoneNumber;
    return {};
}

// Leading numbers decide first and the names are compared only when these are equal. A missing
// name is treated as empty.
bool GroupsListPrinter::NumberedLess(const Text& a, const Text& b) {
    const auto na = GroupsSheetPrinter::LeadingNumber(a.value_or(""));
    const auto nb = GroupsSheetPrinter::LeadingNumber(b.value_or(""));
    if (na != nb) return na < nb;
    return CultureCompareIgnoreCase(a.value_or(""), b.value_or("")) < 0;
}

// People who have moved are left out even when inactive ones are included.
bool GroupsListPrinter::Keep(const Person& p, bool includeInactive) {
    return p.Status != entities::PersonStatus::Moved &&
           (includeInactive || p.Status == entities::PersonStatus::Active);
}

// Adds the role label because it is printed in the same cell and can push the name onto another
// line. Only the line estimate uses this text.
std::string GroupsListPrinter::EstimatedName(const Person& p) {
    std::string text = p.DisplayName.value_or("");
    if (auto label = GroupRoleLabel(p.GroupRole)) {
        text += kEstimateOpen;
        text += *label;
        text += kEstimateClose;
    }
    return text;
}

// At least one line is assumed, which rules out a division by zero. Before the limits apply, 20
// lines give 12.5 and 40 give 6.25.
double GroupsListPrinter::FontSize(int lines) {
    return std::clamp(250.0 / std::max(1, lines), kMinFontSize, kMaxFontSize);
}

// Built from whole hundredths so that the separator is a point, as CSS requires, whatever the
// locale. 8.05 becomes 805 and then 8.05; without the padding zero it would read 8.5. Sizes are
// expected to be non-negative.
std::string GroupsListPrinter::FontSizeText(double size) {
    const auto hundredths = static_cast<long long>(std::llround(size * 100));
    std::string cents = std::to_string(hundredths % 100);
    return std::to_string(hundredths / 100) + "." + (cents.size() < 2 ? "0" : "") + cents;
}

std::string GroupsListPrinter::BuildHtml(storage::IRidedorudureRepository& repository, bool showPrivileges,
                                         bool includeInactive) {
    const auto people = repository.People().GetAllPeople();
    auto groups = repository.GroupsAndLinks().GetAllServiceGroups();
    auto keep = [&](const Person& p) { return Keep(p, includeInactive); };
    // Lets the unassigned section below recognize people whose group id no longer matches a group.
    std::unordered_set<Guid> groupIds;
    for (const auto& g : groups) groupIds.insert(g.Id);
    std::stable_sort(groups.begin(), groups.end(),
                     [](const auto& a, const auto& b) { return NumberedLess(a.Name, b.Name); });

    std::vector<Section> sections;
    for (const auto& g : groups) {
        // A group without members still gets its section and page.
        Section s{g.Name.value_or(""), {}};
        for (const Person& p : people)
            if (p.ServiceGroupId == g.Id && keep(p)) s.Members.push_back(&p);
        // Roles come before names, so the overseer and assistant head the list whatever their
        // names.
        std::stable_sort(s.Members.begin(), s.Members.end(), [](const Person* a, const Person* b) {
            if (RolePriority(*a) != RolePriority(*b)) return RolePriority(*a) < RolePriority(*b);
            return ByName(a, b);
        });
        sections.push_back(std::move(s));
    }
    // Takes in people with no group id and those whose id is unknown, so nobody who passes the
    // filter is dropped. It follows the sorted groups and is added only when it has members.
    Section unassigned{std::string(kUnassignedName), {}};
    for (const Person& p : people)
        if (keep(p) && (!p.ServiceGroupId || !groupIds.contains(*p.ServiceGroupId)))
            unassigned.Members.push_back(&p);
    std::stable_sort(unassigned.Members.begin(), unassigned.Members.end(), ByName);
    if (!unassigned.Members.empty()) sections.push_back(std::move(unassigned));
    // Summed over the sections, so the count in the heading matches the rows printed.
    std::size_t total = 0;
    for (const auto& s : sections) total += s.Members.size();

    std::string doc = DocumentHead(kTitle, kCss);
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const Section& s = sections[i];
        doc += kPageOpen;
        // The document heading and the totals stand on the first page only.
        if (i == 0) {
            doc += kDocHeadingOpen;
            doc += kSummaryOpen;
            doc += people::PeopleCountText(total);
            doc += kSummaryMiddle;
            doc += people::GroupCountText(sections.size());
            doc += kSummaryClose;
            if (!includeInactive) doc += kActiveOnlyNote;
            doc += kClose;
        }
        doc += kSectionHeadingOpen;
        doc += Html(s.Name);
        doc += kSectionHeadingMiddle;
        doc += std::to_string(s.Members.size());
        doc += kSectionHeadingClose;
        // The estimate starts at 3 before any member is counted: 22 one-line members make 25
        // lines, which gives 10pt before the limits.
        int lines = 3;
        for (const Person* p : s.Members) lines += MemberLines(*p, showPrivileges);
        doc += kTableOpen;
        doc += FontSizeText(FontSize(lines));
        doc += kTableOpenClose;
        doc += kHeadsOpen;
        if (showPrivileges) doc += kPrivilegeHeads;
        doc += kHeadsClose;
        // Numbering starts again in each section.
        int number = 0;
        for (const Person* p : s.Members) {
            doc += kRowOpen;
            doc += std::to_string(++number);
            doc += kNumberClose;
            doc += Html(p->DisplayName);
            if (auto label = GroupRoleLabel(p->GroupRole)) {
                doc += kRoleLabelOpen;
                doc += *label;
                doc += kRoleLabelClose;
            }
            doc += kCellClose;
            if (showPrivileges) {
                doc += Cell(PrivilegeLabel(p->Privilege));
                doc += Cell(PioneerLabel(p->PioneerStatus));
            }
            doc += Cell(p->Address.value_or(""));
            // The phone cell is opened by hand because kRowClose closes it; Cell would close it a
            // second time.
            doc += kCellOpen;
            doc += Html(Phone(*p));
            doc += kRowClose;
        }
        doc += kSectionClose;
    }
    doc += kDocumentEnd;
    return doc;
}

}  // namespace tavrel::core::printing
