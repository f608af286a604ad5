#include "core/storage/repository.h"

#include <algorithm>
#include <atomic>

#include "core/common/errors.h"
#include "core/storage/connection_gate.h"
#include "core/storage/connection_pool.h"
#include "core/storage/schema.h"
#include "core/storage/db/sqlite_internal.h"

namespace tavrel::core::storage {
namespace {

std::atomic<int> gProviderInitialized{0};

}  // namespace

void SqliteRidedorudureRepository::EnsureProviderInitialized() {
    // The flag is set first, so a failed initialisation is not attempted again.
    if (gProviderInitialized.exchange(1) != 0) return;
    int rc = sqlite3_initialize();
    if (rc != SQLITE_OK) db::detail::ThrowEngineError(nullptr, rc);
}

SqliteRidedorudureRepository::SqliteRidedorudureRepository(std::filesystem::path databasePath,
                                                           std::span<const std::uint8_t> key, bool openTimeOption)
    : clock_(0), openTimeOption_(openTimeOption), path_(std::move(databasePath)), key_(key) {
    EnsureProviderInitialized();
    openTimeStatement_ = std::string(kOpenTimeText);
    if (openTimeOption_) openTimeStatement_ += kOpenTimeOptionText;
    pool_ = ConnectionPool::Create();
}

SqliteRidedorudureRepository::~SqliteRidedorudureRepository() { pool_->Clear(); }

SqliteRidedorudureRepository::GatedSqliteConnection SqliteRidedorudureRepository::Open(std::stop_token stop) {
    ConnectionGate& gate = ConnectionGate::Process();
    gate.Acquire(stop);
    std::optional<GatedSqliteConnection> gated;
    try {
        ConnectionPool::Lease lease = pool_->Take();
        if (!lease.Connection.IsOpen()) {
            KeyPassphrase passphrase = key_.Passphrase();
            lease.Connection = db::Connection::OpenEncrypted(path_, passphrase.View());
        }
        gated.emplace(std::move(lease.Connection), gate, pool_, lease.Generation);
        (*gated)->ExecuteScript(openTimeStatement_, stop);
    } catch (...) {
        if (gated) {
            gated->Discard();
            gated->Dispose();
        } else {
            gate.Release();
        }
        throw;
    }
    return std::move(*gated);
}

void SqliteRidedorudureRepository::Initialize(std::stop_token stop) {
    GatedSqliteConnection c = Open(stop);
    c->ExecuteScript(SchemaScript(), stop);
    MigrateSchema(*c, stop);
    clock_.Observe(ReadMaxHlc(*c, stop));
    c.Dispose();
}

void SqliteRidedorudureRepository::Checkpoint(std::stop_token stop) {
    GatedSqliteConnection c = Open(stop);
    c->Execute(kCheckpointText, {}, stop);
}

void SqliteRidedorudureRepository::DeleteStamped(std::string_view table, const db::Params& match,
                                                 std::string_view key, std::stop_token stop) {
    auto c = Open(stop);
    DeleteRows(*c, table, match, stop);
    StampDelete(*c, table, key, Guid(), stop);
}

void SqliteRidedorudureRepository::ClearAllPools() { ConnectionPool::ClearAll(); }

std::int64_t SqliteRidedorudureRepository::ReadMaxHlc(db::Connection& connection, std::stop_token stop) {
    static const std::string sql = [] {
        std::string s = "SELECT max(m) FROM (";
        const std::string_view tables[] = {kSyncStateTable, kSyncTombstoneTable, kSyncOutboxTable};
        for (std::size_t i = 0; i < 3; ++i)
            s += (i ? " UNION ALL " : "") + std::string("SELECT max(\"HlcTimestamp\") AS m FROM ") +
                 db::QuoteIdentifier(tables[i]);
        return s + ")";
    }();
    db::Value v = connection.Scalar(sql, {}, stop);
    return v.IsInteger() ? v.AsInteger() : 0;
}

bool SqliteRidedorudureRepository::ColumnExists(db::Connection& connection, std::string_view table,
                                                std::string_view column, std::stop_token stop) {
    return connection.ColumnExists(table, column, stop);
}

MigrationStats SqliteRidedorudureRepository::MigrateSchema(db::Connection& connection, std::stop_token stop) {
    return RunMigration(connection, MigrationCatalogue(), stop);
}

// ---- Stamping switch ----

SqliteRidedorudureRepository::StampSuppression SqliteRidedorudureRepository::SuppressSyncStamping() {
    std::thread::id self = std::this_thread::get_id();
    SetSuppressed(self, true);
    return StampSuppression(this, self);
}

bool SqliteRidedorudureRepository::IsStampingSuppressed() const {
    std::lock_guard lock(suppressionMutex_);
    return std::find(suppressed_.begin(), suppressed_.end(), std::this_thread::get_id()) != suppressed_.end();
}

void SqliteRidedorudureRepository::SetSuppressed(std::thread::id thread, bool suppressed) {
    std::lock_guard lock(suppressionMutex_);
    auto it = std::find(suppressed_.begin(), suppressed_.end(), thread);
    if (suppressed && it == suppressed_.end()) suppressed_.push_back(thread);
    if (!suppressed && it != suppressed_.end()) suppressed_.erase(it);
}

SqliteRidedorudureRepository::StampSuppression::StampSuppression(StampSuppression&& other) noexcept
    : owner_(std::exchange(other.owner_, nullptr)), thread_(other.thread_) {}

SqliteRidedorudureRepository::StampSuppression::~StampSuppression() { Dispose(); }

void SqliteRidedorudureRepository::StampSuppression::Dispose() noexcept {
    if (auto* owner = std::exchange(owner_, nullptr)) owner->SetSuppressed(thread_, false);
}

}  // namespace tavrel::core::storage
