#include "core/storage/stores/devices_store.h"

#include "core/storage/schema/schema.h"

namespace tavrel::core::storage {
namespace {

using entities::Device;

const ColumnTable<Device>& Columns() {
    static const ColumnTable<Device> table(
        kDeviceTable, {Col<&Device::DeviceId>("DeviceId"), Col<&Device::PersonId>("PersonId"),
                       Col<&Device::RefreshTokenHash>("RefreshTokenHash"), Col<&Device::LastSeenAt>("LastSeenAt"),
                       Col<&Device::Platform>("Platform"), Col<&Device::FriendlyName>("FriendlyName"),
                       Col<&Device::RevokedAt>("RevokedAt")});
    return table;
}

}  // namespace

Device DevicesStore::MapDevice(const db::Reader& row) { return Columns().Read(row); }

std::vector<Device> DevicesStore::GetDevicesForPerson(const Guid& personId, std::stop_token stop) {
    return Read(stop, [&](db::Connection& c) {
        return ReadRows(c, Columns().Select() + R"( WHERE "PersonId" = @PersonId ORDER BY rowid)",
                        {{"@PersonId", ToText(personId)}}, Columns().Reader(), stop);
    });
}

void DevicesStore::SaveDevice(const Device& device, std::stop_token stop) {
    Write(stop, [&](db::Connection& c) { Columns().Upsert(c, device, stop); });
}

}  // namespace tavrel::core::storage
