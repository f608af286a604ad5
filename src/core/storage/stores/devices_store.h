#pragma once
// The devices registered to people; local to this installation, never stamped, never deleted (RevokedAt
// marks a revoked device).
#include <stop_token>
#include <vector>

#include "core/entities/companion_app.h"
#include "core/storage/frames/store_base.h"

namespace tavrel::core::storage {

class IDevicesStore {
public:
    virtual ~IDevicesStore() = default;
    virtual std::vector<entities::Device> GetDevicesForPerson(const Guid& personId, std::stop_token stop = {}) = 0;
    virtual void SaveDevice(const entities::Device& device, std::stop_token stop = {}) = 0;
};

class DevicesStore : public IDevicesStore, public StoreBase {
public:
    DevicesStore(Database& database, ChangeLog& changes) : StoreBase(database, changes) {}

    std::vector<entities::Device> GetDevicesForPerson(const Guid& personId, std::stop_token stop) override;
    void SaveDevice(const entities::Device& device, std::stop_token stop) override;

    // DeviceId, PersonId, RefreshTokenHash, LastSeenAt, Platform, FriendlyName, RevokedAt.
    static entities::Device MapDevice(const db::Reader& row);
};

}  // namespace tavrel::core::storage
