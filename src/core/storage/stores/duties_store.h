#pragma once
// The duty-type family: one row per duty type, the eligibility rule held as its two enumeration-set texts.
#include <optional>
#include <stop_token>
#include <vector>

#include "core/common/guid.h"
#include "core/entities/duties.h"
#include "core/storage/frames/store_base.h"

namespace tavrel::core::storage {

class IDutiesStore {
public:
    virtual ~IDutiesStore() = default;

    // The duty type of that id; none when no row has it.
    virtual std::optional<entities::DutyType> FindDutyType(const Guid& id, std::stop_token stop = {}) = 0;
    // Every duty type, in the order they were first stored.
    virtual std::vector<entities::DutyType> GetAllDutyTypes(std::stop_token stop = {}) = 0;
    // Inserts the row or replaces every column of the row with the same id, then stamps it. ArgumentError,
    // before anything is written, for a duty type without a name or an eligibility rule, or a rule whose
    // role or gender list is absent.
    virtual void SaveDutyType(const entities::DutyType& dutyType, std::stop_token stop = {}) = 0;
    // Deletes the row of that id and writes its tombstone, also when no row had it. Rows that name the duty
    // type keep their reference.
    virtual void DeleteDutyType(const Guid& id, std::stop_token stop = {}) = 0;
};

class DutiesStore : public IDutiesStore, public StoreBase {
public:
    DutiesStore(Database& database, ChangeLog& changes) : StoreBase(database, changes) {}

    std::optional<entities::DutyType> FindDutyType(const Guid& id, std::stop_token stop) override;
    std::vector<entities::DutyType> GetAllDutyTypes(std::stop_token stop) override;
    void SaveDutyType(const entities::DutyType& dutyType, std::stop_token stop) override;
    void DeleteDutyType(const Guid& id, std::stop_token stop) override;
};

}  // namespace tavrel::core::storage
