/*
 * Lists the events that overlap a date window as a paged table. BuildHtml reads events, groups and
 * the profile, filters and sorts the events in memory, and then hands each one to PagedTable as
 * finished markup with an estimated height. DateLabel is separate from that flow and depends on
 * the event alone.
 */
#include "core/printing/events_printer.h"

#include <algorithm>
#include <unordered_map>

#include "core/common/date_format.h"
#include "core/events/ridedorudure_event_rules.h"
#include "core/printing/report_html.h"

namespace tavrel::core::printing {
namespace {

using entities::RidedorudureEvent;

constexpr std::string_view kCss =
    "col.c-date{width:24%}col.c-type{width:18%}col.c-name{width:29%}col.c-detail{width:29%}";

constexpr std::string_view kTableOpen =
    "<table><colgroup><col class=\"c-date\"><col class=\"c-type\"><col class=\"c-name\">"
    "<col class=\"c-detail\">"
    "</colgroup><thead><tr><th>Date</th><th>Type</th><th>Name</th><th>Details</th></tr></thead><tbody>";
constexpr std::string_view kTableClose = "</tbody></table>";

}  // namespace

// An event marked as single-day, without an end date or ending on its start date shows one date.
// Within one month the end is shortened: for the 3rd to the 5th of May it reads "05.05.". The year
// is compared too, so an end in the same month of another year keeps its full date.
std::string RidedorudureEventsPrinter::DateLabel(const RidedorudureEvent& event) {
    std::string start = CommonDate(event.StartDate);
    if (event.SingleDay || !event.EndDate || *event.EndDate == event.StartDate) return start;
    const Date end = *event.EndDate;
    bool sameMonth = end.Year() == event.StartDate.Year() && end.Month() == event.StartDate.Month();
    return start + std::string(kRangeSeparator) +
           (sameMonth ? FormatDate(end, kShortDatePattern, kInvariantLocale) : CommonDate(end));
}

std::string RidedorudureEventsPrinter::BuildHtml(storage::IRidedorudureRepository& repository, Date from,
                                                 Date to) {
    auto events = repository.Events().GetAllRidedorudureEvents();
    auto groups = repository.GroupsAndLinks().GetAllServiceGroups();
    auto profile = repository.Profile().GetRidedorudureProfile();
    std::unordered_map<Guid, std::string> groupNames;
    // If an id occurs twice, the first group's name stays. A group without a name is stored as an
    // empty text.
    for (const auto& g : groups) groupNames.try_emplace(g.Id, g.Name.value_or(""));
    const std::string ridedorudureName = profile ? profile->Name.value_or("") : "";

    // Keeps events that overlap the window, not just those starting in it: one that began before
    // the first day stays if its inclusive end reaches that day.
    std::erase_if(events, [&](const RidedorudureEvent& e) {
        return !(e.StartDate <= to && events::RidedorudureEventRules::InclusiveEnd(e) >= from);
    });
    std::stable_sort(events.begin(), events.end(),
                     [](const RidedorudureEvent& a, const RidedorudureEvent& b) {
                         if (a.StartDate != b.StartDate) return a.StartDate < b.StartDate;
                         // An event without a start time is compared as a default TimeOfDay; full
                         // ties keep the order in which the store returned them.
                         return a.StartTime.value_or(TimeOfDay()) < b.StartTime.value_or(TimeOfDay());
                     });

    std::string html = DocumentHead(kTitle, kCss);
    if (events.empty())
        return html + "<p class=\"nodata\">" + Html(kNothingText) + "</p>" + std::string(kDocumentEnd);

    // The table's opening and closing markup are passed separately from the rows, since each page
    // needs its own complete table with the column heads.
    PagedTable pages(kPageBudget,
                     "<h1>" + Html(ridedorudureName) + "</h1><p class=\"subtitle\">" + Html(kTitle) + " " +
                         Html(HeadingDate(from)) + std::string(kRangeSeparator) + Html(HeadingDate(to)) +
                         "</p>",
                     kTitleHeight, std::string(kTableOpen), std::string(kTableClose), kHeaderHeight);
    for (const RidedorudureEvent& e : events) {
        const std::string& type = entities::RidedorudureEventTypes::Label(e.Type);
        std::string detail = e.Description.value_or("");
        if (e.ServiceGroupId) {
            auto it = groupNames.find(*e.ServiceGroupId);
            // An id that matches no group leaves the detail unchanged. With group "North", the
            // description "Cleaning" becomes "Cleaning (North)", and an empty description becomes
            // "Group: North".
            if (it != groupNames.end())
                detail = detail.empty()
                             ? std::string(kGroupPrefix) + it->second
                             : detail + std::string(kGroupOpen) + it->second + std::string(kGroupClose);
        }
        const std::string name = e.Name.value_or("");
        // The tallest measured cell sets the height, with at least one line even when the texts
        // are empty: one line gives 9 + 13 = 22, two give 35.
        int lines =
            std::max({1, Lines(name, kNameChars), Lines(detail, kDetailChars), Lines(type, kTypeChars)});
        pages.AddRow("<tr>" + Cell(DateLabel(e)) + Cell(type) + Cell(name) + Cell(detail) + "</tr>",
                     RowHeight(lines));
    }
    pages.WriteTo(html);
    return html + std::string(kDocumentEnd);
}

}  // namespace tavrel::core::printing
