/*
 * Publishes the slots of an event that a person has the right to publish, tells whether a module's
 * week is published, and recognises the roles reserved to brothers. Publishing first reads the
 * person's permissions and the duty categories, then changes and stores slot by slot. The gate
 * works in two steps: the set of published weeks is loaded once, then asked about dates without
 * going back to the repository. The role check needs no repository and keeps its own table of
 * names.
 */
#include "core/scheduling/schedule_publishing.h"

#include <string>
#include <string_view>
#include <unordered_map>

#include "core/common/culture.h"
#include "core/common/errors.h"
#include "core/entities/standard_duty_catalog.h"
#include "core/permissions/person_permissions.h"
#include "core/scheduling/roster_slots.h"

namespace tavrel::core::scheduling {
namespace {

using entities::AssignmentSlot;
using entities::AssignmentSlotStatus;
namespace DutyCategoryPermissionExtensions = permissions::DutyCategoryPermissionExtensions;

// The labels under which the assignment histories list an opening prayer and a field-service conductor.
constexpr std::string_view kOpeningPrayerLabel = "Opening Prayer";
constexpr std::string_view kConductorLabel = "Conductor";
constexpr std::string_view kSongLeaderRole = "Song Leader";

}  // namespace

std::vector<AssignmentSlot> SchedulePublishingService::Publish(entities::ScheduleEvent& event,
                                                               const Guid& personId, std::stop_token stop) {
    const auto permissions = repository_.Permissions().GetDutyCategoryPermissionsForPerson(personId, stop);
    // Filled once before the loop, so that a slot finds its category without another query.
    std::unordered_map<Guid, entities::DutyCategory> categories;
    for (const auto& dutyType : repository_.Duties().GetAllDutyTypes(stop))
        categories.emplace(dutyType.Id, dutyType.Category);

    std::vector<AssignmentSlot> published;
    for (AssignmentSlot& slot : event.Slots) {
        if (slot.Status != AssignmentSlotStatus::Unpublished) continue;
        const auto category = categories.find(slot.DutyTypeId);
        // This comes before the permission check, so an unpublished slot with an unknown duty type
        // throws even when the person could not have published it.
        if (category == categories.end())
            throw InvalidOperationError(MissingDutyTypeMessage(slot.Id, slot.DutyTypeId));
        if (!DutyCategoryPermissionExtensions::CanPublish(permissions, category->second)) continue;
        slot.Status = AssignmentSlotStatus::Published;
        repository_.ScheduleEvents().SaveAssignmentSlot(slot, stop);
        published.push_back(slot);
    }
    return published;
}

PublishGate::PublishedWeeks PublishGate::LoadPublished(storage::IRidedorudureRepository& repository,
                                                       std::stop_token stop) {
    PublishedWeeks weeks;
    // States stored as not published are left out, so a week without a state and a week marked
    // unpublished give the same answer.
    for (const auto& state : repository.WeekPublishStates().GetAllWeekPublishStates(stop))
        if (state.Published) weeks.emplace(state.WeekStart, state.Module);
    return weeks;
}

bool PublishGate::IsPublished(const PublishedWeeks& weeks, Date date, entities::ScheduleModule module) {
    // For Thursday 14 January 2027 the lookup uses Monday 11 January 2027, so a stored week is
    // found only if its start is that Monday.
    return weeks.contains({entities::WeekPublishState::MondayOf(date), module});
}

bool RoleRules::IsBrothersOnly(const Text& roleName) {
    // The collator stays beside the keys it made, because a name can only be compared through a
    // key from the same rules. " song leader " is trimmed, and its key then equals that of "Song
    // Leader".
    static const auto names = [] {
        namespace n = entities::standard_duty_names;
        struct Set {
            CultureCollator collator{CultureCollator::Strength::IgnoreCase};
            std::unordered_set<std::string> keys;
        } set;
        for (std::string_view name :
             {n::kChairman, n::kPrayer, n::kSpiritualGems, n::kTreasuresTalk, n::kBibleReading,
              n::kStudentTalk, n::kBibleStudyConductor, n::kReader, n::kClosingPrayer, n::kTechnician,
              n::kAttendant, n::kAudio, n::kVideo, n::kMicrophones, n::kEntranceAttendant, n::kPlatform,
              kOpeningPrayerLabel, kConductorLabel, kSongLeaderRole})
            set.keys.insert(set.collator.Key(name));
        return set;
    }();
    if (!roleName) return false;
    return names.keys.contains(names.collator.Key(Trim(*roleName)));
}

}  // namespace tavrel::core::scheduling
