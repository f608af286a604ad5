/*
 * Picks the visits of a period, turns them and their hosts into text, and writes table rows
 * grouped by date. PeopleById and VisitsIn hand out pointers into the vectors passed to them, so
 * those vectors must outlive the results and stay unchanged. HostOf and NameOf look people up in
 * the map from PeopleById, and an unknown id gives empty text instead of an error.
 */
#include "core/printing/visit_report.h"

#include <algorithm>

#include "core/events/ridedorudure_event_rules.h"
#include "core/printing/report_html.h"

namespace tavrel::core::printing::visit_report {

using entities::RidedorudureEvent;

People PeopleById(const std::vector<entities::Person>& people) {
    People out;
    for (const auto& p : people) out.emplace(p.Id, &p);
    return out;
}

std::vector<const RidedorudureEvent*> VisitsIn(const std::vector<RidedorudureEvent>& events, Date from, Date to) {
    std::vector<const RidedorudureEvent*> out;
    // Two ranges overlap when each starts no later than the other ends: for 1 to 7 March, a visit
    // from 25 February to 1 March is in, one ending on 28 February is out.
    for (const auto& e : events)
        if (e.Type == entities::RidedorudureEventType::CircuitOverseerVisit && e.StartDate <= to &&
            events::RidedorudureEventRules::InclusiveEnd(e) >= from)
            out.push_back(&e);
    std::stable_sort(out.begin(), out.end(), [](const auto* a, const auto* b) { return a->StartDate < b->StartDate; });
    return out;
}

std::vector<Date> VisitDays(const RidedorudureEvent& visit) {
    std::vector<Date> days;
    Date end = events::RidedorudureEventRules::InclusiveEnd(visit);
    for (Date d = visit.StartDate; d <= end; d = d.AddDays(1)) {
        days.push_back(d);
        // Leaves the loop before AddDays would step past the last date that Date can hold.
        if (d == Date::MaxValue()) break;
    }
    return days;
}

// Returns plain text, not markup: the names have not gone through Html.
std::string HeadingText(const RidedorudureEvent& visit) {
    Date end = events::RidedorudureEventRules::InclusiveEnd(visit);
    std::string text = CommonDate(visit.StartDate);
    if (end != visit.StartDate) text += std::string(kRangeSeparator) + CommonDate(end);
    if (!IsBlank(visit.CircuitOverseerName)) text += " \u00B7 " + *visit.CircuitOverseerName;
    if (!IsBlank(visit.CircuitOverseerSpouseName)) text += " & " + Trim(*visit.CircuitOverseerSpouseName);
    return text;
}

std::string HallAddress(const std::optional<entities::RidedorudureProfile>& profile) {
    return profile && profile->KingdomHallAddress ? Trim(*profile->KingdomHallAddress) : "";
}

std::string ProfileName(const std::optional<entities::RidedorudureProfile>& profile) {
    return profile ? profile->Name.value_or("") : "";
}

// Ends the document as well, so nothing may be appended after it.
std::string NoVisitText(std::string_view title) {
    return "<div class=\"nodata\">No circuit overseer's visit in this period: " + Html(title) + std::string(kClose) +
           std::string(kDocumentEnd);
}

std::string HeaderBlock(std::string_view title, const std::optional<entities::RidedorudureProfile>& profile) {
    return "<div class=\"header\"><h1>" + Html(title) + "</h1><div class=\"subtitle\">" + Html(ProfileName(profile)) +
           "</div></div>";
}

// The hall wins over a host id that is also set.
Host HostOf(const Optional<Guid>& hostId, bool kingdomHall, const People& people, std::string_view hallAddress) {
    if (kingdomHall) return {std::string(kKingdomHallLabel), std::string(hallAddress)};
    if (!hostId) return {};
    auto it = people.find(*hostId);
    if (it == people.end()) return {};
    return {PersonName(*it->second), it->second->Address ? Trim(*it->second->Address) : ""};
}

std::string NameOf(const Optional<Guid>& id, const People& people) {
    if (!id) return {};
    auto it = people.find(*id);
    return it == people.end() ? std::string() : PersonName(*it->second);
}

void GroupedRows::Open(Date date, int groupSize) {
    bool starts = !last_ || *last_ != date;
    // The flag starts false and flips on each new date, so the first group is shaded. Two rows of
    // one date and two of the next get the classes "gs shade", "shade", "gs" and none.
    if (starts) shaded_ = !shaded_;
    last_ = date;
    std::string classes = std::string(starts ? "gs " : "") + (shaded_ ? "shade" : "");
    while (!classes.empty() && classes.back() == ' ') classes.pop_back();
    out_ += "<tr class=\"" + classes + "\">";
    // Later rows of the group get no date cell, so groupSize must equal the number of rows opened
    // for this date. The caller adds the other cells and ends the row.
    if (starts)
        out_ += "<td rowspan=\"" + std::to_string(groupSize) + "\">" + Html(DateLabel(date)) + "</td>";
}

}  // namespace tavrel::core::printing::visit_report
