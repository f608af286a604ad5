#pragma once
// One person's resolved menu access: an administrator flag and a level per key.
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "core/common/guid.h"
#include "core/entities/duties.h"
#include "core/permissions/level_map.h"
#include "core/storage/permission_reads.h"

namespace tavrel::core::permissions {

class MenuAccess {
public:
    // Starts every per-duty key; the duty type's id follows in the lower-case hyphenated form.
    static constexpr std::string_view kDutyKeyPrefix = "duty:";

    MenuAccess(bool isAdmin, LevelMap levels) : isAdmin_(isAdmin), levels_(std::move(levels)) {}

    // Shared instances: an administrator, and a person with no rights; both maps are empty.
    static const std::shared_ptr<const MenuAccess>& FullAdmin();
    static const std::shared_ptr<const MenuAccess>& None();

    bool IsAdmin() const { return isAdmin_; }

    // Edit for an administrator. Otherwise none for an admin-only key; the granted level (as stored) or none
    // for a catalogue key; for a per-duty key edit when every duty is editable, else its granted level or
    // none; and none for any other key, so a misspelt or unknown key opens nothing.
    entities::MenuAccessLevel LevelFor(std::string_view key) const;
    bool CanView(std::string_view key) const { return LevelFor(key) != entities::MenuAccessLevel::None; }
    bool CanEdit(std::string_view key) const { return LevelFor(key) == entities::MenuAccessLevel::Edit; }

    // The per-duty key of a duty type.
    static std::string DutyPermKey(const Guid& dutyTypeId);
    // Edit on the duties entry (every duty), or edit granted on the duty type's own key.
    bool CanEditDuty(const Guid& dutyTypeId) const;
    // Whether edit is granted on some per-duty key; administrators and edit on every duty do not count.
    bool HasAnyDutyEdit() const;
    // Whether some catalogue entry is visible.
    bool AnyControlledVisible() const;

private:
    bool isAdmin_;
    LevelMap levels_;
};

namespace MenuAccessResolver {
// None() for no id or the empty id, without a read; FullAdmin() for a person whose grant has IsAdmin;
// otherwise the levels from the person's appointments with the explicit rows laid over.
std::shared_ptr<const MenuAccess> ForPerson(storage::IPermissionReads& repository,
                                            std::optional<Guid> personId, std::stop_token stop = {});
}  // namespace MenuAccessResolver

}  // namespace tavrel::core::permissions
