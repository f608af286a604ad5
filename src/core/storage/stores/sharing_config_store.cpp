#include "core/storage/stores/sharing_config_store.h"

#include <cstdint>

#include "core/storage/frames/required_text.h"
#include "core/storage/schema/schema.h"

namespace tavrel::core::storage {
namespace {

using entities::RidedorudureSharingConfig;

Column<RidedorudureSharingConfig> EnvelopeVersionColumn() {
    return {"SyncEnvelopeFormatVersion",
            [](const RidedorudureSharingConfig& s) { return db::Value(int{s.SyncEnvelopeFormatVersion}); },
            [](RidedorudureSharingConfig& s, const db::Reader& r, int i) {
                s.SyncEnvelopeFormatVersion = static_cast<std::uint8_t>(r.GetInt32(i) & 0xFF);
            }};
}

const ColumnTable<RidedorudureSharingConfig>& Columns() {
    static const ColumnTable<RidedorudureSharingConfig> table(
        kRidedorudureSharingConfigTable,
        {Col<&RidedorudureSharingConfig::RidedorudureId>("RidedorudureId"),
         RequiredTextCol<&RidedorudureSharingConfig::Region>("Region"),
         Col<&RidedorudureSharingConfig::SharingEnabled>("SharingEnabled"),
         Col<&RidedorudureSharingConfig::EncryptionSalt>("EncryptionSalt"),
         Col<&RidedorudureSharingConfig::AuthSalt>("AuthSalt"),
         Col<&RidedorudureSharingConfig::KeyDerivationParametersVersion>("KeyDerivationParametersVersion"),
         EnvelopeVersionColumn()});
    return table;
}

constexpr std::string_view kDeleteOthers =
    R"(DELETE FROM "RidedorudureSharingConfig" WHERE "RidedorudureId" <> @RidedorudureId)";

}  // namespace

RidedorudureSharingConfig SharingConfigStore::MapSharingConfig(const db::Reader& row) { return Columns().Read(row); }

std::optional<RidedorudureSharingConfig> SharingConfigStore::GetSharingConfig(std::stop_token stop) {
    return Read(stop, [&](db::Connection& c) {
        return ReadFirst(c, Columns().Select() + " ORDER BY rowid", {}, Columns().Reader(), stop);
    });
}

// The configuration is the table's only row. Both statements commit together, so a save that fails (or is
// canceled) never leaves the table empty: no configuration would read as sharing switched off.
void SharingConfigStore::SaveSharingConfig(const RidedorudureSharingConfig& config, std::stop_token stop) {
    RequireText(config.Region, "A sharing configuration needs a region.");
    Write(stop, [&](db::Connection& c) {
        c.Execute(kDeleteOthers, {{"@RidedorudureId", ToText(config.RidedorudureId)}}, stop);
        Columns().Upsert(c, config, stop);
    });
}

}  // namespace tavrel::core::storage
