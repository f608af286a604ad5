#pragma once
// The permission-record families: a person's rights per duty category, program-wide grant and explicit menu
// levels. Every save stores UpdatedAt and UpdatedBy as given and stamps with UpdatedBy; every delete writes
// its tombstone, with the empty actor, also when no row matched. Each in one transaction.
#include <optional>
#include <stop_token>
#include <string_view>
#include <vector>

#include "core/common/guid.h"
#include "core/entities/duties.h"
#include "core/storage/frames/store_base.h"

namespace tavrel::core::storage {

class IPermissionsStore {
public:
    virtual ~IPermissionsStore() = default;

    // The person's rows of rights per duty category. A stored flag is true for any integer but 0.
    virtual std::vector<entities::DutyCategoryPermission> GetDutyCategoryPermissionsForPerson(
        const Guid& personId, std::stop_token stop = {}) = 0;
    // The person's program-wide grant; none when the person has no row.
    virtual std::optional<entities::GlobalPermissionGrant> FindGlobalPermissionGrant(
        const Guid& personId, std::stop_token stop = {}) = 0;
    // The person's explicit menu permission rows.
    virtual std::vector<entities::MenuPermission> GetMenuPermissionsForPerson(const Guid& personId,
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

class PermissionsStore : public IPermissionsStore, public StoreBase {
public:
    PermissionsStore(Database& database, ChangeLog& changes) : StoreBase(database, changes) {}

    std::vector<entities::DutyCategoryPermission> GetDutyCategoryPermissionsForPerson(
        const Guid& personId, std::stop_token stop) override;
    std::optional<entities::GlobalPermissionGrant> FindGlobalPermissionGrant(const Guid& personId,
                                                                             std::stop_token stop) override;
    std::vector<entities::MenuPermission> GetMenuPermissionsForPerson(const Guid& personId,
                                                                      std::stop_token stop) override;
    void SaveDutyCategoryPermission(const entities::DutyCategoryPermission& permission,
                                    std::stop_token stop) override;
    void DeleteDutyCategoryPermission(const Guid& personId, entities::DutyCategory category,
                                      std::stop_token stop) override;
    void SaveGlobalPermissionGrant(const entities::GlobalPermissionGrant& grant,
                                   std::stop_token stop) override;
    void DeleteGlobalPermissionGrant(const Guid& personId, std::stop_token stop) override;
    void SaveMenuPermission(const entities::MenuPermission& permission, std::stop_token stop) override;
    void DeleteMenuPermission(const Guid& personId, std::string_view menuKey, std::stop_token stop) override;
};

}  // namespace tavrel::core::storage
