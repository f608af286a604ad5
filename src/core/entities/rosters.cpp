/*
 * Holds the rules behind duty rosters: whether a cadence covers a date, which id a week's
 * publication row has, and which module a duty belongs to. For codes outside the enums the text
 * functions fall back to the number, while Matches throws. TaskAreaForDuty depends on the order of
 * the standard duty catalogue.
 */
#include "core/entities/rosters.h"

#include <fmt/format.h>

#include "core/common/errors.h"
#include "core/common/text_forms.h"
#include "core/entities/standard_duty_catalog.h"
#include "core/common/deterministic_guid.h"

namespace tavrel::core::entities {

std::string ToString(CadenceKind kind) {
    switch (kind) {
        case CadenceKind::Weekly:
            return "Weekly";
        case CadenceKind::NthWeekOfMonth:
            return "NthWeekOfMonth";
    }
    return std::to_string(static_cast<std::int32_t>(kind));
}

// Counts blocks of seven days from the first of the month, not calendar weeks: days 1 to 7 give 1,
// day 8 gives 2, day 29 gives 5.
std::int32_t Cadence::OccurrenceOfMonth(Date date) { return (date.Day() - 1) / 7 + 1; }

bool Cadence::Matches(Date date) const {
    switch (Kind) {
        case CadenceKind::Weekly:
            return true;
        case CadenceKind::NthWeekOfMonth:
            // Without a WeekOfMonth no date matches.
            return WeekOfMonth && OccurrenceOfMonth(date) == *WeekOfMonth;
    }
    throw NotSupportedError(fmt::format("Cadence kind {} is not supported.", ToString(Kind)));
}

Guid WeekPublishState::MakeId(Date weekStart, ScheduleModule module) {
    // The module's numeric code is part of the text behind the id, so renumbering ScheduleModule
    // or altering the prefix, separator or date format would detach existing rows from their
    // weeks.
    return DeterministicGuid::Create(fmt::format("{}{}{}{}", kWeekPublishStateIdPrefix,
                                                          weekStart.ToIsoString(), kKeySeparator,
                                                          static_cast<std::int32_t>(module)));
}

Optional<ScheduleModule> WeekPublishState::TaskAreaForDuty(const Text& dutyName) {
    if (!dutyName) return std::nullopt;
    // Position among the catalogue's meeting tasks: 0 and 4 are area one, 1 to 3 area two.
    int position = 0;
    for (const auto& duty : StandardDutyCatalog::Items()) {
        if (duty.Section != DutySection::MeetingTasks) continue;
        if (duty.Name == *dutyName) {
            if (position == 0 || position == 4) return ScheduleModule::TaskAreaOne;
            if (position >= 1 && position <= 3) return ScheduleModule::TaskAreaTwo;
            return std::nullopt;
        }
        // Counts meeting tasks only: Attendant is 0, Audio, Video and Microphones are 1 to 3,
        // Entrance Attendant is 4, and Platform at 5 belongs to no area.
        ++position;
    }
    return std::nullopt;
}

std::string WeekPublishState::Label(ScheduleModule module) {
    switch (module) {
        case ScheduleModule::Midweek:
            return "Midweek meeting";
        case ScheduleModule::Weekend:
            return "Weekend meeting";
        case ScheduleModule::TaskAreaOne:
            return "Meeting tasks (area 1)";
        case ScheduleModule::TaskAreaTwo:
            return "Meeting tasks (area 2)";
        case ScheduleModule::Cleaning:
            return std::string(kCleaningTitle);
        case ScheduleModule::ModuleFive:
            return "Additional area";
    }
    return std::to_string(static_cast<std::int32_t>(module));
}

}  // namespace tavrel::core::entities
