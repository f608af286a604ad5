// Field-service groups and duty links: one row per group, one row per (person, duty type) pair.
#include "core/storage/stores/groups_and_links_store.h"

#include "core/common/errors.h"
#include "core/storage/change_log/change_log.h"
#include "core/storage/text/value_text.h"

namespace tavrel::core::storage {
namespace {

using entities::PersonDutyTypeAssignment;
using entities::ServiceGroup;

// The two ids are the whole row. There is no column for a time or an author, so a link carries
// nothing that could be edited: it is stored or it is not.
const ColumnTable<PersonDutyTypeAssignment>& DutyLinkColumns() {
    static const ColumnTable<PersonDutyTypeAssignment> table(
        "PersonDutyTypeAssignment", {Col<&PersonDutyTypeAssignment::PersonId>("PersonId"),
                                     Col<&PersonDutyTypeAssignment::DutyTypeId>("DutyTypeId")});
    return table;
}

// A group keeps its times but not who changed it, which fits the empty actor used in
// WriteServiceGroup.
const ColumnTable<ServiceGroup>& GroupColumns() {
    static const ColumnTable<ServiceGroup> table(
        "ServiceGroup",
        {Col<&ServiceGroup::Id>("Id"), Col<&ServiceGroup::Name>("Name"),
         Col<&ServiceGroup::CreatedAt>("CreatedAt"), Col<&ServiceGroup::UpdatedAt>("UpdatedAt")});
    return table;
}

const std::string& DutyLinksOfPersonSql() {
    // There is no ORDER BY, so a caller that needs a fixed order has to sort the links itself.
    static const std::string sql = DutyLinkColumns().Select() + " WHERE \"PersonId\" = @PersonId";
    return sql;
}

}  // namespace

void WriteServiceGroup(ChangeLog& changes, db::Connection& connection, const ServiceGroup& group,
                       std::stop_token st) {
    // Comes first so that a group without a name throws before either the row or its stamp is
    // written.
    if (!group.Name) throw InvalidOperationError("A field-service group cannot be saved without a name.");
    // The row and its stamp go through the same connection, so the caller's transaction covers
    // both. On a connection without a transaction, a failure in between could leave a stored group
    // that has no stamp.
    GroupColumns().Upsert(connection, group, st);
    // The empty Guid is the actor, and the group itself is passed along with its key.
    changes.StampUpsert(connection, "ServiceGroup", changes::ChangeKeyOf(group), Guid(), st, group);
}

// ---- Duty links ----

std::vector<PersonDutyTypeAssignment> GroupsAndLinksStore::GetAllPersonDutyTypeAssignments(
    std::stop_token st) {
    return Read(st, [&](db::Connection& c) {
        // Reads the whole table with the plain select, so the links come in no set order.
        return ReadRows(c, DutyLinkColumns().Select(), {}, DutyLinkColumns().Reader(), st);
    });
}

std::vector<PersonDutyTypeAssignment> GroupsAndLinksStore::GetDutyTypeAssignmentsForPerson(
    const Guid& personId, std::stop_token st) {
    return Read(st, [&](db::Connection& c) {
        return ReadRows(c, DutyLinksOfPersonSql(), {{"@PersonId", ToText(personId)}},
                        DutyLinkColumns().Reader(), st);
    });
}

void GroupsAndLinksStore::SavePersonDutyTypeAssignment(const PersonDutyTypeAssignment& link,
                                                       std::stop_token st) {
    SaveStamped(DutyLinkColumns(), link, st);
}

void GroupsAndLinksStore::DeletePersonDutyTypeAssignment(const Guid& personId, const Guid& dutyTypeId,
                                                         std::stop_token st) {
    // The person comes first and the duty type second in the combined key. Both are Guids, so the
    // compiler would not notice a swap, and the tombstone would then name a different pair.
    DeleteStamped("PersonDutyTypeAssignment",
                  {{"@PersonId", ToText(personId)}, {"@DutyTypeId", ToText(dutyTypeId)}},
                  changes::MakeKey(personId, dutyTypeId), st);
}

// ---- Field-service groups ----

std::vector<ServiceGroup> GroupsAndLinksStore::GetAllServiceGroups(std::stop_token st) {
    return Read(st, [&](db::Connection& c) {
        return ReadRows(c, GroupColumns().Select(), {}, GroupColumns().Reader(), st);
    });
}

void GroupsAndLinksStore::SaveServiceGroup(const ServiceGroup& group, std::stop_token st) {
    // Goes through Write and the shared helper instead of SaveStamped, so a single group is
    // checked, written and stamped just as in the batch save of people. Write supplies the
    // connection that the helper needs.
    Write(st, [&](db::Connection& c) { WriteServiceGroup(Changes(), c, group, st); });
}

void GroupsAndLinksStore::DeleteServiceGroup(const Guid& id, std::stop_token st) {
    DeleteStamped("ServiceGroup", {{"@Id", ToText(id)}}, changes::MakeKey(id), st);
}

}  // namespace tavrel::core::storage
