#pragma once
// The writes of the permission records and role assignments; their reads are the permission model's
// (permission_reads.h). Every save stores UpdatedAt and UpdatedBy as given and stamps with UpdatedBy;
// every delete writes its tombstone, with the empty actor, also when no row matched.
#include <stop_token>
#include <string_view>

#include "core/common/guid.h"
#include "core/entities/duties.h"

namespace tavrel::core::storage {

class IPermissionsStore {
public:
    virtual ~IPermissionsStore() = default;

    // Inserts or replaces the row of its role key. ArgumentError, before anything is written, without a role
    // key. The family has no delete.
    virtual void SaveRidedorudureRoleAssignment(const entities::RidedorudureRoleAssignment& assignment,
                                                std::stop_token stop = {}) = 0;

    // Inserts or replaces the row of (PersonId, DutyCategory).
    virtual void SaveDutyCategoryPermission(const entities::DutyCategoryPermission& permission,
                                            std::stop_token stop = {}) = 0;
    virtual void DeleteDutyCategoryPermission(const Guid& personId, entities::DutyCategory category,
                                              std::stop_token stop = {}) = 0;

    // Inserts or replaces the person's grant.
    virtual void SaveGlobalPermissionGrant(const entities::GlobalPermissionGrant& grant,
                                           std::stop_token stop = {}) = 0;
    // Removes the grant only; the person's other permission rows stay.
    virtual void DeleteGlobalPermissionGrant(const Guid& personId, std::stop_token stop = {}) = 0;

    // Inserts or replaces the row of (PersonId, MenuKey). ArgumentError, before anything is written, without
    // a menu key.
    virtual void SaveMenuPermission(const entities::MenuPermission& permission,
                                    std::stop_token stop = {}) = 0;
    // The menu key is matched and keyed exactly as given: no trimming, no change of case.
    virtual void DeleteMenuPermission(const Guid& personId, std::string_view menuKey,
                                      std::stop_token stop = {}) = 0;
};

}  // namespace tavrel::core::storage
