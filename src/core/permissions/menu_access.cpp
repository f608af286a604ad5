/*
 * Answers what a person may see or edit, from an administrator flag and a map of levels. ForPerson
 * picks a shared instance or builds one from the person's effective levels, and the questions
 * about single keys then go through LevelFor, where the order of the tests decides which rule
 * wins.
 */
#include "core/permissions/menu_access.h"

#include "core/permissions/appointment_permissions.h"
#include "core/permissions/menu_catalog.h"

namespace tavrel::core::permissions {

using entities::MenuAccessLevel;

namespace {

bool IsDutyKey(std::string_view key) { return key.starts_with(MenuAccess::kDutyKeyPrefix); }

}  // namespace

const std::shared_ptr<const MenuAccess>& MenuAccess::FullAdmin() {
    static const std::shared_ptr<const MenuAccess> instance = std::make_shared<const MenuAccess>(true, LevelMap());
    return instance;
}

const std::shared_ptr<const MenuAccess>& MenuAccess::None() {
    static const std::shared_ptr<const MenuAccess> instance = std::make_shared<const MenuAccess>(false, LevelMap());
    return instance;
}

MenuAccessLevel MenuAccess::LevelFor(std::string_view key) const {
    if (isAdmin_) return MenuAccessLevel::Edit;
    // Tested before the stored levels, so even a stored Edit on Database opens nothing for a
    // non-administrator.
    if (MenuCatalog::AdminOnlyKeys().contains(key)) return MenuAccessLevel::None;
    if (MenuCatalog::IsControlled(key)) return levels_.Find(key).value_or(MenuCatalog::DefaultLevel);
    if (IsDutyKey(key)) {
        // This calls LevelFor again with the Duties key, which is a catalogue entry and so returns
        // above without coming back here.
        if (CanEdit(menu_keys::kDuties)) return MenuAccessLevel::Edit;
        return levels_.Find(key).value_or(MenuCatalog::DefaultLevel);
    }
    return MenuAccessLevel::None;
}

std::string MenuAccess::DutyPermKey(const Guid& dutyTypeId) { return std::string(kDutyKeyPrefix) + dutyTypeId.ToString(); }

bool MenuAccess::CanEditDuty(const Guid& dutyTypeId) const {
    if (CanEdit(menu_keys::kDuties)) return true;
    // A key with no stored level gives an empty optional, which never equals Edit.
    return levels_.Find(DutyPermKey(dutyTypeId)) == MenuAccessLevel::Edit;
}

bool MenuAccess::HasAnyDutyEdit() const {
    for (const auto& [key, level] : levels_)
        if (level == MenuAccessLevel::Edit && IsDutyKey(key)) return true;
    return false;
}

bool MenuAccess::AnyControlledVisible() const {
    if (isAdmin_) return true;
    for (const auto& entry : MenuCatalog::Entries())
        if (CanView(entry.Key)) return true;
    return false;
}

std::shared_ptr<const MenuAccess> MenuAccessResolver::ForPerson(storage::IPermissionReads& repository,
                                                                std::optional<Guid> personId, std::stop_token stop) {
    if (!personId || personId->IsEmpty()) return MenuAccess::None();
    auto grant = repository.FindGlobalPermissionGrant(*personId, stop);
    // The administrator grant is tested before appointments and explicit rows are read, so no
    // stored row can lower an administrator's access.
    if (grant && grant->IsAdmin) return MenuAccess::FullAdmin();
    return std::make_shared<const MenuAccess>(false, AppointmentPermissions::EffectiveForPerson(repository, *personId, stop));
}

}  // namespace tavrel::core::permissions
