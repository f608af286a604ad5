#pragma once
// The people family: one row of 48 columns per person, the batch save of an import and the person cascade.
#include <functional>
#include <optional>
#include <span>
#include <stop_token>
#include <vector>

#include "core/common/guid.h"
#include "core/entities/people.h"
#include "core/storage/frames/store_base.h"

namespace tavrel::core::storage {

// One save of a batch: the group first, when there is one, then the person.
struct PersonSave {
    std::optional<entities::ServiceGroup> NewGroup;
    entities::Person Person;
};

// The saves of a batch made one at a time as the store comes to them, so that a batch need not be held whole:
// how many, whether save i creates a group (known before it is made), and save i, which stays valid until the
// next call (asked again for a save that runs anew after a failure in its chunk).
struct PersonSaveList {
    std::size_t Count = 0;
    std::function<bool(std::size_t)> CreatesGroup;
    std::function<const PersonSave&(std::size_t)> Make;
};

// How far a batch save got.
struct PeopleSaveProgress {
    std::size_t Kept = 0;  // the saves, from the first on, whose people are stored
    // The save that failed, or the first that a stop left out; empty when no save failed (a commit did).
    std::optional<std::size_t> Failed;
    // When set, told on the saving thread after each commit that keeps more saves how many saves, from the
    // first on, are stored: what a fresh open finds.
    std::function<void(std::size_t saves)> Committed;
};

// Every operation fails with the store's error (DatabaseError, OperationCanceledError when the token stops
// it, a FormatError or InvalidOperationError for a stored value that does not read); reads give the rows in
// the store's order, unsorted. A save stores the entity as given (it sets no instant) and stamps it in one
// transaction; a delete removes its row and writes its tombstone even when nothing was stored.
class IPeopleStore {
public:
    virtual ~IPeopleStore() = default;

    virtual std::optional<entities::Person> FindPerson(const Guid& id, std::stop_token stop = {}) = 0;
    virtual std::vector<entities::Person> GetAllPeople(std::stop_token stop = {}) = 0;
    // How many people are stored, without reading them.
    virtual std::size_t CountPeople(std::stop_token stop = {}) = 0;
    // ArgumentError, before anything is written, without a display name or a full name.
    virtual void SavePerson(const entities::Person& person, std::stop_token stop = {}) = 0;
    // Removes the person with every row of other kinds that belongs to the person, tombstoning each, in one
    // transaction: on any failure nothing of it remains.
    virtual void DeletePerson(const Guid& id, std::stop_token stop = {}) = 0;
    // The saves in order, each exactly as SaveServiceGroup and SavePerson would make it (rows and stamps),
    // committed a chunk at a time on one hold of the gate. When one fails (or the token stops the run before
    // it), it leaves nothing, the saves before it are kept as far as their commits went through, and its
    // error is rethrown; a failed commit's error goes on with the chunks before it kept. `progress` (when
    // given) is told what is stored and which save failed. A group saved before its refused person stays.
    virtual void SavePeople(const PersonSaveList& saves, PeopleSaveProgress* progress = nullptr,
                            std::stop_token stop = {}) = 0;
    // The same of saves held whole.
    void SavePeople(std::span<const PersonSave> saves, PeopleSaveProgress* progress = nullptr,
                    std::stop_token stop = {}) {
        SavePeople(
            PersonSaveList{saves.size(), [saves](std::size_t i) { return saves[i].NewGroup.has_value(); },
                           [saves](std::size_t i) -> const PersonSave& { return saves[i]; }},
            progress, stop);
    }
};

// The person row's 48 columns.
const ColumnTable<entities::Person>& PersonColumns();

class PeopleStore : public IPeopleStore, public StoreBase {
public:
    PeopleStore(Database& database, ChangeLog& changes) : StoreBase(database, changes) {}

    std::optional<entities::Person> FindPerson(const Guid& id, std::stop_token stop) override;
    std::vector<entities::Person> GetAllPeople(std::stop_token stop) override;
    std::size_t CountPeople(std::stop_token stop) override;
    void SavePerson(const entities::Person& person, std::stop_token stop) override;
    void DeletePerson(const Guid& id, std::stop_token stop) override;
    using IPeopleStore::SavePeople;
    void SavePeople(const PersonSaveList& saves, PeopleSaveProgress* progress, std::stop_token stop) override;

private:
    void WritePerson(db::Connection& connection, const entities::Person& person, std::stop_token stop);
};

}  // namespace tavrel::core::storage
