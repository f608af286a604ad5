/*
 * Declares two adapters that let code written against a small store interface work on the whole
 * repository. Both keep plain references and no rows or other state of their own, so what they are
 * made from must outlive them. The schedule's view can also write and group its writes, while the
 * permission view offers reads alone.
 */
#pragma once
// The narrow read-and-write sets that the schedule and the permission model use, served by the repository's
// families. Each holds the repository and forwards every call to the family that owns it.
#include "core/storage/field_service_schedule_store.h"
#include "core/storage/permission_reads.h"

namespace tavrel::core::storage {

// Declarations are enough here because the views only hold references; code that calls through
// them needs the full types.
class Database;
class IRidedorudureRepository;

class ScheduleStoreView : public IFieldServiceScheduleStore {
public:
    // Only binds the two references and calls nothing on them. The database should be the one
    // behind the repository, as the saves made inside RunSaves go through the repository; nothing
    // here checks that they match.
    ScheduleStoreView(IRidedorudureRepository& repository, Database& database)
        : repository_(repository), database_(database) {}

    std::vector<entities::Person> GetAllPeople(std::stop_token stop) override;
    std::vector<entities::ServiceGroup> GetAllServiceGroups(std::stop_token stop) override;
    std::vector<entities::UnavailabilityEntry> GetAllUnavailability(std::stop_token stop) override;
    std::vector<entities::PersonDutyTypeAssignment> GetAllPersonDutyTypeAssignments(
        std::stop_token stop) override;
    void SavePersonDutyTypeAssignment(const entities::PersonDutyTypeAssignment& assignment,
                                      std::stop_token stop) override;
    void DeletePersonDutyTypeAssignment(const Guid& personId, const Guid& dutyTypeId,
                                        std::stop_token stop) override;
    std::optional<entities::RidedorudureProfile> GetRidedorudureProfile(std::stop_token stop) override;
    std::vector<entities::RidedorudureEvent> GetAllRidedorudureEvents(std::stop_token stop) override;
    std::vector<entities::FieldServiceMeetingTime> GetAllFieldServiceMeetingTimes(
        std::stop_token stop) override;
    std::vector<entities::FieldServiceAssignment> GetFieldServiceAssignmentsInRange(
        Date firstDay, Date lastDay, std::stop_token stop) override;
    void SaveFieldServiceAssignment(const entities::FieldServiceAssignment& assignment,
                                    std::stop_token stop) override;
    void DeleteFieldServiceAssignment(Date date, TimeOfDay startTime, std::stop_token stop) override;
    // Takes a callable without arguments, so the saves in it must capture the store and the values
    // they write.
    void RunSaves(const std::function<void()>& saves, std::stop_token stop) override;

private:
    // Not owned. A reference cannot be bound again, so a view stays with one repository for its
    // life and cannot be assigned to.
    IRidedorudureRepository& repository_;
    Database& database_;
};

// Has no need of the database, since it groups no saves.
class PermissionReadsView : public IPermissionReads {
public:
    // Explicit, so that a repository is never turned into a view by a silent conversion.
    explicit PermissionReadsView(IRidedorudureRepository& repository) : repository_(repository) {}

    std::vector<entities::RidedorudureRoleAssignment> GetAllRidedorudureRoleAssignments(
        std::stop_token stop) override;
    std::vector<entities::DutyType> GetAllDutyTypes(std::stop_token stop) override;
    std::vector<entities::MenuPermission> GetMenuPermissionsForPerson(const Guid& personId,
                                                                      std::stop_token stop) override;
    std::optional<entities::GlobalPermissionGrant> FindGlobalPermissionGrant(const Guid& personId,
                                                                             std::stop_token stop) override;
    std::vector<entities::DutyCategoryPermission> GetDutyCategoryPermissionsForPerson(
        const Guid& personId, std::stop_token stop) override;

private:
    IRidedorudureRepository& repository_;
};

}  // namespace tavrel::core::storage
