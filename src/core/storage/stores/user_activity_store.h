/*
 * Callers work against the interface, and the concrete class fulfils it through StoreBase without
 * fields of its own. The default stop tokens are declared on the interface alone, so a call made
 * through the concrete type has to pass a token explicitly.
 */
#pragma once
// When each person was last seen in the companion app, one record per person; replicated.
#include <stop_token>
#include <vector>

#include "core/entities/companion_app.h"
#include "core/storage/frames/store_base.h"

namespace tavrel::core::storage {

class IUserActivityStore {
public:
    // Virtual, so that deleting through an interface pointer runs the derived destructor.
    virtual ~IUserActivityStore() = default;
    virtual std::vector<entities::UserActivity> GetAllUserActivity(std::stop_token stop = {}) = 0;
    virtual void SaveUserActivity(const entities::UserActivity& activity, std::stop_token stop = {}) = 0;
    // Keyed by the person, as the record carries no id of its own.
    virtual void DeleteUserActivity(const Guid& personId, std::stop_token stop = {}) = 0;
};

class UserActivityStore : public IUserActivityStore, public StoreBase {
public:
    UserActivityStore(Database& database, ChangeLog& changes) : StoreBase(database, changes) {}

    std::vector<entities::UserActivity> GetAllUserActivity(std::stop_token stop) override;
    void SaveUserActivity(const entities::UserActivity& activity, std::stop_token stop) override;
    void DeleteUserActivity(const Guid& personId, std::stop_token stop) override;

    // PersonId, LastSeenUtc, Platform, UpdatedAt, UpdatedBy.
    static entities::UserActivity MapUserActivity(const db::Reader& row);
};

}  // namespace tavrel::core::storage
