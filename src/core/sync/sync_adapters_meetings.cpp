// Adapters of the meetings, cleaning and public-talk families.
#include "core/entities/meetings.h"
#include "core/entities/public_talks.h"
#include "core/sync/sync_store_adapter.h"

namespace tavrel::core::sync {
namespace {

using namespace entities;
using Repo = storage::IRidedorudureRepository;
using storage::ICleaningStore;
using storage::ILocalNeedsStore;
using storage::IMeetingAttendanceStore;
using storage::IMeetingScheduleStore;
using storage::IMeetingTaskStore;
using storage::IMidweekMeetingStore;
using storage::IPublicTalkMeetingStore;
using storage::IPublicTalkStore;

// The plain row write: a remote cleaning change names one row, not a week's whole group list.
using CleaningAssignmentSyncAdapter =
    StoreSyncAdapter<CleaningAssignment, &Repo::Cleaning, &ICleaningStore::UpsertCleaningAssignment,
                     &ICleaningStore::DeleteCleaningAssignment>;
using RidedorudureMeetingScheduleSyncAdapter =
    StoreSyncAdapter<RidedorudureMeetingSchedule, &Repo::MeetingSchedules,
                     &IMeetingScheduleStore::SaveRidedorudureMeetingSchedule,
                     &IMeetingScheduleStore::DeleteRidedorudureMeetingSchedule>;
using LifeAndMinistryMeetingSyncAdapter =
    StoreSyncAdapter<LifeAndMinistryMeeting, &Repo::MidweekMeetings,
                     &IMidweekMeetingStore::SaveLifeAndMinistryMeeting,
                     &IMidweekMeetingStore::DeleteLifeAndMinistryMeeting>;
using LocalNeedsTopicSyncAdapter =
    StoreSyncAdapter<LocalNeedsTopic, &Repo::LocalNeeds, &ILocalNeedsStore::SaveLocalNeedsTopic,
                     &ILocalNeedsStore::DeleteLocalNeedsTopic>;
using MeetingAttendanceSyncAdapter =
    StoreSyncAdapter<MeetingAttendance, &Repo::MeetingAttendance, &IMeetingAttendanceStore::SaveMeetingAttendance>;
using MeetingTaskAssignmentSyncAdapter =
    StoreSyncAdapter<MeetingTaskAssignment, &Repo::MeetingTasks, &IMeetingTaskStore::SaveMeetingTaskAssignment,
                     &IMeetingTaskStore::DeleteMeetingTaskAssignment>;
using PublicTalkOutlineSyncAdapter =
    StoreSyncAdapter<PublicTalkOutline, &Repo::PublicTalks, &IPublicTalkStore::SavePublicTalkOutline,
                     &IPublicTalkStore::DeletePublicTalkOutline>;
using ExternalRidedorudureSyncAdapter =
    StoreSyncAdapter<ExternalRidedorudure, &Repo::PublicTalks, &IPublicTalkStore::SaveExternalRidedorudure,
                     &IPublicTalkStore::DeleteExternalRidedorudure>;
using SpeakerSyncAdapter =
    StoreSyncAdapter<Speaker, &Repo::PublicTalks, &IPublicTalkStore::SaveSpeaker, &IPublicTalkStore::DeleteSpeaker>;
using PublicTalkMeetingSyncAdapter =
    StoreSyncAdapter<PublicTalkMeeting, &Repo::PublicTalkMeetings, &IPublicTalkMeetingStore::SavePublicTalkMeeting,
                     &IPublicTalkMeetingStore::DeletePublicTalkMeeting>;

}  // namespace

// Gives the registry its adapters of ten entity types; SyncEntityRegistry::Default calls this
// second, after the people. Each alias ties an entity class to the accessor that yields its store
// and to that store's save and, where one is named, delete. A pulled cleaning change thus goes
// from its type text through TryGet to its adapter, whose Deserialize builds a CleaningAssignment
// and whose Apply hands it to UpsertCleaningAssignment. Three adapters share the PublicTalks store
// and are told apart by type text alone, since the registry throws ArgumentError on a second
// adapter of one text.
void AddMeetingSyncAdapters(SyncAdapterList& out) {
    // An alias takes part only when it is named in this list. For a type without an adapter the
    // push leaves the outbox entries queued, and the pull passes over the changes while its cursor
    // can still move on past them, so they are not asked for again. MeetingAttendance names no
    // delete: a remote tombstone leaves its row in place, though ApplyChange still records the
    // delete in the change log.
    AddSyncAdapters<CleaningAssignmentSyncAdapter, RidedorudureMeetingScheduleSyncAdapter,
                    LifeAndMinistryMeetingSyncAdapter, LocalNeedsTopicSyncAdapter, MeetingAttendanceSyncAdapter,
                    MeetingTaskAssignmentSyncAdapter, PublicTalkOutlineSyncAdapter, ExternalRidedorudureSyncAdapter,
                    SpeakerSyncAdapter, PublicTalkMeetingSyncAdapter>(out);
}

}  // namespace tavrel::core::sync
