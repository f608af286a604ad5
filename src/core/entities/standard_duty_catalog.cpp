#include "core/entities/standard_duty_catalog.h"

namespace tavrel::core::entities {

const std::vector<StandardDutyCatalog::StandardDuty>& StandardDutyCatalog::Items() {
    using S = DutySection;
    static const std::vector<StandardDuty> items{
        {S::MidweekTreasures, "Chairman"},
        {S::MidweekTreasures, "Prayer"},
        {S::MidweekTreasures, "Treasures Talk"},
        {S::MidweekTreasures, "Auxiliary Classroom Counselor"},
        {S::MidweekTreasures, "Spiritual Gems"},
        {S::MidweekTreasures, "Bible Reading"},
        {S::MidweekMinistry, "Starting a Conversation"},
        {S::MidweekMinistry, "Following Up"},
        {S::MidweekMinistry, "Making Disciples"},
        {S::MidweekMinistry, "Explaining Your Beliefs"},
        {S::MidweekMinistry, "Student Talk"},
        {S::MidweekMinistry, "Assistant"},
        {S::MidweekMinistry, "Ministry Talk"},
        {S::MidweekLiving, "Living Part"},
        {S::MidweekLiving, "Bible Study Conductor"},
        {S::MidweekLiving, "Reader"},
        {S::Weekend, "Watchtower Study Conductor"},
        {S::Weekend, "Speaker Hospitality"},
        {S::Weekend, "Chairman"},
        {S::Weekend, "Reader"},
        {S::Weekend, "Closing Prayer"},
        {S::Weekend, "Public Talk Speaker"},
        {S::FieldService, "Public Witnessing"},
        {S::FieldService, "Meeting Conductor"},
        {S::FieldService, "Technician"},
        {S::FieldService, "Field Service Host"},
        {S::FieldService, "Cart Coordinator"},
        {S::MeetingTasks, "Attendant"},
        {S::MeetingTasks, "Microphones"},
        {S::MeetingTasks, "Audio"},
        {S::MeetingTasks, "Video"},
        {S::MeetingTasks, "Entrance Attendant"},
        {S::MeetingTasks, "Online Host"},
        {S::Cleaning, "Main Hall Cleaning"},
        {S::Cleaning, "Restroom Cleaning"},
        {S::Cleaning, "Entrance Cleaning"},
        {S::Cleaning, "Grounds Cleaning"},
        {S::Cleaning, "Deep Cleaning"},
        {S::Cleaning, "Lawn Care"},
    };
    return items;
}

DutyCategory StandardDutyCatalog::CategoryFor(DutySection section) {
    switch (section) {
        case DutySection::FieldService:
            return DutyCategory::FieldService;
        case DutySection::MeetingTasks:
            return DutyCategory::MeetingTasks;
        case DutySection::Cleaning:
            return DutyCategory::Cleaning;
        default:
            return DutyCategory::Program;
    }
}

}  // namespace tavrel::core::entities
