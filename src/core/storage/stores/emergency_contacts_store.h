/*
 * Declares reading, saving and deleting people's emergency contacts as an interface, and
 * implements it on a store base built from the database and the change log. Turning a database row
 * into a contact is a public static function, so it needs no store object.
 */
#pragma once
// People's emergency contacts; saves and deletes are replicated, always with the empty actor.
#include <stop_token>
#include <vector>

#include "core/entities/communication.h"
#include "core/storage/frames/store_base.h"

namespace tavrel::core::storage {

class IEmergencyContactsStore {
public:
    virtual ~IEmergencyContactsStore() = default;
    virtual std::vector<entities::EmergencyContact> GetEmergencyContactsForPerson(const Guid& personId,
                                                                                  std::stop_token stop = {}) = 0;
    virtual void SaveEmergencyContact(const entities::EmergencyContact& contact, std::stop_token stop = {}) = 0;
    virtual void DeleteEmergencyContact(const Guid& id, std::stop_token stop = {}) = 0;
};

// The overrides declare no default stop token, and defaults follow the static type. A call through
// the interface may leave the token out, while a call through this class must pass one.
class EmergencyContactsStore : public IEmergencyContactsStore, public StoreBase {
public:
    EmergencyContactsStore(Database& database, ChangeLog& changes) : StoreBase(database, changes) {}

    std::vector<entities::EmergencyContact> GetEmergencyContactsForPerson(const Guid& personId,
                                                                          std::stop_token stop) override;
    void SaveEmergencyContact(const entities::EmergencyContact& contact, std::stop_token stop) override;
    void DeleteEmergencyContact(const Guid& id, std::stop_token stop) override;

    // Id, PersonId, Name, Mobile, Phone, Email, Relationship, Notes, IsRidedorudureMember, LinkedPersonId,
    // OrderIndex.
    static entities::EmergencyContact MapEmergencyContact(const db::Reader& row);
};

}  // namespace tavrel::core::storage
