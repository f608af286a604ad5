/*
 * Builds the printed list of active people who are linked to one field service duty type. Read
 * loads three lists from the store, and BuildHtml narrows them to pointers to the matching people,
 * sorts these by name and hands them to Paginate. Page breaks come from estimated row heights and
 * are settled before any table is written, so the loops at the end only turn slots into cells. The
 * pointers refer to the input's own people, which must stay unchanged until the document is done.
 */
#include "core/printing/public_witnessing_approved_printer.h"

#include <algorithm>
#include <unordered_set>

#include "core/common/culture.h"
#include "core/entities/standard_duty_catalog.h"
#include "core/people/people_texts.h"
#include "core/printing/report_html.h"

namespace tavrel::core::printing {
namespace {

using entities::Person;

constexpr std::string_view kCss =
    "table.names td{border:0.5pt solid #ccc}"
    "td.filler{border:none}";

// The first catalogue entry of the field service section supplies the name; without such an entry
// the result is empty.
std::string_view PublicWitnessingDutyName() {
    for (const auto& d : entities::StandardDutyCatalog::Items())
        if (d.Section == entities::DutySection::FieldService) return d.Name;
    return {};
}

}  // namespace

std::vector<PublicWitnessingApprovedPrinter::Page> PublicWitnessingApprovedPrinter::Paginate(
    const std::vector<const Person*>& people) {
    std::vector<Page> pages;
    Page current;
    double budget = kFirstBudget, used = 0;
    for (std::size_t i = 0; i < people.size(); i += kPerRow) {
        // The longest name of a row sets its height, and a row of empty names still takes one
        // line.
        int lines = 1;
        for (std::size_t j = i; j < i + kPerRow && j < people.size(); ++j)
            lines = std::max(lines, WrappedLines(people[j]->DisplayName.value_or(""), kNameWidth, kNameFont));
        // The 11 is the body's line height in points. A one-line row counts 17, so 40 rows (680)
        // fit the first page's 695 and 43 rows (731) a later page's 735.
        double height = 6 + 11.0 * lines;
        // The test for an empty page lets a row taller than the budget go on a page of its own
        // instead of leaving a blank page before it.
        if (!current.empty() && used + height > budget) {
            pages.push_back(std::move(current));
            current.clear();
            budget = kLaterBudget;
            used = 0;
        }
        // Null slots keep each page a multiple of kPerRow, which BuildHtml needs because it reads
        // whole rows without a bounds check. Five people give eight slots, the last three null.
        for (std::size_t j = i; j < i + kPerRow; ++j) current.push_back(j < people.size() ? people[j] : nullptr);
        used += height;
    }
    if (!current.empty()) pages.push_back(std::move(current));
    if (pages.empty()) pages.emplace_back();
    return pages;
}

PublicWitnessingInput PublicWitnessingApprovedPrinter::Read(storage::IRidedorudureRepository& repository,
                                                            std::stop_token stop) {
    PublicWitnessingInput in;
    in.People = repository.Schedule().GetAllPeople(stop);
    in.DutyTypes = repository.Duties().GetAllDutyTypes(stop);
    in.Links = repository.Schedule().GetAllPersonDutyTypeAssignments(stop);
    return in;
}

std::string PublicWitnessingApprovedPrinter::BuildHtml(const PublicWitnessingInput& in, Date today) {
    const std::string_view dutyName = PublicWitnessingDutyName();
    const entities::DutyType* duty = nullptr;
    // Section and name must both match, the name without regard to case, and the first match wins.
    for (const auto& d : in.DutyTypes)
        if (d.Section == entities::DutySection::FieldService && CultureEqualsIgnoreCase(d.Name.value_or(""), dutyName)) {
            duty = &d;
            break;
        }
    // Without a matching duty type the set stays empty and the no-data text is printed. Repeated
    // links to one person collapse here.
    std::unordered_set<Guid> approved;
    if (duty)
        for (const auto& link : in.Links)
            if (link.DutyTypeId == duty->Id) approved.insert(link.PersonId);
    std::vector<const Person*> listed;
    for (const Person& p : in.People)
        if (approved.contains(p.Id) && p.Status == entities::PersonStatus::Active) listed.push_back(&p);
    // People whose names compare equal keep the order of the input.
    std::stable_sort(listed.begin(), listed.end(), [](const Person* a, const Person* b) {
        return CultureCompareIgnoreCase(a->DisplayName.value_or(""), b->DisplayName.value_or("")) < 0;
    });
    const std::string date = CommonDate(today);

    std::string doc = DocumentHead(kTitle, kCss);
    doc += "<style>@page{size:A4 portrait}</style>";
    const std::string title = "<h1>" + Html(kTitle) + "</h1>";
    if (listed.empty()) {
        doc += title + "<div class=\"subtitle\">Printed " + date + std::string(kClose);
        doc += "<div class=\"nodata\">" + Html(kNoDataText) + std::string(kClose) + std::string(kDocumentEnd);
        return doc;
    }
    std::vector<Page> pages = Paginate(listed);
    for (std::size_t p = 0; p < pages.size(); ++p) {
        doc += kPageOpen;
        if (p == 0)
            doc += title + "<div class=\"subtitle\">" + people::PeopleCountText(listed.size()) + ", printed " + date +
                   std::string(kClose);
        doc += "<table class=\"names\">";
        for (std::size_t i = 0; i < pages[p].size(); i += kPerRow) {
            doc += "<tr>";
            for (std::size_t j = i; j < i + kPerRow; ++j)
                doc += pages[p][j] ? Cell(pages[p][j]->DisplayName.value_or("")) : "<td class=\"filler\"></td>";
            doc += "</tr>";
        }
        doc += "</table></div>";
    }
    doc += kDocumentEnd;
    return doc;
}

}  // namespace tavrel::core::printing
