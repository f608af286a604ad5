#pragma once
// A person's rights per duty category and program-wide grants.
#include <optional>
#include <span>
#include <stop_token>
#include <vector>

#include "core/common/guid.h"
#include "core/entities/duties.h"
#include "core/storage/permission_reads.h"

namespace tavrel::core::permissions {

// Checks over one person's duty-category rows. The first row of a category decides; without one every
// right is false. Administrators get no short-cut here.
namespace DutyCategoryPermissionExtensions {
using Rows = std::span<const entities::DutyCategoryPermission>;

// The first row of the category in sequence order, or null.
const entities::DutyCategoryPermission* Find(Rows rows, entities::DutyCategory category);
bool CanView(Rows rows, entities::DutyCategory category);
bool CanEditSchedule(Rows rows, entities::DutyCategory category);
bool CanPublish(Rows rows, entities::DutyCategory category);
bool CanApproveSwaps(Rows rows, entities::DutyCategory category);
}  // namespace DutyCategoryPermissionExtensions

// A snapshot of one person's grant (or none) and duty-category rows.
class PersonPermissions {
public:
    PersonPermissions(std::optional<entities::GlobalPermissionGrant> grant,
                      std::vector<entities::DutyCategoryPermission> rows)
        : grant_(std::move(grant)), rows_(std::move(rows)) {}

    bool IsAdmin() const { return grant_ && grant_->IsAdmin; }
    bool IsSharingAdministrator() const { return grant_ && grant_->IsSharingAdministrator; }

    bool CanView(entities::DutyCategory category) const;
    bool CanEditSchedule(entities::DutyCategory category) const;
    bool CanPublish(entities::DutyCategory category) const;
    bool CanApproveSwaps(entities::DutyCategory category) const;

private:
    std::optional<entities::GlobalPermissionGrant> grant_;
    std::vector<entities::DutyCategoryPermission> rows_;
};

// Loads a person's permissions from the store; the store must outlive the service.
class PermissionService {
public:
    explicit PermissionService(storage::IPermissionReads& repository) : repository_(repository) {}

    // Reads the grant, then the duty-category rows.
    PersonPermissions Load(const Guid& personId, std::stop_token stop = {});

private:
    storage::IPermissionReads& repository_;
};

}  // namespace tavrel::core::permissions
