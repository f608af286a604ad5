/*
 * Prepares what the unavailability page shows and stores: its rows, their summary, the form check,
 * the new entry and the removal texts. It also finds the field-service meetings that a period
 * collides with and puts them into one sentence. Apart from the last overload, which reads the
 * meetings from the store, the functions work on the values passed in. Today's date is a parameter
 * too, so the rows and the summary built from them agree on which periods are current.
 */
#include "core/scheduling/unavailability_rows.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

#include "core/common/date_format.h"
#include "core/common/display_formats.h"
#include "core/common/number_text.h"
#include "core/common/text_forms.h"
#include "core/scheduling/field_service_schedule.h"
#include "core/scheduling/page_rules.h"

namespace tavrel::core::scheduling {

// Whether the period is current is fixed at construction, so a row kept past midnight has to be
// built again. Both ends count: a period from 9 to 20 January is current on the 9th and on the
// 20th.
UnavailabilityRow::UnavailabilityRow(Guid id, std::string personName, Date start, Date end, std::string reason,
                                     Date today)
    : Id(id),
      PersonName(std::move(personName)),
      Reason(std::move(reason)),
      StartLabel(UnavailabilityDateLabel(start)),
      EndLabel(UnavailabilityDateLabel(end)),
      Start(start),
      End(end),
      IsCurrent(start <= today && today <= end) {}

std::string UnavailabilityDateLabel(Date date) { return FormatDate(date, kDateFormat, kInvariantLocale); }

std::vector<entities::Person> ActivePeopleByName(std::vector<entities::Person> people) {
    std::erase_if(people, [](const entities::Person& p) { return p.Status != entities::PersonStatus::Active; });
    entities::SortByName(people);
    return people;
}

std::vector<UnavailabilityRow> BuildUnavailabilityRows(std::span<const entities::Person> active,
                                                       std::vector<entities::UnavailabilityEntry> entries, Date today) {
    std::unordered_map<Guid, std::string> names;
    // An active person without a display name gets an empty name here, not the unknown-person
    // text, which is kept for ids missing from the map.
    for (const auto& p : active) names.emplace(p.Id, p.DisplayName.value_or(""));
    // The sort must be stable, or entries with equal starts would lose the order in which they
    // came.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.DateRangeStart > b.DateRangeStart; });
    std::vector<UnavailabilityRow> rows;
    rows.reserve(entries.size());
    for (const auto& e : entries) {
        auto it = names.find(e.PersonId);
        rows.emplace_back(e.Id, it == names.end() ? std::string(kUnknownPersonName) : it->second, e.DateRangeStart,
                          e.DateRangeEnd, e.Reason.value_or(""), today);
    }
    return rows;
}

std::string UnavailabilitySummary(std::span<const UnavailabilityRow> rows) {
    if (rows.empty()) return std::string(kNoUnavailabilityText);
    const auto current = std::count_if(rows.begin(), rows.end(), [](const auto& r) { return r.IsCurrent; });
    std::string text = CountText(rows.size(), "period", "periods");
    // A single row needs no count of current periods: it reads as the bare period count, with the
    // closing text added only when it includes today.
    if (rows.size() == 1) return current ? text + std::string(kSingleCurrentText) : text;
    // With three rows of which one is current, the count is followed by "1 of them includes
    // today"; with none current it says "0 of them include today".
    return text + ", " + std::to_string(current) + std::string(current == 1 ? kOneCurrentClosing : kCurrentCountClosing);
}

std::optional<std::string> CheckUnavailabilityInput(int personIndex, int personCount, Date start, Date end) {
    // A negative index, such as a list gives when nothing is chosen, fails here. The person is
    // checked first, so a form with both mistakes reports only this one.
    if (personIndex < 0 || personIndex >= personCount) return std::string(kPersonRequiredText);
    // Equal dates pass and make a period of one day.
    if (end < start) return std::string(kEndBeforeStartText);
    return std::nullopt;
}

entities::UnavailabilityEntry NewUnavailabilityEntry(const Guid& personId, Date start, Date end, const Text& reason) {
    entities::UnavailabilityEntry e;
    e.Id = Guid::NewGuid();
    e.PersonId = personId;
    e.DateRangeStart = start;
    e.DateRangeEnd = end;
    e.Reason = TrimmedOrNone(reason);
    return e;
}

std::string UnavailabilityRemovalText(const UnavailabilityRow& row) {
    return "Delete the unavailability of " + row.PersonName + " from " + row.StartLabel +
           std::string(kDateRangeSeparator) + row.EndLabel + "?";
}

std::string UnavailabilityRemoveName(const UnavailabilityRow& row) {
    std::string period;
    if (row.Start == row.End)
        period = row.StartLabel;
    else if (row.Start.Year() == row.End.Year())
        period = FormatDate(row.Start, "dd.MM.", kInvariantLocale) + "\u2013" + row.EndLabel;
    else
        period = row.StartLabel + "\u2013" + row.EndLabel;
    return "Remove " + row.PersonName + "'s period " + period;
}

// Visits the columns from the narrowest need to the widest and settles them one by one until the
// rest can share equally. With room 100 and needs 10, 50 and 60, an equal part is 33, so the first
// column takes 10; of the 90 left an equal part is 45, which 50 exceeds, so the other two get 45
// each.
std::vector<int> ShareWidthByNeed(int room, std::span<const int> needs) {
    std::vector<int> widths(needs.size(), 0);
    // Without columns there is nothing to divide, and without room every width stays 0.
    if (needs.empty() || room <= 0) return widths;
    std::vector<std::size_t> order(needs.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return needs[a] < needs[b]; });
    int left = room;
    for (std::size_t k = 0; k < order.size(); ++k) {
        const int count = static_cast<int>(order.size() - k);
        // The widest of the rest fits an equal part, or the narrowest does not: the rest share what is left.
        if (needs[order.back()] <= left / count || needs[order[k]] > left / count) {
            // The remainder goes out one unit at a time, so the widths add up to the room exactly:
            // room 100 for three needs of 10 gives 34, 33 and 33. The last column always ends up
            // here, because its need is either within what is left or above it.
            for (std::size_t j = k; j < order.size(); ++j) {
                const int index = static_cast<int>(j - k);
                widths[order[j]] = left / count + (index < left % count ? 1 : 0);
            }
            break;
        }
        widths[order[k]] = needs[order[k]];
        left -= needs[order[k]];
    }
    return widths;
}

std::vector<CoveredMeeting> MeetingsCoveredBy(std::span<const entities::FieldServiceAssignment> assignments,
                                              const entities::UnavailabilityEntry& entry) {
    std::vector<CoveredMeeting> covered;
    // Wrapped as an optional that always holds a value, so a role nobody fills never compares
    // equal to it.
    const Optional<Guid> person = entry.PersonId;
    for (const auto& a : assignments) {
        if (!entry.Covers(a.Date)) continue;
        CoveredMeeting m{a.Date, a.StartTime, {}};
        if (a.ConductorId == person) m.Roles.emplace_back("conductor");
        // With the Kingdom Hall as host the host id is ignored, even if it names this person.
        if (!a.HostIsKingdomHall && a.HostId == person) m.Roles.emplace_back("host");
        if (a.TechnicianId == person) m.Roles.emplace_back("technician");
        if (!m.Roles.empty()) covered.push_back(std::move(m));
    }
    std::stable_sort(covered.begin(), covered.end(), [](const CoveredMeeting& a, const CoveredMeeting& b) {
        return a.Day != b.Day ? a.Day < b.Day : a.Start < b.Start;
    });
    return covered;
}

std::string CoveredMeetingsText(std::string_view personName, std::span<const CoveredMeeting> meetings) {
    if (meetings.empty()) return {};
    constexpr std::size_t kListed = 8;
    const std::string list = FirstAndMore(meetings.size(), kListed, [&](std::size_t i) {
        const CoveredMeeting& m = meetings[i];
        return FieldServiceSchedule::FormatDate(m.Day) + " " + FieldServiceSchedule::FormatTime(m.Start) + " as " +
               AndList(m.Roles);
    });
    return std::string(personName) + " already has " + CountText(meetings.size(), "meeting", "meetings") +
           " in this period: " + list + ". " + (meetings.size() == 1 ? "Its row" : "Their rows") +
           " on the Schedule " + (meetings.size() == 1 ? "is" : "are") +
           " marked until someone else takes the role.";
}

std::string CoveredMeetingsText(storage::IFieldServiceScheduleStore& store, const entities::UnavailabilityEntry& entry,
                                std::string_view personName, std::stop_token stop) {
    // A reversed range covers no day, so the store is not asked.
    if (entry.DateRangeEnd < entry.DateRangeStart) return {};
    const auto stored = store.GetFieldServiceAssignmentsInRange(entry.DateRangeStart, entry.DateRangeEnd, stop);
    // The store selects by date only; picking the person's own meetings happens here.
    return CoveredMeetingsText(personName, MeetingsCoveredBy(stored, entry));
}

}  // namespace tavrel::core::scheduling
