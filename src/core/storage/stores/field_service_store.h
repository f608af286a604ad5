#pragma once
// Field service: the weekly meeting times, their dated assignments, and the members' daily activities and
// monthly reports.
//
// Reads give the stored rows in the store's order. A save inserts the row of its key or replaces it and
// stamps the change with the entity's UpdatedBy as actor, in one transaction, writing UpdatedAt and UpdatedBy
// as the caller set them. A delete removes the row of its key and writes its tombstone with the empty Guid as
// actor, also when no row was stored. Failures are the store's errors (DatabaseError,
// OperationCanceledError).
#include <cstdint>
#include <stop_token>
#include <vector>

#include "core/common/date_time.h"
#include "core/common/guid.h"
#include "core/entities/field_service.h"
#include "core/storage/frames/store_base.h"

namespace tavrel::core::storage {

class IFieldServiceStore {
public:
    virtual ~IFieldServiceStore() = default;

    // In weekday and time order; a row without a readable start time is left out.
    virtual std::vector<entities::FieldServiceMeetingTime> GetAllFieldServiceMeetingTimes(
        std::stop_token stop = {}) = 0;
    // ArgumentError, before anything is written, for a null group list.
    virtual void SaveFieldServiceMeetingTime(const entities::FieldServiceMeetingTime& meetingTime,
                                             std::stop_token stop = {}) = 0;
    virtual void DeleteFieldServiceMeetingTime(const Guid& id, std::stop_token stop = {}) = 0;

    // The assignments dated firstDay through lastDay, both included, in date and time order.
    virtual std::vector<entities::FieldServiceAssignment> GetFieldServiceAssignmentsInRange(
        Date firstDay, Date lastDay, std::stop_token stop = {}) = 0;
    // Inserts or replaces the assignment of its (Date, StartTime) and stamps it.
    virtual void SaveFieldServiceAssignment(const entities::FieldServiceAssignment& assignment,
                                            std::stop_token stop = {}) = 0;
    virtual void DeleteFieldServiceAssignment(Date date, TimeOfDay startTime, std::stop_token stop = {}) = 0;

    virtual std::vector<entities::FieldServiceActivity> GetFieldServiceActivitiesForPerson(
        const Guid& personId, std::stop_token stop = {}) = 0;
    virtual void SaveFieldServiceActivity(const entities::FieldServiceActivity& activity,
                                          std::stop_token stop = {}) = 0;
    virtual void DeleteFieldServiceActivity(const Guid& id, std::stop_token stop = {}) = 0;

    virtual std::vector<entities::FieldServiceReport> GetAllFieldServiceReports(
        std::stop_token stop = {}) = 0;
    // The reports stored with exactly this year and month (no range check on either).
    virtual std::vector<entities::FieldServiceReport> GetFieldServiceReportsForMonth(
        std::int32_t year, std::int32_t month, std::stop_token stop = {}) = 0;
    // Of the reports from firstYear/firstMonth through lastYear/lastMonth, both included, (year, month)
    // compared as a pair (no range check on either), their months, in no set order (a sort would cost
    // more than the read).
    virtual std::vector<entities::FieldServiceReportMonth> GetFieldServiceReportMonthsInRange(
        std::int32_t firstYear, std::int32_t firstMonth, std::int32_t lastYear, std::int32_t lastMonth,
        std::stop_token stop = {}) = 0;
    virtual void SaveFieldServiceReport(const entities::FieldServiceReport& report,
                                        std::stop_token stop = {}) = 0;
    virtual void DeleteFieldServiceReport(const Guid& id, std::stop_token stop = {}) = 0;
};

class FieldServiceStore : public IFieldServiceStore, public StoreBase {
public:
    FieldServiceStore(Database& database, ChangeLog& changes) : StoreBase(database, changes) {}

    std::vector<entities::FieldServiceMeetingTime> GetAllFieldServiceMeetingTimes(
        std::stop_token stop) override;
    void SaveFieldServiceMeetingTime(const entities::FieldServiceMeetingTime& meetingTime,
                                     std::stop_token stop) override;
    void DeleteFieldServiceMeetingTime(const Guid& id, std::stop_token stop) override;
    std::vector<entities::FieldServiceAssignment> GetFieldServiceAssignmentsInRange(
        Date firstDay, Date lastDay, std::stop_token stop) override;
    void SaveFieldServiceAssignment(const entities::FieldServiceAssignment& assignment,
                                    std::stop_token stop) override;
    void DeleteFieldServiceAssignment(Date date, TimeOfDay startTime, std::stop_token stop) override;
    std::vector<entities::FieldServiceActivity> GetFieldServiceActivitiesForPerson(
        const Guid& personId, std::stop_token stop) override;
    void SaveFieldServiceActivity(const entities::FieldServiceActivity& activity,
                                  std::stop_token stop) override;
    void DeleteFieldServiceActivity(const Guid& id, std::stop_token stop) override;
    std::vector<entities::FieldServiceReport> GetAllFieldServiceReports(std::stop_token stop) override;
    std::vector<entities::FieldServiceReport> GetFieldServiceReportsForMonth(std::int32_t year,
                                                                             std::int32_t month,
                                                                             std::stop_token stop) override;
    std::vector<entities::FieldServiceReportMonth> GetFieldServiceReportMonthsInRange(
        std::int32_t firstYear, std::int32_t firstMonth, std::int32_t lastYear, std::int32_t lastMonth,
        std::stop_token stop) override;
    void SaveFieldServiceReport(const entities::FieldServiceReport& report, std::stop_token stop) override;
    void DeleteFieldServiceReport(const Guid& id, std::stop_token stop) override;
};

}  // namespace tavrel::core::storage
