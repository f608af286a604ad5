// Adapters of the profile, events, field-service and territories families.
#include "core/entities/events.h"
#include "core/entities/field_service.h"
#include "core/entities/profile.h"
#include "core/entities/territories.h"
#include "core/sync/sync_store_adapter.h"

namespace tavrel::core::sync {
namespace {

using namespace entities;
using Repo = storage::IRidedorudureRepository;
using storage::IEventsStore;
using storage::IFieldServiceStore;
using storage::IProfileStore;
using storage::ITerritoriesStore;

using RidedorudureProfileSyncAdapter =
    StoreSyncAdapter<RidedorudureProfile, &Repo::Profile, &IProfileStore::SaveRidedorudureProfile>;
using RidedorudureEventSyncAdapter =
    StoreSyncAdapter<RidedorudureEvent, &Repo::Events, &IEventsStore::SaveRidedorudureEvent,
                     &IEventsStore::DeleteRidedorudureEvent>;
using FieldServiceMeetingTimeSyncAdapter =
    StoreSyncAdapter<FieldServiceMeetingTime, &Repo::FieldService, &IFieldServiceStore::SaveFieldServiceMeetingTime,
                     &IFieldServiceStore::DeleteFieldServiceMeetingTime>;
using FieldServiceAssignmentSyncAdapter =
    StoreSyncAdapter<FieldServiceAssignment, &Repo::FieldService, &IFieldServiceStore::SaveFieldServiceAssignment,
                     &IFieldServiceStore::DeleteFieldServiceAssignment>;
using FieldServiceActivitySyncAdapter =
    StoreSyncAdapter<FieldServiceActivity, &Repo::FieldService, &IFieldServiceStore::SaveFieldServiceActivity,
                     &IFieldServiceStore::DeleteFieldServiceActivity>;
using FieldServiceReportSyncAdapter =
    StoreSyncAdapter<FieldServiceReport, &Repo::FieldService, &IFieldServiceStore::SaveFieldServiceReport,
                     &IFieldServiceStore::DeleteFieldServiceReport>;
using TerritoryBoundarySyncAdapter =
    StoreSyncAdapter<TerritoryBoundary, &Repo::Territories, &ITerritoriesStore::SaveTerritoryBoundary,
                     &ITerritoriesStore::DeleteTerritoryBoundary>;
using TerritorySyncAdapter = StoreSyncAdapter<Territory, &Repo::Territories, &ITerritoriesStore::SaveTerritory,
                                              &ITerritoriesStore::DeleteTerritory>;
using TerritoryAssignmentSyncAdapter =
    StoreSyncAdapter<TerritoryAssignment, &Repo::Territories, &ITerritoriesStore::SaveTerritoryAssignment,
                     &ITerritoriesStore::DeleteTerritoryAssignment>;
using TerritoryAddressSyncAdapter =
    StoreSyncAdapter<TerritoryAddress, &Repo::Territories, &ITerritoriesStore::SaveTerritoryAddress,
                     &ITerritoriesStore::DeleteTerritoryAddress>;
// The image is keyed by its territory.
using TerritoryImageSyncAdapter =
    StoreSyncAdapter<TerritoryImage, &Repo::Territories, &ITerritoriesStore::SaveTerritoryImage,
                     &ITerritoriesStore::DeleteTerritoryImage>;
using TerritoryCategorySyncAdapter =
    StoreSyncAdapter<TerritoryCategory, &Repo::Territories, &ITerritoriesStore::SaveTerritoryCategory,
                     &ITerritoriesStore::DeleteTerritoryCategory>;

}  // namespace

void AddFieldServiceAndTerritorySyncAdapters(SyncAdapterList& out) {
    AddSyncAdapters<RidedorudureProfileSyncAdapter, RidedorudureEventSyncAdapter, FieldServiceMeetingTimeSyncAdapter,
                    FieldServiceAssignmentSyncAdapter, FieldServiceActivitySyncAdapter, FieldServiceReportSyncAdapter,
                    TerritoryBoundarySyncAdapter, TerritorySyncAdapter, TerritoryAssignmentSyncAdapter,
                    TerritoryAddressSyncAdapter, TerritoryImageSyncAdapter, TerritoryCategorySyncAdapter>(out);
}

}  // namespace tavrel::core::sync
