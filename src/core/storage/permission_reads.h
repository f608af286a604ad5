#pragma once
// The store reads from which a person's permissions are resolved. The repository implements them; the
// permission model depends on nothing else of it, so it can be exercised over an in-memory store.
#include <optional>
#include <stop_token>
#include <vector>

#include "core/common/guid.h"
#include "core/entities/duties.h"

namespace tavrel::core::storage {

class IPermissionReads {
public:
    virtual ~IPermissionReads() = default;

    // Every role assignment, in the order the store yields them.
    virtual std::vector<entities::RidedorudureRoleAssignment> GetAllRidedorudureRoleAssignments(
        std::stop_token stop = {}) = 0;
    // Every duty type.
    virtual std::vector<entities::DutyType> GetAllDutyTypes(std::stop_token stop = {}) = 0;
    // The person's explicit menu permission rows.
    virtual std::vector<entities::MenuPermission> GetMenuPermissionsForPerson(const Guid& personId,
                                                                              std::stop_token stop = {}) = 0;
    // The person's program-wide grant; none when the person has no row.
    virtual std::optional<entities::GlobalPermissionGrant> FindGlobalPermissionGrant(const Guid& personId,
                                                                                     std::stop_token stop = {}) = 0;
    // The person's rows of rights per duty category.
    virtual std::vector<entities::DutyCategoryPermission> GetDutyCategoryPermissionsForPerson(
        const Guid& personId, std::stop_token stop = {}) = 0;
};

}  // namespace tavrel::core::storage
