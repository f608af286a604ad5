#pragma once
// When people are away: their unavailability and the speakers' engagements at other ridedorudures.
#include <stop_token>
#include <vector>

#include "core/common/guid.h"
#include "core/entities/people.h"
#include "core/entities/public_talks.h"
#include "core/storage/frames/store_base.h"

namespace tavrel::core::storage {

// Each save is one upsert and its stamp, each delete one statement and its tombstone (also when nothing was
// stored), in one transaction.
class IAbsencesStore {
public:
    virtual ~IAbsencesStore() = default;

    virtual std::vector<entities::UnavailabilityEntry> GetAllUnavailability(std::stop_token stop = {}) = 0;
    virtual std::vector<entities::UnavailabilityEntry> GetUnavailabilityForPerson(
        const Guid& personId, std::stop_token stop = {}) = 0;
    virtual void SaveUnavailabilityEntry(const entities::UnavailabilityEntry& entry,
                                         std::stop_token stop = {}) = 0;
    virtual void DeleteUnavailabilityEntry(const Guid& id, std::stop_token stop = {}) = 0;

    virtual std::vector<entities::SpeakerAwayEngagement> GetAllSpeakerAwayEngagements(
        std::stop_token stop = {}) = 0;
    virtual void SaveSpeakerAwayEngagement(const entities::SpeakerAwayEngagement& engagement,
                                           std::stop_token stop = {}) = 0;
    virtual void DeleteSpeakerAwayEngagement(const Guid& id, std::stop_token stop = {}) = 0;
};

class AbsencesStore : public IAbsencesStore, public StoreBase {
public:
    AbsencesStore(Database& database, ChangeLog& changes) : StoreBase(database, changes) {}

    std::vector<entities::UnavailabilityEntry> GetAllUnavailability(std::stop_token stop) override;
    std::vector<entities::UnavailabilityEntry> GetUnavailabilityForPerson(const Guid& personId,
                                                                          std::stop_token stop) override;
    void SaveUnavailabilityEntry(const entities::UnavailabilityEntry& entry, std::stop_token stop) override;
    void DeleteUnavailabilityEntry(const Guid& id, std::stop_token stop) override;

    std::vector<entities::SpeakerAwayEngagement> GetAllSpeakerAwayEngagements(std::stop_token stop) override;
    void SaveSpeakerAwayEngagement(const entities::SpeakerAwayEngagement& engagement,
                                   std::stop_token stop) override;
    void DeleteSpeakerAwayEngagement(const Guid& id, std::stop_token stop) override;
};

}  // namespace tavrel::core::storage
