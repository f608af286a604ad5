/*
 * Walks the meetings once, in the order given, and adds an entry of date, duty name and label for
 * each role slot and each part's two shares. The finished map then moves into the history object
 * through the inherited constructor.
 */
#include "core/life_and_ministry/life_and_ministry_history.h"

#include "core/entities/standard_duty_catalog.h"
#include "core/life_and_ministry/life_and_ministry_duties.h"

namespace tavrel::core::life_and_ministry {

LifeAndMinistryHistory LifeAndMinistryHistory::Build(std::span<const entities::LifeAndMinistryMeeting> meetings) {
    using D = LifeAndMinistryDuties;
    const std::string chairman = D::DutyNameForRole(LamSlotKind::Chairman);
    const std::string prayer = D::DutyNameForRole(LamSlotKind::OpeningPrayer);
    // Both prayers carry the same duty name, so the label alone tells them apart; this one comes
    // from the catalogue, the opening one from a constant.
    const std::string& closingPrayerLabel = entities::StandardDutyCatalog::Items()[20].Name;

    PersonAssignments byPerson;
    for (const auto& meeting : meetings) {
        const Date date = meeting.WeekStart;  // also for the parts, whatever their own week holds
        AddEntry(byPerson, meeting.ChairmanId, {date, chairman, chairman});
        AddEntry(byPerson, meeting.OpeningPrayerId, {date, prayer, std::string(kOpeningPrayerLabel)});
        AddEntry(byPerson, meeting.ClosingPrayerId, {date, prayer, closingPrayerLabel});
        for (const auto& part : meeting.Parts) {
            const bool study = D::IsCbs(part);
            AddEntry(byPerson, part.AssigneeId,
                     {date, D::DutyNameForPart(part, false, study), D::HistoryLabel(part, false, study)});
            AddEntry(byPerson, part.AssistantId,
                     {date, D::DutyNameForPart(part, true, study), D::HistoryLabel(part, true, study)});
        }
    }
    return LifeAndMinistryHistory(std::move(byPerson));
}

}  // namespace tavrel::core::life_and_ministry
