#include "core/storage/stores/companion_app_store.h"

#include <string>

#include "core/storage/frames/required_text.h"

namespace tavrel::core::storage {
namespace {

using entities::MobileAppInstall;
using entities::MobileAppUser;

const ColumnTable<MobileAppUser>& UserColumns() {
    static const ColumnTable<MobileAppUser> table(
        "MobileAppUser", {Col<&MobileAppUser::PersonId>("PersonId"), Col<&MobileAppUser::Pin>("Pin"),
                          Col<&MobileAppUser::Delegate>("Delegate"), Col<&MobileAppUser::UpdatedAt>("UpdatedAt"),
                          Col<&MobileAppUser::UpdatedBy>("UpdatedBy")});
    return table;
}

const ColumnTable<MobileAppInstall>& InstallColumns() {
    static const ColumnTable<MobileAppInstall> table(
        "MobileAppInstall",
        {RequiredTextCol<&MobileAppInstall::DeviceId>("DeviceId"), Col<&MobileAppInstall::PersonId>("PersonId"),
         Col<&MobileAppInstall::AppVersion>("AppVersion"), Col<&MobileAppInstall::Platform>("Platform"),
         Col<&MobileAppInstall::DeviceModel>("DeviceModel"), Col<&MobileAppInstall::Manufacturer>("Manufacturer"),
         Col<&MobileAppInstall::OsVersion>("OsVersion"), Col<&MobileAppInstall::LastSeenUtc>("LastSeenUtc"),
         Col<&MobileAppInstall::UpdatedAt>("UpdatedAt"), Col<&MobileAppInstall::UpdatedBy>("UpdatedBy")});
    return table;
}

}  // namespace

MobileAppInstall CompanionAppStore::MapMobileAppInstall(const db::Reader& row) { return InstallColumns().Read(row); }

std::vector<MobileAppUser> CompanionAppStore::GetAllMobileAppUsers(std::stop_token stop) {
    return Read(stop, [&](db::Connection& c) {
        return ReadRows(c, UserColumns().Select() + " ORDER BY rowid", {}, UserColumns().Reader(), stop);
    });
}

void CompanionAppStore::SaveMobileAppUser(const MobileAppUser& user, std::stop_token stop) {
    SaveStamped(UserColumns(), user, stop);
}

std::vector<MobileAppInstall> CompanionAppStore::GetAllMobileAppInstalls(std::stop_token stop) {
    return Read(stop, [&](db::Connection& c) {
        return ReadRows(c, InstallColumns().Select() + " ORDER BY rowid", {}, InstallColumns().Reader(), stop);
    });
}

void CompanionAppStore::SaveMobileAppInstall(const MobileAppInstall& install, std::stop_token stop) {
    RequireText(install.DeviceId, "A companion-app install needs a device id.");
    SaveStamped(InstallColumns(), install, stop);
}

// The device id is the app's own text: matched and stamped exactly, blanks and letter case included.
void CompanionAppStore::DeleteMobileAppInstall(std::string_view deviceId, std::stop_token stop) {
    DeleteStamped(InstallColumns().Table(), {{"@DeviceId", std::string(deviceId)}}, deviceId, stop);
}

}  // namespace tavrel::core::storage
