#include "core/printing/people_list_printer.h"

#include <algorithm>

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
constexpr std::string_view kRowOpen = "<tr><td class=\"no\">";
constexpr std::string_view kRowClose = "</td></tr>";

std::string GroupName(const Person& p, const std::unordered_map<Guid, std::string>& groupNames) {
    if (!p.ServiceGroupId) return {};
    auto it = groupNames.find(*p.ServiceGroupId);
    return it == groupNames.end() ? std::string() : it->second;
}

}  // namespace

std::vector<PeopleListPrinter::Page> PeopleListPrinter::Paginate(
    const std::vector<const Person*>& people, const std::unordered_map<Guid, std::string>& groupNames,
    bool showPrivileges) {
    std::vector<Page> pages;
    Page current;
    double budget = kFirstBudget, used = kTableStart;
    for (const Person* p : people) {
        int lines = std::max({Lines(Groups::EstimatedName(*p), 24), Lines(GroupName(*p, groupNames), 14),
                              Lines(Groups::Phone(*p), 16)});
        if (showPrivileges)
            lines = std::max({lines, Lines(Groups::PrivilegeLabel(p->Privilege), 18),
                              Lines(Groups::PioneerLabel(p->PioneerStatus), 14)});
        const double height = kRowBase + kLineHeight * lines;
        if (!current.empty() && used + height > budget) {
            pages.push_back(std::move(current));
            current.clear();
            budget = kLaterBudget;
            used = kTableStart;
        }
        current.push_back(p);
        used += height;
    }
    if (!current.empty() || pages.empty()) pages.push_back(std::move(current));
    return pages;
}

std::string PeopleListPrinter::BuildHtml(storage::IRidedorudureRepository& repository, bool showPrivileges,
                                         bool includeInactive) {
    const auto people = repository.People().GetAllPeople();
    std::unordered_map<Guid, std::string> groupNames;
    for (const auto& g : repository.GroupsAndLinks().GetAllServiceGroups())
        groupNames.emplace(g.Id, g.Name.value_or(""));
    std::vector<const Person*> listed;
    for (const Person& p : people)
        if (Groups::Keep(p, includeInactive)) listed.push_back(&p);
    std::stable_sort(listed.begin(), listed.end(), [](const Person* a, const Person* b) {
        return CultureCompareIgnoreCase(a->DisplayName.value_or(""), b->DisplayName.value_or("")) < 0;
    });

    std::string doc = DocumentHead(kTitle, kCss);
    int number = 0;
    const auto pages = Paginate(listed, groupNames, showPrivileges);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        doc += kPageOpen;
        if (i == 0) {
            doc += kDocHeadingOpen;
            doc += kSummaryOpen;
            doc += people::PeopleCountText(listed.size());
            doc += kSummaryClose;
            if (!includeInactive) doc += Groups::kActiveOnlyNote;
            doc += kClose;
        }
        doc += kHeadsOpen;
        if (showPrivileges) doc += kPrivilegeHeads;
        doc += kHeadsClose;
        for (const Person* p : pages[i]) {
            doc += kRowOpen;
            doc += std::to_string(++number);
            doc += kCellClose;
            doc += kCellOpen;
            doc += Html(p->DisplayName);
            if (auto label = Groups::GroupRoleLabel(p->GroupRole)) {
                doc += Groups::kRoleLabelOpen;
                doc += *label;
                doc += Groups::kRoleLabelClose;
            }
            doc += kCellClose;
            doc += Cell(GroupName(*p, groupNames));
            if (showPrivileges) {
                doc += Cell(Groups::PrivilegeLabel(p->Privilege));
                doc += Cell(Groups::PioneerLabel(p->PioneerStatus));
            }
            doc += kCellOpen;
            doc += Html(Groups::Phone(*p));
            doc += kRowClose;
        }
        doc += Groups::kSectionClose;
    }
    doc += kDocumentEnd;
    return doc;
}

}  // namespace tavrel::core::printing
