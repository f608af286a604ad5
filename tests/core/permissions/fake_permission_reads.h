/*
 * Stands in for the permission storage so that tests can control what is read and see which reads
 * were made. Tests fill the public vectors, directly or through the helpers, and pass the object
 * on as an IPermissionReads. Each read logs its name first and then returns copies of the matching
 * records. The helpers append without logging, so filling the store leaves the call log untouched.
 */
#pragma once
// An in-memory store of permission records that logs every read, and can be told to fail one of them.
#include <optional>
#include <string>
#include <vector>

#include "core/common/errors.h"
#include "core/storage/permission_reads.h"

namespace tavrel::core::permissions::test {

// The stop tokens are ignored; a cancelled read is imitated through failOn alone. Results are
// returned by value, so changing the store later does not alter what a caller already holds.
class FakePermissionReads : public storage::IPermissionReads {
public:
    std::vector<entities::RidedorudureRoleAssignment> assignments;
    std::vector<entities::DutyType> dutyTypes;
    std::vector<entities::MenuPermission> menuRows;  // every person's
    std::vector<entities::GlobalPermissionGrant> grants;
    std::vector<entities::DutyCategoryPermission> categoryRows;  // every person's

    std::vector<std::string> calls;  // read names in call order
    // Must equal a logged read name exactly. While it is empty the comparison in Log is false for
    // every name and no read fails.
    std::optional<std::string> failOn;  // the read that raises OperationCanceledError

    std::vector<entities::RidedorudureRoleAssignment> GetAllRidedorudureRoleAssignments(std::stop_token) override {
        Log("GetAllRidedorudureRoleAssignments");
        return assignments;
    }
    std::vector<entities::DutyType> GetAllDutyTypes(std::stop_token) override {
        Log("GetAllDutyTypes");
        return dutyTypes;
    }
    std::vector<entities::MenuPermission> GetMenuPermissionsForPerson(const Guid& personId,
                                                                      std::stop_token) override {
        Log("GetMenuPermissionsForPerson");
        std::vector<entities::MenuPermission> rows;
        // Rows come back in the order they were added, duplicates included. The rule that the
        // later row of a key stands depends on this order.
        for (const auto& r : menuRows)
            if (r.PersonId == personId) rows.push_back(r);
        return rows;
    }
    std::optional<entities::GlobalPermissionGrant> FindGlobalPermissionGrant(const Guid& personId,
                                                                             std::stop_token) override {
        Log("FindGlobalPermissionGrant");
        // The first grant added for a person is returned, so a second one for the same person has
        // no effect.
        for (const auto& g : grants)
            if (g.PersonId == personId) return g;
        return std::nullopt;
    }
    std::vector<entities::DutyCategoryPermission> GetDutyCategoryPermissionsForPerson(const Guid& personId,
                                                                                      std::stop_token) override {
        Log("GetDutyCategoryPermissionsForPerson");
        std::vector<entities::DutyCategoryPermission> rows;
        for (const auto& r : categoryRows)
            if (r.PersonId == personId) rows.push_back(r);
        return rows;
    }

    // Helpers to fill the store.
    void Assign(std::optional<std::string_view> roleKey, std::optional<Guid> holder, std::optional<Guid> helper1 = std::nullopt,
                std::optional<Guid> helper2 = std::nullopt) {
        entities::RidedorudureRoleAssignment a;
        // With no key given, the field keeps its default, which lets a test store an appointment
        // without a role key.
        if (roleKey) a.RoleKey = std::string(*roleKey);
        a.PersonId = holder;
        a.Helper1Id = helper1;
        a.Helper2Id = helper2;
        assignments.push_back(a);
    }
    // Names are not checked for duplicates. The fresh id is returned so that a test can build the
    // duty's permission key from it.
    Guid AddDutyType(std::string_view name) {
        entities::DutyType d;
        d.Id = Guid::NewGuid();
        d.Name = std::string(name);
        dutyTypes.push_back(d);
        return d.Id;
    }
    // Appends without checking the key or replacing an earlier row, so unknown keys and repeated
    // rows can be stored on purpose.
    void AddMenuRow(const Guid& personId, std::string_view key, entities::MenuAccessLevel level) {
        entities::MenuPermission m;
        m.PersonId = personId;
        m.MenuKey = std::string(key);
        m.Level = level;
        menuRows.push_back(m);
    }
    // The two flags are independent: a sharing administrator need not be an administrator.
    void AddGrant(const Guid& personId, bool isAdmin, bool isSharingAdministrator) {
        entities::GlobalPermissionGrant g;
        g.PersonId = personId;
        g.IsAdmin = isAdmin;
        g.IsSharingAdministrator = isSharingAdministrator;
        grants.push_back(g);
    }

private:
    void Log(const std::string& name) {
        // Recorded before the throw, so a failed read still appears in the log.
        calls.push_back(name);
        if (failOn == name) throw OperationCanceledError();
    }
};

}  // namespace tavrel::core::permissions::test
