#pragma once
// The fixed catalogue of the 39 standard duties. Their names are looked up by other parts of the
// library and hashed into the duty types' ids, so no name ever changes.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/entities/duties.h"

namespace tavrel::core::entities {

namespace standard_duty_names {
// Midweek meeting: chairman, prayers and the first programme section.
inline constexpr std::string_view kChairman = "Chairman";  // also a weekend duty
inline constexpr std::string_view kPrayer = "Prayer";
inline constexpr std::string_view kSpiritualGems = "Spiritual Gems";
inline constexpr std::string_view kAuxiliaryClassroomCounselor = "Auxiliary Classroom Counselor";
inline constexpr std::string_view kTreasuresTalk = "Treasures Talk";
inline constexpr std::string_view kBibleReading = "Bible Reading";
// Midweek ministry section.
inline constexpr std::string_view kFieldMinistryPart = "Field Ministry Part";
inline constexpr std::string_view kStartingAConversation = "Starting a Conversation";
inline constexpr std::string_view kFollowingUp = "Following Up";
inline constexpr std::string_view kMakingDisciples = "Making Disciples";
inline constexpr std::string_view kExplainingYourBeliefs = "Explaining Your Beliefs";
inline constexpr std::string_view kAssistant = "Assistant";
inline constexpr std::string_view kStudentTalk = "Student Talk";
// Midweek living section.
inline constexpr std::string_view kLivingPart = "Living as Christians Part";
inline constexpr std::string_view kBibleStudyConductor = "Bible Study Conductor";
inline constexpr std::string_view kReader = "Reader";  // also a weekend duty
// Weekend meeting.
inline constexpr std::string_view kPublicTalkSpeaker = "Public Talk Speaker";
inline constexpr std::string_view kWatchtowerStudyConductor = "Watchtower Study Conductor";
inline constexpr std::string_view kClosingPrayer = "Closing Prayer";
inline constexpr std::string_view kHospitality = "Hospitality";
// Field service: the public-witnessing approval and the conductor and technician qualifications first.
inline constexpr std::string_view kPublicWitnessing = "Public Witnessing";
inline constexpr std::string_view kFieldServiceConductor = "Field Service Conductor";
inline constexpr std::string_view kTechnician = "Technician";
inline constexpr std::string_view kTerritoryServant = "Territory Servant";
inline constexpr std::string_view kLiteratureServant = "Literature Servant";
// Meeting tasks.
inline constexpr std::string_view kAttendant = "Attendant";
inline constexpr std::string_view kAudio = "Audio";
inline constexpr std::string_view kVideo = "Video";
inline constexpr std::string_view kMicrophones = "Microphones";
inline constexpr std::string_view kEntranceAttendant = "Entrance Attendant";
inline constexpr std::string_view kPlatform = "Platform";
// Cleaning.
inline constexpr std::string_view kMainHallCleaning = "Main Hall Cleaning";
inline constexpr std::string_view kRestroomCleaning = "Restroom Cleaning";
inline constexpr std::string_view kEntranceCleaning = "Entrance Cleaning";
inline constexpr std::string_view kPlatformCleaning = "Platform Cleaning";
inline constexpr std::string_view kWindowCleaning = "Window Cleaning";
inline constexpr std::string_view kGroundsCare = "Grounds Care";
}  // namespace standard_duty_names

class StandardDutyCatalog {
public:
    // One catalogue entry; equal when section and name are equal (names compared exactly).
    struct StandardDuty {
        DutySection Section;
        std::string Name;

        friend bool operator==(const StandardDuty&, const StandardDuty&) = default;
        // StandardDuty { Section = MidweekTreasures, Name = Chairman }
        std::string ToString() const;
    };

    // The 39 duties in catalogue order: sections 0 to 6 with 6, 7, 3, 6, 5, 6 and 6 entries. Built once.
    static const std::vector<StandardDuty>& Items();
    // Section 4 gives FieldService, 5 MeetingTasks, 6 Cleaning, every other code Program.
    static DutyCategory CategoryFor(DutySection section);
};

}  // namespace tavrel::core::entities

template <>
struct std::hash<tavrel::core::entities::StandardDutyCatalog::StandardDuty> {
    std::size_t operator()(const tavrel::core::entities::StandardDutyCatalog::StandardDuty& d) const noexcept {
        return std::hash<std::int32_t>()(static_cast<std::int32_t>(d.Section)) * 31u ^ std::hash<std::string>()(d.Name);
    }
};
