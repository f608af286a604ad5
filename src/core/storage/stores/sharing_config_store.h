#pragma once
// This installation's sharing configuration: one record, local, never stamped and never deleted.
#include <optional>
#include <stop_token>

#include "core/entities/companion_app.h"
#include "core/storage/frames/store_base.h"

namespace tavrel::core::storage {

class ISharingConfigStore {
public:
    virtual ~ISharingConfigStore() = default;
    // None when no configuration was ever saved (sharing counts as off).
    virtual std::optional<entities::RidedorudureSharingConfig> GetSharingConfig(std::stop_token stop = {}) = 0;
    // Makes the configuration the only stored one. InvalidOperationError without a Region; a failed save keeps
    // the configuration stored before.
    virtual void SaveSharingConfig(const entities::RidedorudureSharingConfig& config, std::stop_token stop = {}) = 0;
};

class SharingConfigStore : public ISharingConfigStore, public StoreBase {
public:
    SharingConfigStore(Database& database, ChangeLog& changes) : StoreBase(database, changes) {}

    std::optional<entities::RidedorudureSharingConfig> GetSharingConfig(std::stop_token stop) override;
    void SaveSharingConfig(const entities::RidedorudureSharingConfig& config, std::stop_token stop) override;

    // RidedorudureId, Region, SharingEnabled, EncryptionSalt, AuthSalt, KeyDerivationParametersVersion,
    // SyncEnvelopeFormatVersion (the low 8 bits of the stored integer).
    static entities::RidedorudureSharingConfig MapSharingConfig(const db::Reader& row);
};

}  // namespace tavrel::core::storage
