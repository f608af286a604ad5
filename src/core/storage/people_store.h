#pragma once
// The people family's store operations besides those the field-service schedule reads (IFieldServiceScheduleStore):
// people, field-service groups, unavailability, duty links per person and speakers' engagements elsewhere.
#include <optional>
#include <span>
#include <stop_token>
#include <vector>

#include "core/common/guid.h"
#include "core/entities/duties.h"
#include "core/entities/people.h"
#include "core/entities/public_talks.h"

namespace tavrel::core::storage {

// One save of a batch: the group first, when there is one, then the person.
struct PersonSave {
    std::optional<entities::ServiceGroup> NewGroup;
    entities::Person Person;
};

// Every operation fails with the store's error (DatabaseError, OperationCanceledError when the token stops it, a
// FormatError or InvalidOperationError for a stored value that does not read); reads give the rows in the store's
// order, unsorted. A save stores the entity as given (it sets no instant) and stamps it; a delete removes its row
// and writes its tombstone even when nothing was stored.
class IPeopleStore {
public:
    virtual ~IPeopleStore() = default;

    // ---- People ----
    virtual std::optional<entities::Person> FindPerson(const Guid& id, std::stop_token stop = {}) = 0;
    // ArgumentError, before anything is written, without a display name, a full name or a role list.
    virtual void SavePerson(const entities::Person& person, std::stop_token stop = {}) = 0;
    // Removes the person with every row of other kinds that belongs to the person, tombstoning each, in one
    // transaction: on any failure nothing of it remains.
    virtual void DeletePerson(const Guid& id, std::stop_token stop = {}) = 0;
    // The saves in order, each exactly as SaveServiceGroup and SavePerson would make it (rows and stamps), on one
    // connection in one transaction. When one fails, the saves before it are kept and its error is rethrown.
    virtual void SavePeople(std::span<const PersonSave> saves, std::stop_token stop = {}) = 0;

    // ---- Duty links ----
    virtual std::vector<entities::PersonDutyTypeAssignment> GetDutyTypeAssignmentsForPerson(
        const Guid& personId, std::stop_token stop = {}) = 0;

    // ---- Field-service groups ----
    // InvalidOperationError, before anything is written, for a group without a name.
    virtual void SaveServiceGroup(const entities::ServiceGroup& group, std::stop_token stop = {}) = 0;
    // Removes the group's row only; people and meeting times keep naming it.
    virtual void DeleteServiceGroup(const Guid& id, std::stop_token stop = {}) = 0;

    // ---- Unavailability ----
    virtual std::vector<entities::UnavailabilityEntry> GetUnavailabilityForPerson(const Guid& personId,
                                                                                  std::stop_token stop = {}) = 0;
    virtual void SaveUnavailabilityEntry(const entities::UnavailabilityEntry& entry, std::stop_token stop = {}) = 0;
    virtual void DeleteUnavailabilityEntry(const Guid& id, std::stop_token stop = {}) = 0;

    // ---- Speakers' engagements elsewhere ----
    virtual std::vector<entities::SpeakerAwayEngagement> GetAllSpeakerAwayEngagements(std::stop_token stop = {}) = 0;
    virtual void SaveSpeakerAwayEngagement(const entities::SpeakerAwayEngagement& engagement,
                                           std::stop_token stop = {}) = 0;
    virtual void DeleteSpeakerAwayEngagement(const Guid& id, std::stop_token stop = {}) = 0;
};

}  // namespace tavrel::core::storage
