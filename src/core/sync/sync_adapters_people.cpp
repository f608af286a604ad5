// Adapters of the people, groups, absences, duties and permissions families.
#include "core/entities/duties.h"
#include "core/entities/people.h"
#include "core/entities/public_talks.h"
#include "core/sync/sync_store_adapter.h"

namespace tavrel::core::sync {
namespace {

using namespace entities;
using Repo = storage::IRidedorudureRepository;
using storage::IAbsencesStore;
using storage::IDutiesStore;
using storage::IGroupsAndLinksStore;
using storage::IPeopleStore;
using storage::IPermissionsStore;
using storage::IRoleAssignmentsStore;

using PersonSyncAdapter =
    StoreSyncAdapter<Person, &Repo::People, &IPeopleStore::SavePerson, &IPeopleStore::DeletePerson>;
using ServiceGroupSyncAdapter = StoreSyncAdapter<ServiceGroup, &Repo::GroupsAndLinks,
                                                 &IGroupsAndLinksStore::SaveServiceGroup,
                                                 &IGroupsAndLinksStore::DeleteServiceGroup>;
using PersonDutyTypeAssignmentSyncAdapter =
    StoreSyncAdapter<PersonDutyTypeAssignment, &Repo::GroupsAndLinks,
                     &IGroupsAndLinksStore::SavePersonDutyTypeAssignment,
                     &IGroupsAndLinksStore::DeletePersonDutyTypeAssignment>;
using UnavailabilityEntrySyncAdapter =
    StoreSyncAdapter<UnavailabilityEntry, &Repo::Absences, &IAbsencesStore::SaveUnavailabilityEntry,
                     &IAbsencesStore::DeleteUnavailabilityEntry>;
using SpeakerAwayEngagementSyncAdapter =
    StoreSyncAdapter<SpeakerAwayEngagement, &Repo::Absences, &IAbsencesStore::SaveSpeakerAwayEngagement,
                     &IAbsencesStore::DeleteSpeakerAwayEngagement>;
using DutyTypeSyncAdapter =
    StoreSyncAdapter<DutyType, &Repo::Duties, &IDutiesStore::SaveDutyType, &IDutiesStore::DeleteDutyType>;
using DutyCategoryPermissionSyncAdapter =
    StoreSyncAdapter<DutyCategoryPermission, &Repo::Permissions, &IPermissionsStore::SaveDutyCategoryPermission,
                     &IPermissionsStore::DeleteDutyCategoryPermission>;
using MenuPermissionSyncAdapter =
    StoreSyncAdapter<MenuPermission, &Repo::Permissions, &IPermissionsStore::SaveMenuPermission,
                     &IPermissionsStore::DeleteMenuPermission>;
using GlobalPermissionGrantSyncAdapter =
    StoreSyncAdapter<GlobalPermissionGrant, &Repo::Permissions, &IPermissionsStore::SaveGlobalPermissionGrant,
                     &IPermissionsStore::DeleteGlobalPermissionGrant>;
using RidedorudureRoleAssignmentSyncAdapter =
    StoreSyncAdapter<RidedorudureRoleAssignment, &Repo::RoleAssignments,
                     &IRoleAssignmentsStore::SaveRidedorudureRoleAssignment>;

}  // namespace

// SyncEntityRegistry::Default calls this first, so these ten types lead KnownTypes. That order has
// no bearing on how pulled changes are applied: they follow the page, upserts before deletes, and
// a save that fails is tried again once others have gone in, so a type need not stand after the
// types it refers to. The type text does matter to the pull, which compares it with
// ResurrectionBlockedTypes: over a local tombstone at clock value 50, an upsert of "Person" at 80
// is refused, while a type outside that list would take it.
void AddPeopleSyncAdapters(SyncAdapterList& out) {
    // RidedorudureRoleAssignment is the one type here bound without a store delete, so a remote
    // delete of it reaches the change log while the row remains. The other nine delete through the
    // same store that saves them; the accessor, save and delete of an alias must belong together.
    AddSyncAdapters<PersonSyncAdapter, ServiceGroupSyncAdapter, PersonDutyTypeAssignmentSyncAdapter,
                    UnavailabilityEntrySyncAdapter, SpeakerAwayEngagementSyncAdapter, DutyTypeSyncAdapter,
                    DutyCategoryPermissionSyncAdapter, MenuPermissionSyncAdapter, GlobalPermissionGrantSyncAdapter,
                    RidedorudureRoleAssignmentSyncAdapter>(out);
}

}  // namespace tavrel::core::sync
