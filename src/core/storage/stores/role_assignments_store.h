#pragma once
// The role-assignment family: who holds each ridedorudure role, one row per role key. It has no delete.
#include <stop_token>
#include <vector>

#include "core/entities/duties.h"
#include "core/storage/frames/store_base.h"

namespace tavrel::core::storage {

class IRoleAssignmentsStore {
public:
    virtual ~IRoleAssignmentsStore() = default;

    // Every role assignment, in the order the store yields them.
    virtual std::vector<entities::RidedorudureRoleAssignment> GetAllRidedorudureRoleAssignments(
        std::stop_token stop = {}) = 0;
    // Inserts or replaces the row of its role key and stamps it with UpdatedBy. ArgumentError, before
    // anything is written, without a role key.
    virtual void SaveRidedorudureRoleAssignment(const entities::RidedorudureRoleAssignment& assignment,
                                                std::stop_token stop = {}) = 0;
};

class RoleAssignmentsStore : public IRoleAssignmentsStore, public StoreBase {
public:
    RoleAssignmentsStore(Database& database, ChangeLog& changes) : StoreBase(database, changes) {}

    std::vector<entities::RidedorudureRoleAssignment> GetAllRidedorudureRoleAssignments(
        std::stop_token stop) override;
    void SaveRidedorudureRoleAssignment(const entities::RidedorudureRoleAssignment& assignment,
                                        std::stop_token stop) override;
};

}  // namespace tavrel::core::storage
