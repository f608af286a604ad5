#pragma once
// The store operations that the field-service schedule, its monthly auto-assignment and the field-service
// eligibility read and write. The repository implements them among its families; tests use an in-memory
// store.
#include <functional>
#include <optional>
#include <stop_token>
#include <vector>

#include "core/common/date_time.h"
#include "core/common/guid.h"
#include "core/entities/duties.h"
#include "core/entities/events.h"
#include "core/entities/field_service.h"
#include "core/entities/people.h"
#include "core/entities/profile.h"

namespace tavrel::core::storage {

// Every operation fails with the store's error (DatabaseError, OperationCanceledError when the token stops
// it); the reads give every stored row in the store's order, unfiltered and unsorted.
class IFieldServiceScheduleStore {
public:
    virtual ~IFieldServiceScheduleStore() = default;

    // People, groups, unavailability and duty links.
    virtual std::vector<entities::Person> GetAllPeople(std::stop_token stop) = 0;
    virtual std::vector<entities::ServiceGroup> GetAllServiceGroups(std::stop_token stop) = 0;
    virtual std::vector<entities::UnavailabilityEntry> GetAllUnavailability(std::stop_token stop) = 0;
    virtual std::vector<entities::PersonDutyTypeAssignment> GetAllPersonDutyTypeAssignments(
        std::stop_token stop) = 0;
    // Inserts or replaces the pair and stamps it, even when it was stored already.
    virtual void SavePersonDutyTypeAssignment(const entities::PersonDutyTypeAssignment& assignment,
                                              std::stop_token stop) = 0;
    // Deletes the pair and writes its tombstone, even when nothing was stored.
    virtual void DeletePersonDutyTypeAssignment(const Guid& personId, const Guid& dutyTypeId,
                                                std::stop_token stop) = 0;

    // Profile, events, meeting times and dated assignments.
    virtual std::optional<entities::RidedorudureProfile> GetRidedorudureProfile(std::stop_token stop) = 0;
    virtual std::vector<entities::RidedorudureEvent> GetAllRidedorudureEvents(std::stop_token stop) = 0;
    virtual std::vector<entities::FieldServiceMeetingTime> GetAllFieldServiceMeetingTimes(
        std::stop_token stop) = 0;
    // The assignments dated firstDay through lastDay, both included.
    virtual std::vector<entities::FieldServiceAssignment> GetFieldServiceAssignmentsInRange(
        Date firstDay, Date lastDay, std::stop_token stop) = 0;
    // Inserts or replaces the assignment of its (Date, StartTime) and stamps it.
    virtual void SaveFieldServiceAssignment(const entities::FieldServiceAssignment& assignment,
                                            std::stop_token stop) = 0;
    // Deletes the assignment of (date, startTime) and writes its tombstone, even when nothing was stored.
    virtual void DeleteFieldServiceAssignment(Date date, TimeOfDay startTime, std::stop_token stop) = 0;

    // Runs a run of the saves above. A store with transactions commits it once; when it fails, the saves
    // before the failure stay and the error goes on, as they would without it.
    virtual void RunSaves(const std::function<void()>& saves, std::stop_token /*stop*/) { saves(); }
};

}  // namespace tavrel::core::storage
