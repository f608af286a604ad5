/*
 * Answers whether one person may view, edit, publish or approve swaps in a duty category by
 * finding a row for that category and reading a single flag from it. The free checks work on
 * whatever rows they are given, and the PersonPermissions members pass them the rows held in the
 * object. PermissionService builds that object from two store reads.
 */
#include "core/permissions/person_permissions.h"

namespace tavrel::core::permissions {

using entities::DutyCategory;
using entities::DutyCategoryPermission;
namespace Ext = DutyCategoryPermissionExtensions;

// The result points into the storage behind the span, so it must not be kept longer than those
// rows.
const DutyCategoryPermission* Ext::Find(Rows rows, DutyCategory category) {
    for (const auto& row : rows)
        if (row.DutyCategory == category) return &row;
    return nullptr;
}

bool Ext::CanView(Rows rows, DutyCategory category) {
    const auto* row = Find(rows, category);
    // The null test must come first, because a category without a row yields no object to read
    // from.
    return row && row->CanView;
}

bool Ext::CanEditSchedule(Rows rows, DutyCategory category) {
    const auto* row = Find(rows, category);
    return row && row->CanEditSchedule;
}

bool Ext::CanPublish(Rows rows, DutyCategory category) {
    const auto* row = Find(rows, category);
    return row && row->CanPublish;
}

bool Ext::CanApproveSwaps(Rows rows, DutyCategory category) {
    const auto* row = Find(rows, category);
    return row && row->CanApproveSwaps;
}

bool PersonPermissions::CanView(DutyCategory category) const { return Ext::CanView(rows_, category); }
bool PersonPermissions::CanEditSchedule(DutyCategory category) const { return Ext::CanEditSchedule(rows_, category); }
bool PersonPermissions::CanPublish(DutyCategory category) const { return Ext::CanPublish(rows_, category); }
bool PersonPermissions::CanApproveSwaps(DutyCategory category) const { return Ext::CanApproveSwaps(rows_, category); }

PersonPermissions PermissionService::Load(const Guid& personId, std::stop_token stop) {
    auto grant = repository_.FindGlobalPermissionGrant(personId, stop);
    auto rows = repository_.GetDutyCategoryPermissionsForPerson(personId, stop);
    return PersonPermissions(std::move(grant), std::move(rows));
}

}  // namespace tavrel::core::permissions
