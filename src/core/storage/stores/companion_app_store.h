#pragma once
// The companion app's users (a person's access, PIN included) and installations (keyed by the device-id text
// the app reports, used exactly as given). Both are replicated; users are never deleted.
// A user's Pin is kept in clear because the companion app reads it so; it never goes into an error or a log.
#include <stop_token>
#include <string_view>
#include <vector>

#include "core/entities/companion_app.h"
#include "core/storage/frames/store_base.h"

namespace tavrel::core::storage {

class ICompanionAppStore {
public:
    virtual ~ICompanionAppStore() = default;
    virtual std::vector<entities::MobileAppUser> GetAllMobileAppUsers(std::stop_token stop = {}) = 0;
    virtual void SaveMobileAppUser(const entities::MobileAppUser& user, std::stop_token stop = {}) = 0;
    virtual std::vector<entities::MobileAppInstall> GetAllMobileAppInstalls(std::stop_token stop = {}) = 0;
    // InvalidOperationError for an install without a device id.
    virtual void SaveMobileAppInstall(const entities::MobileAppInstall& install, std::stop_token stop = {}) = 0;
    virtual void DeleteMobileAppInstall(std::string_view deviceId, std::stop_token stop = {}) = 0;
};

class CompanionAppStore : public ICompanionAppStore, public StoreBase {
public:
    CompanionAppStore(Database& database, ChangeLog& changes) : StoreBase(database, changes) {}

    std::vector<entities::MobileAppUser> GetAllMobileAppUsers(std::stop_token stop) override;
    void SaveMobileAppUser(const entities::MobileAppUser& user, std::stop_token stop) override;
    std::vector<entities::MobileAppInstall> GetAllMobileAppInstalls(std::stop_token stop) override;
    void SaveMobileAppInstall(const entities::MobileAppInstall& install, std::stop_token stop) override;
    void DeleteMobileAppInstall(std::string_view deviceId, std::stop_token stop) override;

    // DeviceId, PersonId, AppVersion, Platform, DeviceModel, Manufacturer, OsVersion, LastSeenUtc, UpdatedAt,
    // UpdatedBy.
    static entities::MobileAppInstall MapMobileAppInstall(const db::Reader& row);
};

}  // namespace tavrel::core::storage
