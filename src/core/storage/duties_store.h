#pragma once
// The duty-type store operations besides the read of every duty type, which the permission model shares
// (permission_reads.h).
#include <optional>
#include <stop_token>

#include "core/common/guid.h"
#include "core/entities/duties.h"

namespace tavrel::core::storage {

class IDutiesStore {
public:
    virtual ~IDutiesStore() = default;

    // The duty type of that id; none when no row has it.
    virtual std::optional<entities::DutyType> FindDutyType(const Guid& id, std::stop_token stop = {}) = 0;
    // Inserts the row or replaces every column of the row with the same id, then stamps it. ArgumentError,
    // before anything is written, for a duty type without a name or an eligibility rule, or a rule whose
    // role or gender list is absent.
    virtual void SaveDutyType(const entities::DutyType& dutyType, std::stop_token stop = {}) = 0;
    // Deletes the row of that id and writes its tombstone, also when no row had it. Rows that name the duty
    // type keep their reference.
    virtual void DeleteDutyType(const Guid& id, std::stop_token stop = {}) = 0;
};

}  // namespace tavrel::core::storage
