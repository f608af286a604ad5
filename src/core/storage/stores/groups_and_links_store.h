#pragma once
// Field-service groups and the duty links of people (a person approved for a duty type).
#include <stop_token>
#include <vector>

#include "core/common/guid.h"
#include "core/entities/duties.h"
#include "core/entities/people.h"
#include "core/storage/frames/store_base.h"

namespace tavrel::core::storage {

class ChangeLog;

// Each save is one upsert and its stamp, each delete one statement and its tombstone (also when nothing was
// stored), in one transaction; none touches another table.
class IGroupsAndLinksStore {
public:
    virtual ~IGroupsAndLinksStore() = default;

    virtual std::vector<entities::PersonDutyTypeAssignment> GetAllPersonDutyTypeAssignments(
        std::stop_token stop = {}) = 0;
    virtual std::vector<entities::PersonDutyTypeAssignment> GetDutyTypeAssignmentsForPerson(
        const Guid& personId, std::stop_token stop = {}) = 0;
    // Inserts or replaces the pair and stamps it, even when it was stored already.
    virtual void SavePersonDutyTypeAssignment(const entities::PersonDutyTypeAssignment& assignment,
                                              std::stop_token stop = {}) = 0;
    virtual void DeletePersonDutyTypeAssignment(const Guid& personId, const Guid& dutyTypeId,
                                                std::stop_token stop = {}) = 0;

    virtual std::vector<entities::ServiceGroup> GetAllServiceGroups(std::stop_token stop = {}) = 0;
    // InvalidOperationError, before anything is written, for a group without a name.
    virtual void SaveServiceGroup(const entities::ServiceGroup& group, std::stop_token stop = {}) = 0;
    // Removes the group's row only; people and meeting times keep naming it.
    virtual void DeleteServiceGroup(const Guid& id, std::stop_token stop = {}) = 0;
};

class GroupsAndLinksStore : public IGroupsAndLinksStore, public StoreBase {
public:
    GroupsAndLinksStore(Database& database, ChangeLog& changes) : StoreBase(database, changes) {}

    std::vector<entities::PersonDutyTypeAssignment> GetAllPersonDutyTypeAssignments(
        std::stop_token stop) override;
    std::vector<entities::PersonDutyTypeAssignment> GetDutyTypeAssignmentsForPerson(
        const Guid& personId, std::stop_token stop) override;
    void SavePersonDutyTypeAssignment(const entities::PersonDutyTypeAssignment& assignment,
                                      std::stop_token stop) override;
    void DeletePersonDutyTypeAssignment(const Guid& personId, const Guid& dutyTypeId,
                                        std::stop_token stop) override;

    std::vector<entities::ServiceGroup> GetAllServiceGroups(std::stop_token stop) override;
    void SaveServiceGroup(const entities::ServiceGroup& group, std::stop_token stop) override;
    void DeleteServiceGroup(const Guid& id, std::stop_token stop) override;
};

// The group's upsert and stamp on a connection the caller holds (inside its transaction); the batch save of
// people writes its new groups with it. InvalidOperationError, before anything is written, without a name.
void WriteServiceGroup(ChangeLog& changes, db::Connection& connection, const entities::ServiceGroup& group,
                       std::stop_token stop);

}  // namespace tavrel::core::storage
