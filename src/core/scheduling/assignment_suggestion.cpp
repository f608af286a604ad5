/*
 * Ranks the people who could take one roster slot. SuggestCandidates reads the slot's duty type,
 * the events of the window and the people from the repository, folds the window into one history
 * per person, and drops whoever is inactive, not eligible or already placed in the event's week.
 * The rest become profiles for RankCandidates, which sorts them and copies the persons out. The
 * folding goes through Count, shared with SummarizeAssignmentHistory, so both give the same
 * figures.
 */
#include "core/scheduling/assignment_suggestion.h"

#include <algorithm>
#include <unordered_map>

#include "core/common/errors.h"
#include "core/scheduling/roster_slots.h"

namespace tavrel::core::scheduling {

using entities::Person;
using entities::ScheduleEvent;

// The calendar week decides, not the distance in days: a Sunday and the Monday after it do not
// clash, while that Monday and the Sunday six days later do. No other dates gives false.
bool DoubleBookingCheck::WouldDoubleBook(Date date, std::span<const Date> others) {
    return std::any_of(others.begin(), others.end(), [&](Date d) { return AreInTheSameWeek(date, d); });
}

std::vector<Person> AssignmentSuggestionEngine::RankCandidates(std::span<const CandidateProfile> profiles) {
    std::vector<const CandidateProfile*> order;
    for (const CandidateProfile& p : profiles) order.push_back(&p);
    std::stable_sort(order.begin(), order.end(), [](const CandidateProfile* a, const CandidateProfile* b) {
        if (a->ReportedUnavailable != b->ReportedUnavailable) return !a->ReportedUnavailable;
        // A person who never served counts as Date::MinValue() and so precedes every later date.
        // With A last serving on 5 March, B never, and C never but reported unavailable, the order
        // is B, A, C.
        return a->LastServedOnThisDuty.value_or(Date::MinValue()) <
               b->LastServedOnThisDuty.value_or(Date::MinValue());
    });
    std::vector<Person> ranked;
    ranked.reserve(order.size());
    for (const CandidateProfile* p : order) ranked.push_back(*p->Person);
    return ranked;
}

namespace {

// One slot of the window in a person's summary; the slot being filled does not count.
void Count(AssignmentSuggestionService::HistorySummary& summary, const ScheduleEvent& e,
           const entities::AssignmentSlot& slot, const Guid& slotId, const Guid& dutyTypeId) {
    // Without this the present holder of the slot would clash with their own assignment and drop
    // out of the suggestions.
    if (slot.Id == slotId) return;
    summary.Dates.push_back(e.Date);
    // Dates takes slots of every duty, LastServed those of the given duty alone. The comparison
    // keeps the latest date even when the events are not in date order.
    if (slot.DutyTypeId == dutyTypeId && (!summary.LastServed || e.Date > *summary.LastServed))
        summary.LastServed = e.Date;
}

}  // namespace

AssignmentSuggestionService::HistorySummary AssignmentSuggestionService::SummarizeAssignmentHistory(
    std::span<const ScheduleEvent> events, const Guid& personId, const Guid& slotId, const Guid& dutyTypeId) {
    HistorySummary summary;
    for (const ScheduleEvent& e : events)
        for (const auto& slot : e.Slots)
            if (slot.AssignedPersonId == personId) Count(summary, e, slot, slotId, dutyTypeId);
    return summary;
}

bool AssignmentSuggestionService::IsReportedUnavailable(const Guid& personId, Date date,
                                                        std::stop_token stop) {
    const auto entries = repository_.Absences().GetUnavailabilityForPerson(personId, stop);
    return std::any_of(entries.begin(), entries.end(), [&](const auto& u) { return u.Covers(date); });
}

std::vector<Person> AssignmentSuggestionService::SuggestCandidates(const ScheduleEvent& event,
                                                                   const Guid& slotId, Date firstDay,
                                                                   Date lastDay, std::stop_token stop) {
    const entities::AssignmentSlot& slot = FindSlot(event, slotId);
    const auto dutyType = repository_.Duties().FindDutyType(slot.DutyTypeId, stop);
    if (!dutyType) throw InvalidOperationError(MissingDutyTypeMessage(slot.Id, slot.DutyTypeId));
    const entities::EligibilityRule rule = dutyType->EligibilityRule.value_or(entities::EligibilityRule{});

    const auto window = repository_.ScheduleEvents().GetScheduleEventsInRange(firstDay, lastDay, stop);
    const auto people = repository_.People().GetAllPeople(stop);
    // Every person's summary in one pass over the window, as SummarizeAssignmentHistory gives it.
    std::unordered_map<Guid, HistorySummary> histories;
    for (const ScheduleEvent& e : window)
        for (const auto& s : e.Slots)
            if (s.AssignedPersonId) Count(histories[*s.AssignedPersonId], e, s, slot.Id, slot.DutyTypeId);
    const HistorySummary none;

    std::vector<CandidateProfile> profiles;
    for (const Person& person : people) {
        if (person.Status != entities::PersonStatus::Active || !rule.IsEligible(person)) continue;
        const auto found = histories.find(person.Id);
        const HistorySummary& history = found == histories.end() ? none : found->second;
        // The dates come from the stored window, not from the event passed in, so firstDay to
        // lastDay has to span the event's whole week for every clash in it to show.
        if (DoubleBookingCheck::WouldDoubleBook(event.Date, history.Dates)) continue;
        // The profile points into people, which therefore has to live until RankCandidates has
        // copied the persons. The absences are read here, after the other filters, to spare a
        // query for each person already dropped.
        profiles.push_back({&person, history.LastServed, IsReportedUnavailable(person.Id, event.Date, stop)});
    }
    return AssignmentSuggestionEngine::RankCandidates(profiles);
}

}  // namespace tavrel::core::scheduling
