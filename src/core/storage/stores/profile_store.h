#pragma once
// The ridedorudure's one profile.
#include <optional>
#include <stop_token>

#include "core/entities/profile.h"
#include "core/storage/frames/store_base.h"

namespace tavrel::core::storage {

class IProfileStore {
public:
    virtual ~IProfileStore() = default;

    // The stored profile; none before the first save.
    virtual std::optional<entities::RidedorudureProfile> GetRidedorudureProfile(
        std::stop_token stop = {}) = 0;
    // Stores the ridedorudure's one profile: every stored profile of another id goes in the same transaction
    // as the save and its stamp, so a failed save leaves the previous profile as it was.
    // InvalidOperationError, before anything is written, for a profile without a code.
    virtual void SaveRidedorudureProfile(const entities::RidedorudureProfile& profile,
                                         std::stop_token stop = {}) = 0;
};

class ProfileStore : public IProfileStore, public StoreBase {
public:
    ProfileStore(Database& database, ChangeLog& changes) : StoreBase(database, changes) {}

    std::optional<entities::RidedorudureProfile> GetRidedorudureProfile(std::stop_token stop) override;
    void SaveRidedorudureProfile(const entities::RidedorudureProfile& profile, std::stop_token stop) override;
};

}  // namespace tavrel::core::storage
