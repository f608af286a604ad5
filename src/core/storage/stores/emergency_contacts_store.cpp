#include "core/storage/stores/emergency_contacts_store.h"

namespace tavrel::core::storage {
namespace {

using entities::EmergencyContact;

const ColumnTable<EmergencyContact>& Columns() {
    static const ColumnTable<EmergencyContact> table(
        "EmergencyContact",
        {Col<&EmergencyContact::Id>("Id"), Col<&EmergencyContact::PersonId>("PersonId"),
         Col<&EmergencyContact::Name>("Name"), Col<&EmergencyContact::Mobile>("Mobile"),
         Col<&EmergencyContact::Phone>("Phone"), Col<&EmergencyContact::Email>("Email"),
         Col<&EmergencyContact::Relationship>("Relationship"), Col<&EmergencyContact::Notes>("Notes"),
         Col<&EmergencyContact::IsRidedorudureMember>("IsRidedorudureMember"),
         Col<&EmergencyContact::LinkedPersonId>("LinkedPersonId"), Col<&EmergencyContact::OrderIndex>("OrderIndex")});
    return table;
}

}  // namespace

EmergencyContact EmergencyContactsStore::MapEmergencyContact(const db::Reader& row) { return Columns().Read(row); }

std::vector<EmergencyContact> EmergencyContactsStore::GetEmergencyContactsForPerson(const Guid& personId,
                                                                                    std::stop_token stop) {
    return Read(stop, [&](db::Connection& c) {
        return ReadRows(c, Columns().Select() + R"( WHERE "PersonId" = @PersonId ORDER BY rowid)",
                        {{"@PersonId", ToText(personId)}}, Columns().Reader(), stop);
    });
}

void EmergencyContactsStore::SaveEmergencyContact(const EmergencyContact& contact, std::stop_token stop) {
    SaveStamped(Columns(), contact, stop);
}

void EmergencyContactsStore::DeleteEmergencyContact(const Guid& id, std::stop_token stop) {
    DeleteStamped(Columns().Table(), {{"@Id", ToText(id)}}, ToText(id), stop);
}

}  // namespace tavrel::core::storage
