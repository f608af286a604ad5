#pragma once
// The cleaning rota: which field-service groups take which cleaning duty in which week, one row per
// (week, duty type, group). Only the replacement of a week's groups records changes for replication.
#include <span>
#include <stop_token>
#include <vector>

#include "core/common/date_time.h"
#include "core/common/guid.h"
#include "core/entities/meetings.h"
#include "core/storage/frames/store_base.h"

namespace tavrel::core::storage {

class ICleaningStore {
public:
    virtual ~ICleaningStore() = default;

    // The rows whose week date lies from `from` to `to`, both included.
    virtual std::vector<entities::CleaningAssignment> GetCleaningAssignmentsInRange(Date from, Date to,
                                                                                    std::stop_token stop = {}) = 0;
    // In one transaction: the groups of that week and duty become the given ones (repeats dropped, first
    // occurrence kept), each row carrying the given change values; every group that left is tombstoned with
    // `updatedBy` as actor, then every given group is stamped. A failure leaves rows and change records as
    // they were.
    virtual void SetCleaningGroups(Date weekStart, const Guid& dutyTypeId, std::span<const Guid> serviceGroupIds,
                                   const Instant& updatedAt, const Guid& updatedBy, std::stop_token stop = {}) = 0;
    // One row written or removed as given; neither records a change.
    virtual void UpsertCleaningAssignment(const entities::CleaningAssignment& row, std::stop_token stop = {}) = 0;
    virtual void DeleteCleaningAssignment(Date weekStart, const Guid& dutyTypeId, const Guid& serviceGroupId,
                                          std::stop_token stop = {}) = 0;
};

class CleaningStore : public ICleaningStore, public StoreBase {
public:
    CleaningStore(Database& database, ChangeLog& changes) : StoreBase(database, changes) {}

    std::vector<entities::CleaningAssignment> GetCleaningAssignmentsInRange(Date from, Date to,
                                                                            std::stop_token stop) override;
    void SetCleaningGroups(Date weekStart, const Guid& dutyTypeId, std::span<const Guid> serviceGroupIds,
                           const Instant& updatedAt, const Guid& updatedBy, std::stop_token stop) override;
    void UpsertCleaningAssignment(const entities::CleaningAssignment& row, std::stop_token stop) override;
    void DeleteCleaningAssignment(Date weekStart, const Guid& dutyTypeId, const Guid& serviceGroupId,
                                  std::stop_token stop) override;
};

}  // namespace tavrel::core::storage
