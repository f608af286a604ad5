/*
 * Turns the rows of the visit form into a stored visit, and derives labels, list order and the
 * opening position from stored visits. ApplyForm drives a save: it checks the dates, has the
 * TryBuild methods turn each row into a slot or an error text, and stamps the visit last. Rows
 * hold positions instead of days, so a position has meaning only with the day table it was chosen
 * from. CurrentVisit relies on the descending order that VisitsNewestFirst produces.
 */
#include "core/events/visit_plan_editing.h"

#include <algorithm>

#include "core/common/date_format.h"
#include "core/common/display_formats.h"
#include "core/common/text_scan.h"
#include "core/common/time_entry.h"
#include "core/events/ridedorudure_event_rules.h"

namespace tavrel::core::events {

using namespace entities;

namespace {

// The enum value indexes kDayNames, so that table must follow the numbering of DayOfWeek. The
// order of the tables below is free of this, because each entry carries its own day and label.
constexpr DayEntry Entry(DayOfWeek day) { return {day, kDayNames[static_cast<std::size_t>(day)]}; }

}  // namespace

const std::array<DayEntry, 7>& VisitPlanEditing::WeekDays() {
    // Built once on the first call and kept until the program ends, so references and spans over
    // it stay valid.
    static const std::array<DayEntry, 7> days = {
        Entry(DayOfWeek::Monday),   Entry(DayOfWeek::Tuesday),  Entry(DayOfWeek::Wednesday), Entry(DayOfWeek::Thursday),
        Entry(DayOfWeek::Friday),   Entry(DayOfWeek::Saturday), Entry(DayOfWeek::Sunday)};
    return days;
}

const std::array<DayEntry, 5>& VisitPlanEditing::LunchDays() {
    static const std::array<DayEntry, 5> days = {Entry(DayOfWeek::Wednesday), Entry(DayOfWeek::Thursday),
                                                 Entry(DayOfWeek::Friday), Entry(DayOfWeek::Saturday),
                                                 Entry(DayOfWeek::Sunday)};
    return days;
}

// Position 0 is Wednesday here and in LunchDays, but Monday in WeekDays. Adding a day at the front
// would shift the meaning of positions already held by a form.
const std::array<DayEntry, 3>& VisitPlanEditing::OutreachDays() {
    static const std::array<DayEntry, 3> days = {Entry(DayOfWeek::Wednesday), Entry(DayOfWeek::Thursday),
                                                 Entry(DayOfWeek::Friday)};
    return days;
}

int VisitPlanEditing::DayPosition(std::span<const DayEntry> days, DayOfWeek day) {
    for (std::size_t i = 0; i < days.size(); ++i)
        if (days[i].Day == day) return static_cast<int>(i);
    // A day outside the table looks the same as a hit on the first entry: Monday looked up in
    // LunchDays gives 0, which DayAt reads back as Wednesday.
    return 0;
}

// The table must not be empty, as the upper bound would then be -1. With the seven week days,
// position -1 gives Monday and 9 gives Sunday.
DayOfWeek VisitPlanEditing::DayAt(std::span<const DayEntry> days, int position) {
    int last = static_cast<int>(days.size()) - 1;
    return days[static_cast<std::size_t>(std::clamp(position, 0, last))].Day;
}

// Differs from ClampChoice for values above 1: a stored 2 becomes 0 here, while a position of 2 is
// clamped to 1.
int VisitPlanEditing::ChoicePosition(std::int32_t value) { return value == 1 ? 1 : 0; }
int VisitPlanEditing::ClampChoice(int position) { return std::clamp(position, 0, 1); }

CoOutreachType VisitPlanEditing::EffectiveType(CoOutreachWith with, CoOutreachType type) {
    return with == CoOutreachWith::Spouse ? CoOutreachType::Untargeted : type;
}

// The time is checked before the host, and ApplyForm's slotFault depends on that order to name the
// right input. The slot is assigned only on success.
bool VisitPlanEditing::TryBuildSlot(const SlotInput& row, CoFieldServiceSlot& slot, std::string& error) {
    auto time = ParseTimeEntry(row.TimeText);
    if (!time) {
        error = InvalidTimeText(row.TimeText, kMeetingTimeSuffix);
        return false;
    }
    if (!row.HasHost()) {
        error = std::string(kHostRequiredText);
        return false;
    }
    slot = CoFieldServiceSlot(DayAt(WeekDays(), row.DayPosition), *time, row.HostId, row.HostIsKingdomHall);
    error.clear();
    return true;
}

// Only the time can refuse an outreach row, which is why ApplyForm reports OutreachTime for each
// failure here.
bool VisitPlanEditing::TryBuildOutreach(const OutreachInput& row, CoOutreachSlot& slot, std::string& error) {
    auto time = ParseTimeEntry(row.TimeText);
    if (!time) {
        error = InvalidTimeText(row.TimeText, kOutreachTimeSuffix);
        return false;
    }
    auto with = static_cast<CoOutreachWith>(ClampChoice(row.WithPosition));
    auto type = EffectiveType(with, static_cast<CoOutreachType>(ClampChoice(row.TypePosition)));
    // Tested against the effective type, so a target left in the row is dropped once the call is
    // with the spouse or untargeted. The companion is passed on unchanged.
    Optional<Guid> target = type == CoOutreachType::Targeted ? row.TargetId : std::nullopt;
    slot = CoOutreachSlot(DayAt(OutreachDays(), row.DayPosition), *time, with, type, row.CompanionId, target);
    error.clear();
    return true;
}

Optional<Guid> VisitPlanEditing::LunchPersonFor(const RidedorudureEvent& visit, DayOfWeek day) {
    for (const auto& lunch : visit.LunchPlan)
        if (lunch.Day == day) return lunch.PersonId;
    return std::nullopt;
}

std::vector<CoLunchSlot> VisitPlanEditing::LunchPlanOf(std::span<const std::pair<DayOfWeek, Optional<Guid>>> lunches) {
    std::vector<CoLunchSlot> plan;
    // A day without a person gets no slot at all, and LunchPersonFor then answers none for it. Two
    // rows for one day are both kept, but LunchPersonFor returns the first.
    for (const auto& [day, person] : lunches)
        if (person) plan.emplace_back(day, person);
    return plan;
}

Text VisitPlanEditing::TrimmedName(std::string_view typed) {
    std::string_view trimmed = TrimAsciiSpace(typed);
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}

bool VisitPlanEditing::ApplyForm(RidedorudureEvent& visit, const VisitForm& form, bool fullProgram, Instant now,
                                 std::string& error, VisitFormFault* fault) {
    using Input = VisitFormFault::Input;
    auto refuse = [&](Input where, int row = 0) {
        if (fault) *fault = VisitFormFault{where, row};
        return false;
    };
    // A row refused for its time, else for its host (TryBuildSlot's order).
    auto slotFault = [](const SlotInput& row) { return ParseTimeEntry(row.TimeText) ? Input::SlotHost : Input::SlotTime; };
    if (form.LastDay < form.FirstDay) {
        error = std::string(kEndBeforeStartText);
        return refuse(Input::LastDay);
    }
    // Collected apart from the visit, so that a refusal in a later row leaves the stored plan,
    // dates and names as they were.
    std::vector<CoFieldServiceSlot> slots;
    for (std::size_t i = 0; i < form.Slots.size(); ++i) {
        CoFieldServiceSlot slot;
        if (!TryBuildSlot(form.Slots[i], slot, error))
            return refuse(slotFault(form.Slots[i]), static_cast<int>(i));
        slots.push_back(slot);
    }
    // From here on the visit is being changed. A refusal further down returns with these fields
    // already written, but with UpdatedAt still at its old value.
    visit.StartDate = form.FirstDay;
    visit.EndDate = form.LastDay;
    visit.SingleDay = form.LastDay == form.FirstDay;
    visit.CircuitOverseerName = TrimmedName(form.OverseerName);
    visit.CircuitOverseerSpouseName = TrimmedName(form.SpouseName);
    visit.FieldServicePlan = std::move(slots);
    if (fullProgram) {
        visit.LunchPlan = LunchPlanOf(form.Lunches);
        std::vector<CoOutreachSlot> outreach;
        for (std::size_t i = 0; i < form.Outreach.size(); ++i) {
            CoOutreachSlot slot;
            if (!TryBuildOutreach(form.Outreach[i], slot, error))
                return refuse(Input::OutreachTime, static_cast<int>(i));
            outreach.push_back(slot);
        }
        visit.OutreachPlan = std::move(outreach);
        std::optional<CoPioneerMeetingSlot> pioneers;
        // A missing row or one without a host succeeds with no meeting, so saving it clears a
        // meeting stored earlier.
        if (!TryBuildMeeting(form.PioneerMeeting, pioneers, error)) {
            // TryBuildSlot's text does not say which meeting it concerns; the prefix adds that.
            error = std::string(kPioneerMeetingPrefix) + error;
            return refuse(Input::PioneerTime);  // a meeting without a host is none: only its time refuses it
        }
        visit.PioneerMeeting = pioneers;
        std::optional<CoEldersMeetingSlot> elders;
        if (!TryBuildMeeting(form.EldersMeeting, elders, error)) {
            error = std::string(kEldersMeetingPrefix) + error;
            return refuse(Input::EldersTime);
        }
        visit.EldersMeeting = elders;
    }
    visit.UpdatedAt = now;
    error.clear();
    return true;
}

std::string VisitPlanEditing::RangeLabel(const RidedorudureEvent& visit) {
    Date last = RidedorudureEventRules::InclusiveEnd(visit);
    std::string label = FormatDate(visit.StartDate, kDateFormat);
    if (last == visit.StartDate) return label;
    return label + std::string(kRangeSeparator) + FormatDate(last, kRangeEndFormat);
}

std::string VisitPlanEditing::SpokenVisit(const RidedorudureEvent& visit) {
    std::string text = RangeLabel(visit) + ", ";
    text += visit.CircuitOverseerName && !visit.CircuitOverseerName->empty() ? *visit.CircuitOverseerName
                                                                              : std::string("no name");
    const bool full = !visit.LunchPlan.empty() || !visit.OutreachPlan.empty() || visit.PioneerMeeting ||
                      visit.EldersMeeting;
    if (full) text += ", full programme";
    return text;
}

// Needs the list sorted by descending start. With visits on the 20th to 25th and the 13th to 18th,
// today the 14th passes the first as still to come and stops at the second, giving 1. On the 19th
// the second is over, so the answer stays 0; on the 30th the loop ends at once and 0 is the latest
// visit.
int VisitPlanEditing::CurrentVisit(std::span<const RidedorudureEvent> newestFirst, Date today) {
    int current = newestFirst.empty() ? -1 : 0;
    for (std::size_t i = 0; i < newestFirst.size(); ++i) {
        const RidedorudureEvent& visit = newestFirst[i];
        if (RidedorudureEventRules::InclusiveEnd(visit) < today) break;  // this one and the rest are over
        current = static_cast<int>(i);  // under way or to come: the earliest such is the last seen
        if (visit.StartDate <= today) break;
    }
    return current;
}

std::vector<RidedorudureEvent> VisitPlanEditing::VisitsNewestFirst(std::vector<RidedorudureEvent> events) {
    std::vector<RidedorudureEvent> visits;
    for (auto& e : events)
        if (e.Type == RidedorudureEventType::CircuitOverseerVisit) visits.push_back(std::move(e));
    std::stable_sort(visits.begin(), visits.end(),
                     [](const RidedorudureEvent& a, const RidedorudureEvent& b) { return a.StartDate > b.StartDate; });
    return visits;
}

RidedorudureEvent VisitPlanEditing::NewVisit(Date today, Instant utcNow) {
    int w = static_cast<int>(today.GetDayOfWeek());
    // Tuesday is 2, so a Friday (5) gives (2 - 5 + 7) % 7 = 4 days ahead and a Tuesday gives 0.
    // Without the 7, the remainder would be negative later in the week and the visit would start
    // in the past.
    Date first = today.AddDays((2 - w + 7) % 7);
    RidedorudureEvent visit;
    visit.Id = Guid::NewGuid();
    visit.Type = RidedorudureEventType::CircuitOverseerVisit;
    visit.Name = std::string(kNewVisitName);
    visit.StartDate = first;
    visit.EndDate = first.AddDays(5);
    visit.SingleDay = false;
    visit.UpdatedAt = utcNow;
    visit.UpdatedBy = Guid();
    return visit;
}

VisitPeople VisitPeople::From(std::vector<Person> all) {
    VisitPeople lists;
    for (auto& p : all)
        if (p.Status == PersonStatus::Active) lists.People.push_back(std::move(p));
    SortByName(lists.People);
    // Filtering after the sort gives Hosts and Companions the same name order without sorting
    // again. They hold copies, so changing a person in one list does not change the others.
    for (const auto& p : lists.People) {
        if (p.CanHostFieldService) lists.Hosts.push_back(p);
        auto privilege = static_cast<std::int32_t>(p.Privilege);
        // kCompanionsText and kNoCompanionsText describe this condition to the user, so they must
        // change together with it.
        if (privilege == 3 || privilege == 4) lists.Companions.push_back(p);
    }
    return lists;
}

std::string_view HostQuestion(VisitMeeting meeting) {
    switch (meeting) {
        case VisitMeeting::Pioneers: return "Who hosts the meeting with the pioneers?";
        case VisitMeeting::Elders: return "Who hosts the meeting with the elders?";
        case VisitMeeting::FieldService: break;
    }
    // Reached for FieldService, and also for a value outside the enum, so the function returns a
    // question in each case.
    return "Who hosts the meeting for field service?";
}

}  // namespace tavrel::core::events
