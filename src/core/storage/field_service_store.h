#pragma once
// The field-service and ridedorudure-event operations of the store beyond those the schedule uses
// (field_service_schedule_store.h): event, profile and meeting-time writes, and the members' daily
// activities and monthly reports.
//
// Reads give the stored rows in the store's order. A save inserts the row of its key or replaces it and then
// stamps the change with the entity's UpdatedBy as actor, writing UpdatedAt and UpdatedBy as the caller set
// them. A delete removes the row of its key and writes its tombstone with the empty Guid as actor, also when
// no row was stored. Failures are the store's errors (DatabaseError, OperationCanceledError).
#include <cstdint>
#include <stop_token>
#include <vector>

#include "core/common/guid.h"
#include "core/entities/events.h"
#include "core/entities/field_service.h"
#include "core/entities/profile.h"

namespace tavrel::core::storage {

class IFieldServiceStore {
public:
    virtual ~IFieldServiceStore() = default;

    // Events with the five visit plans. InvalidOperationError, before anything is written, for an event
    // without a name.
    virtual void SaveRidedorudureEvent(const entities::RidedorudureEvent& event, std::stop_token stop = {}) = 0;
    virtual void DeleteRidedorudureEvent(const Guid& id, std::stop_token stop = {}) = 0;

    // Stores the ridedorudure's one profile: every stored profile of another id goes in the same transaction,
    // so a failed save leaves the previous profile as it was. InvalidOperationError, before anything is
    // written, for a profile without a code.
    virtual void SaveRidedorudureProfile(const entities::RidedorudureProfile& profile, std::stop_token stop = {}) = 0;

    // ArgumentError, before anything is written, for a null group list.
    virtual void SaveFieldServiceMeetingTime(const entities::FieldServiceMeetingTime& meetingTime,
                                             std::stop_token stop = {}) = 0;
    virtual void DeleteFieldServiceMeetingTime(const Guid& id, std::stop_token stop = {}) = 0;

    virtual std::vector<entities::FieldServiceActivity> GetFieldServiceActivitiesForPerson(
        const Guid& personId, std::stop_token stop = {}) = 0;
    virtual void SaveFieldServiceActivity(const entities::FieldServiceActivity& activity,
                                          std::stop_token stop = {}) = 0;
    virtual void DeleteFieldServiceActivity(const Guid& id, std::stop_token stop = {}) = 0;

    virtual std::vector<entities::FieldServiceReport> GetAllFieldServiceReports(std::stop_token stop = {}) = 0;
    // The reports stored with exactly this year and month (no range check on either).
    virtual std::vector<entities::FieldServiceReport> GetFieldServiceReportsForMonth(std::int32_t year,
                                                                                     std::int32_t month,
                                                                                     std::stop_token stop = {}) = 0;
    virtual void SaveFieldServiceReport(const entities::FieldServiceReport& report, std::stop_token stop = {}) = 0;
    virtual void DeleteFieldServiceReport(const Guid& id, std::stop_token stop = {}) = 0;
};

}  // namespace tavrel::core::storage
