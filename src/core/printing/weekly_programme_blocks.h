#pragma once
// What the weekly printouts share (the meeting dates of a printed week, the meeting duties by catalogue name,
// the parts of a programme section and the texts of the weekend talk), and the inputs of the programme's
// week blocks.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/common/culture.h"
#include "core/entities/duties.h"
#include "core/entities/events.h"
#include "core/entities/meetings.h"
#include "core/entities/public_talks.h"
#include "core/storage/repository.h"

namespace tavrel::core::printing {

// The days of one printed week. The meeting days are counted from its first day, whatever weekday that is.
struct MeetingWeek {
    MeetingWeek(Date first, DayOfWeek midweekDay, DayOfWeek weekendDay);
    Date First, Last, Midweek, Weekend;
};

// The weekday of a stored meeting schedule, or the fallback when there is none.
DayOfWeek MeetingDay(const std::optional<entities::RidedorudureMeetingSchedule>& schedule,
                     DayOfWeek fallback);

// Ids of the meeting duties (duty types of the meeting-tasks section) by name: names that differ only in
// letter case in the current culture are one name, and the first duty type of a name wins.
class MeetingDutyIds {
public:
    explicit MeetingDutyIds(const std::vector<entities::DutyType>& dutyTypes);
    std::optional<Guid> Find(std::string_view name) const;

private:
    CultureCollator collator_;
    std::unordered_map<std::string, Guid> ids_;
};

// The first five meeting tasks of the standard duty catalogue: the duties that the weekly printouts show.
const std::array<std::string, 5>& PrintedMeetingDuties();

using PersonNameOf = std::function<std::string(const Optional<Guid>&)>;

// The people on the named duty on the date, by position, each through `name`; empty names are left out and
// the rest joined by the list separator. Nothing when no meeting duty has that name.
std::string TaskPeople(const std::vector<entities::MeetingTaskAssignment>& tasks, const MeetingDutyIds& ids,
                       std::string_view dutyName, Date date, const PersonNameOf& name);

// One table row of two label and value pairs, all four escaped.
std::string LabelPairRow(std::string_view label1, std::string_view value1, std::string_view label2,
                         std::string_view value2);

// The meeting's parts of one section by ordinal; equal ordinals keep their stored order.
std::vector<const entities::LifeAndMinistryPart*> SectionParts(
    const entities::LifeAndMinistryMeeting& meeting, entities::MeetingSection section);
// The number prefix and the title of a part (the study's fixed title for the ridedorudure Bible study), as
// plain text.
std::string PartLabel(const entities::LifeAndMinistryPart& part);
// The minutes fragment of a part's head; nothing when it has no minutes.
std::string PartMinutes(const entities::LifeAndMinistryPart& part);

// The talk and the speaker of a weekend meeting without a special label. The outlines, speakers and other
// ridedorudures are read only when the talk names one and has no override for it.
struct WeekendTalk {
    std::string Title;
    std::string Speaker;
    std::string SpeakerRidedorudure;
};
WeekendTalk ReadWeekendTalk(storage::IRidedorudureRepository& repository,
                            const entities::PublicTalkMeeting& talk);

// The document-wide inputs of the programme's week blocks.
struct WeekProgrammeInput {
    std::unordered_map<Guid, std::string> Names;  // person id to display name, every person
    std::vector<entities::DutyType> DutyTypes;
    DayOfWeek MidweekDay = DayOfWeek::Wednesday;
    DayOfWeek WeekendDay = DayOfWeek::Sunday;
    std::optional<TimeOfDay> MidweekStart;  // none: 18:00
    std::vector<entities::RidedorudureEvent> Events;
};

// The fixed texts of the week blocks.
namespace week_texts {
inline constexpr std::string_view kPartNumberSeparator = ". ";
inline constexpr std::string_view kStudyTitle = "Ridedorudure Bible Study";
inline constexpr std::string_view kMinutesOpen = " (";
inline constexpr std::string_view kMinutesClose = " min.)";
inline constexpr std::string_view kMidweekTitle = "Midweek meeting";
inline constexpr std::string_view kWeekendTitle = "Weekend meeting";
inline constexpr std::string_view kChairmanLabel = "Chairman:";
inline constexpr std::string_view kOpeningSongLabel = "Song and opening prayer";
inline constexpr std::string_view kOpeningPrayerLabel = "Opening prayer:";
inline constexpr std::string_view kMiddleSongLabel = "Song";
inline constexpr std::string_view kClosingSongLabel = "Closing comments and song";
inline constexpr std::string_view kClosingPrayerLabel = "Closing prayer:";
inline constexpr std::string_view kSongSuffix = ". song";
inline constexpr std::string_view kTreasuresTitle = "Treasures from God's Word";
inline constexpr std::string_view kMinistryTitle = "Apply Yourself to the Field Ministry";
inline constexpr std::string_view kMinistryRight = "Main hall";
inline constexpr std::string_view kLivingTitle = "Living as Christians";
inline constexpr std::string_view kConductorLabel = "Conductor:";
inline constexpr std::string_view kReaderLabel = "Reader:";
inline constexpr std::string_view kDefaultOverseer = "Circuit overseer";
inline constexpr std::string_view kServiceTalkPrefix = "Service talk: ";
inline constexpr std::string_view kServiceTalk = "Service talk";
inline constexpr std::string_view kConcludingTalkPrefix = "Concluding talk: ";
inline constexpr std::string_view kConcludingTalk = "Concluding talk";
inline constexpr std::string_view kTalkTitle = "Public talk";
inline constexpr std::string_view kVisitTalkPlaceholder = "Public talk of the circuit overseer";
inline constexpr std::string_view kStudyBlockTitle = "Watchtower Study";
inline constexpr std::string_view kVisitStudyBlockTitle = "Circuit overseer's visit";
inline constexpr std::string_view kSpeakerSeparator = " \u00b7 ";
inline constexpr std::string_view kNothingText = "Nothing entered.";
inline constexpr std::string_view kUnknownGroup = "?";
}  // namespace week_texts

}  // namespace tavrel::core::printing
