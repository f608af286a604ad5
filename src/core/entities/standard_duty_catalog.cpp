/*
 * Builds the fixed duty list on first use and maps sections to categories. Items hands out one
 * shared, constant list whose order carries meaning, because WeekPublishState::TaskAreaForDuty
 * reads positions among the meeting tasks. Chairman and Reader each occur in two sections, so a
 * name alone does not identify an entry.
 */
#include "core/entities/standard_duty_catalog.h"

#include <fmt/format.h>

namespace tavrel::core::entities {

const std::vector<StandardDutyCatalog::StandardDuty>& StandardDutyCatalog::Items() {
    namespace n = standard_duty_names;
    // A function-local static is initialised once even when several threads make the first call
    // together.
    static const std::vector<StandardDuty> items = [] {
        std::vector<StandardDuty> list;
        auto add = [&](DutySection section, std::initializer_list<std::string_view> names) {
            for (auto name : names) list.push_back({section, std::string(name)});
        };
        add(DutySection::MidweekTreasures, {n::kChairman, n::kPrayer, n::kSpiritualGems, n::kAuxiliaryClassroomCounselor,
                                            n::kTreasuresTalk, n::kBibleReading});
        add(DutySection::MidweekMinistry, {n::kFieldMinistryPart, n::kStartingAConversation, n::kFollowingUp,
                                           n::kMakingDisciples, n::kExplainingYourBeliefs, n::kAssistant,
                                           n::kStudentTalk});
        add(DutySection::MidweekLiving, {n::kLivingPart, n::kBibleStudyConductor, n::kReader});
        add(DutySection::Weekend, {n::kPublicTalkSpeaker, n::kWatchtowerStudyConductor, n::kChairman, n::kReader,
                                   n::kClosingPrayer, n::kHospitality});
        add(DutySection::FieldService, {n::kPublicWitnessing, n::kFieldServiceConductor, n::kTechnician,
                                        n::kTerritoryServant, n::kLiteratureServant});
        // Inserting or reordering names here would move duties between the two task areas; a name
        // added at the end belongs to neither.
        add(DutySection::MeetingTasks,
            {n::kAttendant, n::kAudio, n::kVideo, n::kMicrophones, n::kEntranceAttendant, n::kPlatform});
        add(DutySection::Cleaning, {n::kMainHallCleaning, n::kRestroomCleaning, n::kEntranceCleaning,
                                    n::kPlatformCleaning, n::kWindowCleaning, n::kGroundsCare});
        return list;
    }();
    return items;
}

DutyCategory StandardDutyCatalog::CategoryFor(DutySection section) {
    switch (section) {
        case DutySection::FieldService: return DutyCategory::FieldService;
        case DutySection::MeetingTasks: return DutyCategory::MeetingTasks;
        case DutySection::Cleaning: return DutyCategory::Cleaning;
        // Takes in the midweek and weekend sections as well as any unlisted code.
        default: return DutyCategory::Program;
    }
}

std::string StandardDutyCatalog::StandardDuty::ToString() const {
    // Doubled braces print as single ones. The entities:: qualifier is needed because the member
    // ToString hides the namespace function of that name.
    return fmt::format("StandardDuty {{ Section = {}, Name = {} }}", entities::ToString(Section), Name);
}

}  // namespace tavrel::core::entities
