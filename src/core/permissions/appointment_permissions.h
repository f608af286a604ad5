#pragma once
// The menu access a person derives from the ridedorudure appointments they hold or help with, with their
// explicit menu permission rows laid over it.
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/guid.h"
#include "core/permissions/level_map.h"
#include "core/storage/permission_reads.h"

namespace tavrel::core::permissions {

namespace AppointmentPermissions {
// The permission role key that an appointment key grants; none for any other key.
std::optional<std::string_view> PermissionRoleFor(std::optional<std::string_view> roleKey);
// The names of the duties whose duty types the appointment's holders may edit; empty for most keys.
std::vector<std::string> EditableDutyNamesFor(std::optional<std::string_view> roleKey);

// The levels of the person's appointments: per key the highest level any held role gives, plus edit on
// the per-duty key of every duty type whose name (current culture, ignoring case) an appointment may edit.
// An assignment names the person as holder or helper; a field holding the empty id names nobody.
LevelMap DeriveForPerson(storage::IPermissionReads& repository, const Guid& personId,
                         std::stop_token stop = {});
// The derived levels with each of the person's explicit rows replacing its key's level, higher or lower.
LevelMap EffectiveForPerson(storage::IPermissionReads& repository, const Guid& personId,
                            std::stop_token stop = {});
}  // namespace AppointmentPermissions

}  // namespace tavrel::core::permissions
