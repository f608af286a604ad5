/*
 * Passes the schedule's and the permission model's calls on to the repository, choosing the family
 * that answers each one. A call asks the repository for its family afresh, hands over the
 * arguments and the stop token unchanged, and returns the result as it came. Nothing is cached,
 * checked or caught here, so two equal reads can differ when a save came between them, and a
 * failure reaches the caller as the family threw it. RunSaves alone goes to the database instead
 * of a family.
 */
#include "core/storage/repository_views.h"

#include "core/storage/repository.h"

namespace tavrel::core::storage {

using namespace entities;

// ---- Schedule ----

std::vector<Person> ScheduleStoreView::GetAllPeople(std::stop_token stop) {
    return repository_.People().GetAllPeople(stop);
}
std::vector<ServiceGroup> ScheduleStoreView::GetAllServiceGroups(std::stop_token stop) {
    return repository_.GroupsAndLinks().GetAllServiceGroups(stop);
}
std::vector<UnavailabilityEntry> ScheduleStoreView::GetAllUnavailability(std::stop_token stop) {
    return repository_.Absences().GetAllUnavailability(stop);
}
std::vector<PersonDutyTypeAssignment> ScheduleStoreView::GetAllPersonDutyTypeAssignments(
    std::stop_token stop) {
    // These links come from the same family as the service groups, not from People() or Duties().
    return repository_.GroupsAndLinks().GetAllPersonDutyTypeAssignments(stop);
}
void ScheduleStoreView::SavePersonDutyTypeAssignment(const PersonDutyTypeAssignment& assignment,
                                                     std::stop_token stop) {
    repository_.GroupsAndLinks().SavePersonDutyTypeAssignment(assignment, stop);
}
void ScheduleStoreView::DeletePersonDutyTypeAssignment(const Guid& personId, const Guid& dutyTypeId,
                                                       std::stop_token stop) {
    // The link is named by its person and duty type together; neither id alone is enough to pick
    // it.
    repository_.GroupsAndLinks().DeletePersonDutyTypeAssignment(personId, dutyTypeId, stop);
}
std::optional<RidedorudureProfile> ScheduleStoreView::GetRidedorudureProfile(std::stop_token stop) {
    // An empty optional from the family goes back as it is, so the caller has to handle having no
    // profile.
    return repository_.Profile().GetRidedorudureProfile(stop);
}
std::vector<RidedorudureEvent> ScheduleStoreView::GetAllRidedorudureEvents(std::stop_token stop) {
    return repository_.Events().GetAllRidedorudureEvents(stop);
}
std::vector<FieldServiceMeetingTime> ScheduleStoreView::GetAllFieldServiceMeetingTimes(std::stop_token stop) {
    return repository_.FieldService().GetAllFieldServiceMeetingTimes(stop);
}
std::vector<FieldServiceAssignment> ScheduleStoreView::GetFieldServiceAssignmentsInRange(
    Date firstDay, Date lastDay, std::stop_token stop) {
    // Both days go on as given: a firstDay later than lastDay is neither swapped nor refused here.
    return repository_.FieldService().GetFieldServiceAssignmentsInRange(firstDay, lastDay, stop);
}
void ScheduleStoreView::SaveFieldServiceAssignment(const FieldServiceAssignment& assignment,
                                                   std::stop_token stop) {
    repository_.FieldService().SaveFieldServiceAssignment(assignment, stop);
}
void ScheduleStoreView::DeleteFieldServiceAssignment(Date date, TimeOfDay startTime, std::stop_token stop) {
    // The assignment is named by its date and start time, so no id is needed to delete it.
    repository_.FieldService().DeleteFieldServiceAssignment(date, startTime, stop);
}

void ScheduleStoreView::RunSaves(const std::function<void()>& saves, std::stop_token stop) {
    // The saves may belong to several families, such as a duty type link and a field service
    // assignment, so they are run by the database that the view was given beside the repository.
    // The token here goes to the database's call only; each save inside takes its own.
    database_.RunSaves(saves, stop);
}

// ---- Permissions ----

std::vector<RidedorudureRoleAssignment> PermissionReadsView::GetAllRidedorudureRoleAssignments(
    std::stop_token stop) {
    return repository_.RoleAssignments().GetAllRidedorudureRoleAssignments(stop);
}
std::vector<DutyType> PermissionReadsView::GetAllDutyTypes(std::stop_token stop) {
    return repository_.Duties().GetAllDutyTypes(stop);
}
std::vector<MenuPermission> PermissionReadsView::GetMenuPermissionsForPerson(const Guid& personId,
                                                                             std::stop_token stop) {
    return repository_.Permissions().GetMenuPermissionsForPerson(personId, stop);
}
std::optional<GlobalPermissionGrant> PermissionReadsView::FindGlobalPermissionGrant(const Guid& personId,
                                                                                    std::stop_token stop) {
    // Empty when the family finds no grant for the person; the view puts no default in its place.
    return repository_.Permissions().FindGlobalPermissionGrant(personId, stop);
}
std::vector<DutyCategoryPermission> PermissionReadsView::GetDutyCategoryPermissionsForPerson(
    const Guid& personId, std::stop_token stop) {
    return repository_.Permissions().GetDutyCategoryPermissionsForPerson(personId, stop);
}

}  // namespace tavrel::core::storage
