#pragma once
// The rules of the visit planning form: time entry, the rows' day and choice positions, the outreach rule,
// the lunches a visit shows and keeps, and the save's fixed-order validation into the open visit.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/common/date_time.h"
#include "core/common/guid.h"
#include "core/common/types.h"
#include "core/entities/events.h"
#include "core/entities/people.h"

namespace tavrel::core::events {

// One entry of a day table: the day and its display name.
struct DayEntry {
    DayOfWeek Day;
    std::string_view Label;
};

// What a field-service, pioneer or elders row holds: its day position, the time as typed and its host.
struct SlotInput {
    int DayPosition = 0;
    std::string TimeText;
    Optional<Guid> HostId;
    bool HostIsKingdomHall = false;
    bool HasHost() const { return HostId.has_value() || HostIsKingdomHall; }
    friend bool operator==(const SlotInput&, const SlotInput&) = default;
};

// What an outreach row holds.
struct OutreachInput {
    int DayPosition = 0;
    std::string TimeText;
    int WithPosition = 0;
    int TypePosition = 0;
    Optional<Guid> CompanionId;
    Optional<Guid> TargetId;
    friend bool operator==(const OutreachInput&, const OutreachInput&) = default;
};

// The whole form as the save reads it.
struct VisitForm {
    Date FirstDay;
    Date LastDay;
    std::string OverseerName;
    std::string SpouseName;
    std::vector<SlotInput> Slots;
    std::vector<std::pair<DayOfWeek, Optional<Guid>>> Lunches;
    std::vector<OutreachInput> Outreach;
    std::optional<SlotInput> PioneerMeeting;
    std::optional<SlotInput> EldersMeeting;
    friend bool operator==(const VisitForm&, const VisitForm&) = default;
};

// Where a refused form must change: the input that the refusal names, and its row among the meetings for
// field service or the outreach calls.
struct VisitFormFault {
    enum class Input { LastDay, SlotTime, SlotHost, OutreachTime, PioneerTime, EldersTime };
    Input Where = Input::LastDay;
    int Row = 0;
    friend bool operator==(const VisitFormFault&, const VisitFormFault&) = default;
};

class VisitPlanEditing {
public:
    static constexpr std::string_view kHostRequiredText = "Choose a host (a person or the Kingdom Hall) for each meeting for field service.";
    static constexpr std::string_view kEndBeforeStartText = "The last day cannot be before the first day.";
    static constexpr std::string_view kPioneerMeetingPrefix = "Meeting with the pioneers: ";
    static constexpr std::string_view kEldersMeetingPrefix = "Meeting with the elders: ";
    static constexpr std::string_view kNewVisitName = "Circuit overseer visit";
    static constexpr std::string_view kRangeSeparator = " \u2013 ";
    static constexpr std::string_view kRangeEndFormat = "dd.MM.yyyy";
    // The alternative to the display format: hours without a leading zero.
    static constexpr std::string_view kAlternativeTimeFormat = "H:mm";

    static const std::array<DayEntry, 7>& WeekDays();     // Monday .. Saturday, Sunday
    static const std::array<DayEntry, 5>& LunchDays();    // Wednesday .. Sunday
    static const std::array<DayEntry, 3>& OutreachDays(); // Wednesday .. Friday

    // The first entry with the day, else 0.
    static int DayPosition(std::span<const DayEntry> days, DayOfWeek day);
    // The position clamped into the table (no selection counts as the first entry).
    static DayOfWeek DayAt(std::span<const DayEntry> days, int position);
    // Positions of the two outreach choices: the value itself when 0 or 1, else 0; read back clamped.
    static int ChoicePosition(std::int32_t value);
    static int ClampChoice(int position);
    // With the spouse the call is always untargeted.
    static entities::CoOutreachType EffectiveType(entities::CoOutreachWith with, entities::CoOutreachType type);

    // A row whose time is no time fails with the invalid-time text (core/common/time_entry.h): the meeting
    // suffix for a meeting, the outreach suffix for a call.
    static bool TryBuildSlot(const SlotInput& row, entities::CoFieldServiceSlot& slot, std::string& error);
    static bool TryBuildOutreach(const OutreachInput& row, entities::CoOutreachSlot& slot, std::string& error);
    // No host: true with no meeting; otherwise the row's slot as the meeting, or its error.
    template <class Meeting>
    static bool TryBuildMeeting(const std::optional<SlotInput>& row, std::optional<Meeting>& meeting,
                                std::string& error) {
        meeting.reset();
        if (!row || !row->HasHost()) return true;
        entities::CoFieldServiceSlot slot;
        if (!TryBuildSlot(*row, slot, error)) return false;
        meeting = Meeting(slot.Day, slot.Time, slot.HostId, slot.HostIsKingdomHall);
        return true;
    }

    // The person of the first lunch of the day, or none.
    static Optional<Guid> LunchPersonFor(const entities::RidedorudureEvent& visit, DayOfWeek day);
    // The rows that have a person, in row order.
    static std::vector<entities::CoLunchSlot> LunchPlanOf(
        std::span<const std::pair<DayOfWeek, Optional<Guid>>> lunches);

    // Validates the form in its fixed order and writes it into the visit. With the full programme off the
    // lunches, outreach and both meetings are left exactly as stored. False with the first error; a failure in
    // the dates or the field-service rows leaves the visit unchanged.
    // `fault`, when given, is set to where the refused form must change.
    static bool ApplyForm(entities::RidedorudureEvent& visit, const VisitForm& form, bool fullProgram, Instant now,
                          std::string& error, VisitFormFault* fault = nullptr);

    // The first day, and when the last differs the separator and the last day.
    static std::string RangeLabel(const entities::RidedorudureEvent& visit);
    // The visit as a screen reader says it: its dates, its overseer (or "no name") and, when it holds any of
    // the lunches, outreach calls or meetings with the pioneers or the elders, "full programme".
    static std::string SpokenVisit(const entities::RidedorudureEvent& visit);
    // The visit of `newestFirst` that a list of them opens on: the one under way today, else the next to come,
    // else the latest; -1 without visits.
    static int CurrentVisit(std::span<const entities::RidedorudureEvent> newestFirst, Date today);
    // The visits (type 4) latest first; equal first days keep their order.
    static std::vector<entities::RidedorudureEvent> VisitsNewestFirst(std::vector<entities::RidedorudureEvent> events);
    // The coming Tuesday (today on a Tuesday) to the Sunday after, with the new-visit defaults.
    static entities::RidedorudureEvent NewVisit(Date today, Instant utcNow);
    // Trimmed; none when blank.
    static Text TrimmedName(std::string_view typed);
};

// The people lists of the page: the active people by name, and of them the hosts and the appointed men.
struct VisitPeople {
    // Who may go along on an outreach call, and why nobody can when the list is empty.
    static constexpr std::string_view kCompanionsText = "Active elders and ministerial servants";
    static constexpr std::string_view kNoCompanionsText =
        "Only active elders and ministerial servants can go along on a call, and no active person is one.";
    std::vector<entities::Person> People;
    std::vector<entities::Person> Hosts;
    std::vector<entities::Person> Companions;
    static VisitPeople From(std::vector<entities::Person> all);
};

// The meetings of a visit that have a host; the host chooser asks who hosts the one it is for.
enum class VisitMeeting { FieldService, Pioneers, Elders };
std::string_view HostQuestion(VisitMeeting meeting);

}  // namespace tavrel::core::events
