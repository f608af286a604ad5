// Adapters of the duty-roster and public-witnessing families.
#include "core/entities/public_witnessing.h"
#include "core/entities/rosters.h"
#include "core/sync/sync_store_adapter.h"

namespace tavrel::core::sync {
namespace {

using namespace entities;
using Repo = storage::IRidedorudureRepository;
using storage::IPublicWitnessingStore;
using storage::IScheduleEventStore;
using storage::ISlotTemplateStore;
using storage::ISwapRequestStore;
using storage::IWeekPublishStateStore;

using ScheduleEventSyncAdapter =
    StoreSyncAdapter<ScheduleEvent, &Repo::ScheduleEvents, &IScheduleEventStore::SaveScheduleEvent,
                     &IScheduleEventStore::DeleteScheduleEvent>;
using SwapRequestSyncAdapter =
    StoreSyncAdapter<SwapRequest, &Repo::SwapRequests, &ISwapRequestStore::SaveSwapRequest>;
using SlotTemplateSyncAdapter =
    StoreSyncAdapter<SlotTemplate, &Repo::SlotTemplates, &ISlotTemplateStore::SaveSlotTemplate,
                     &ISlotTemplateStore::DeleteSlotTemplate>;
using WeekPublishStateSyncAdapter =
    StoreSyncAdapter<WeekPublishState, &Repo::WeekPublishStates, &IWeekPublishStateStore::SaveWeekPublishState>;
using PublicWitnessingLocationSyncAdapter =
    StoreSyncAdapter<PublicWitnessingLocation, &Repo::PublicWitnessing,
                     &IPublicWitnessingStore::SavePublicWitnessingLocation,
                     &IPublicWitnessingStore::DeletePublicWitnessingLocation>;
using PublicWitnessingShiftSyncAdapter =
    StoreSyncAdapter<PublicWitnessingShift, &Repo::PublicWitnessing,
                     &IPublicWitnessingStore::SavePublicWitnessingShift,
                     &IPublicWitnessingStore::DeletePublicWitnessingShift>;
using PublicWitnessingSignupSyncAdapter =
    StoreSyncAdapter<PublicWitnessingSignup, &Repo::PublicWitnessing,
                     &IPublicWitnessingStore::SavePublicWitnessingSignup,
                     &IPublicWitnessingStore::DeletePublicWitnessingSignup>;

}  // namespace

// Third of the five calls in SyncEntityRegistry::Default: after ten types each from the people and
// the meetings, these seven bring the list to 27 of the registry's 48. The three public-witnessing
// types go through one store but keep separate saves and deletes, so a change of a location, a
// shift or a signup is chosen by its own key and applied by its own adapter.
void AddRosterSyncAdapters(SyncAdapterList& out) {
    // SwapRequest and WeekPublishState are bound to a save alone. A tombstone for either still
    // competes by clock value and is recorded as a remote delete, but the adapter's Delete
    // completes without calling the store, so the row stays as it was.
    AddSyncAdapters<ScheduleEventSyncAdapter, SwapRequestSyncAdapter, SlotTemplateSyncAdapter,
                    WeekPublishStateSyncAdapter, PublicWitnessingLocationSyncAdapter, PublicWitnessingShiftSyncAdapter,
                    PublicWitnessingSignupSyncAdapter>(out);
}

}  // namespace tavrel::core::sync
