/*
 * Opens a repository's encrypted connection under the process gate, reusing the pooled handle or
 * keying a new one, and hands it out in a guard that takes over the gate slot. InOneTransaction
 * publishes its connection to its own thread, so that an Open within the work borrows it instead
 * of asking the gate again. WithDeferredFlush does the opposite: it gives its connection back
 * before the work runs, since the work opens its own.
 */
#include "core/storage/database.h"

#include <atomic>
#include <optional>
#include <string>
#include <thread>

#include "core/common/errors.h"
#include "core/storage/change_log.h"
#include "core/storage/connection_gate.h"
#include "core/storage/connection_pool.h"
#include "core/storage/db/sqlite_internal.h"
#include "core/storage/schema.h"

namespace tavrel::core::storage {
namespace {

std::atomic<int> gProviderInitialized{0};

// A null clock means the shared system clock, so the constructor's lambda can call the result
// without a test.
std::shared_ptr<const IClock> OrSystemClock(std::shared_ptr<const IClock> clock) {
    return clock ? std::move(clock) : SystemClock::Shared();
}

}  // namespace

void Database::EnsureProviderInitialized() {
    // The flag is set first, so a failed initialisation is not attempted again.
    if (gProviderInitialized.exchange(1) != 0) return;
    int rc = sqlite3_initialize();
    if (rc != SQLITE_OK) db::detail::ThrowEngineError(nullptr, rc);
}

Database::Database(std::filesystem::path path, std::span<const std::uint8_t> key, bool openTimeOption,
                   std::shared_ptr<const IClock> clock)
    : wallClock_(OrSystemClock(std::move(clock))),
      hlc_(0, [wall = wallClock_] { return wall->UtcNow().ToUnixMilliseconds(); }),
      openTimeOption_(openTimeOption),
      path_(std::move(path)),
      key_(key) {
    EnsureProviderInitialized();
    openTimeStatement_ = std::string(kOpenTimeText);
    if (openTimeOption_) openTimeStatement_ += kOpenTimeOptionText;
    pool_ = ConnectionPool::Create();
}

Database::~Database() { pool_->Clear(); }

GatedSqliteConnection Database::Open(std::stop_token stop) {
    // This thread already holds the gate through InOneTransaction, and Acquire would throw for it.
    // The token is tested here because the borrowed path skips the test in Acquire.
    if (heldBy_.load() == std::this_thread::get_id()) {
        if (stop.stop_requested()) throw OperationCanceledError();
        return GatedSqliteConnection::Borrow(*held_);
    }
    ConnectionGate& gate = ConnectionGate::Process();
    gate.Acquire(stop);
    std::optional<GatedSqliteConnection> gated;
    try {
        ConnectionPool::Lease lease = pool_->Take();
        const bool opened = !lease.Connection.IsOpen();
        if (opened) {
            KeyPassphrase passphrase = key_.Passphrase();
            lease.Connection = db::Connection::OpenEncrypted(path_, passphrase.View());
        }
        gated.emplace(std::move(lease.Connection), gate, pool_, lease.Generation);
        if (opened) (*gated)->ExecuteScript(openTimeStatement_, stop);  // a kept handle has run it
    } catch (...) {
        // The slot must be given back exactly once. Before the guard exists this function still
        // owns it and releases it directly; afterwards the guard does so. Discard comes first,
        // since a handle whose opening script failed must not be kept: the next Open would take it
        // for a configured one and skip the script.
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

void Database::Initialize(std::stop_token stop) {
    GatedSqliteConnection c = Open(stop);
    c->ExecuteScript(SchemaScript(), stop);
    MigrateSchema(*c, stop);
    // Last, once the tables exist and are migrated: hlc_ starts from 0 and learns here of the
    // clock values already stored.
    hlc_.Observe(ChangeLog::ReadMaxHlc(*c, stop));
}

void Database::Checkpoint(std::stop_token stop) {
    GatedSqliteConnection c = Open(stop);
    c->Execute(kCheckpointText, {}, stop);
}

void Database::WithDeferredFlush(const std::function<void()>& work, std::stop_token stop) {
    std::int64_t previous;
    {
        GatedSqliteConnection c = Open(stop);
        previous = c->Scalar("PRAGMA synchronous").AsInteger();
        c->ExecuteScript("PRAGMA synchronous = NORMAL;");
    }
    // Opens without the caller's token, so that a cancellation cannot leave the lowered setting on
    // the kept handle.
    auto restore = [&] {
        GatedSqliteConnection c = Open();
        c->ExecuteScript("PRAGMA synchronous = " + std::to_string(previous) + ";");
    };
    try {
        work();
        Checkpoint(stop);
    } catch (...) {
        try {
            Checkpoint();  // what the work committed before it failed
        } catch (...) {
        }
        restore();
        throw;
    }
    restore();
}

// Runs the work in one transaction that each Open on this thread joins; a nested call simply runs
// inside the outer one. An exception does not roll back: what the work saved before it is
// committed, and then the exception goes on to the caller.
void Database::InOneTransaction(const std::function<void()>& work, std::stop_token stop) {
    if (heldBy_.load() == std::this_thread::get_id()) return work();
    GatedSqliteConnection c = Open(stop);
    db::Transaction tx(*c, stop);
    // Set before heldBy_, which is what Open tests. It points to a local, so it may be used only
    // while heldBy_ names this thread. Other threads see a foreign id and wait at the gate.
    held_ = &*c;
    heldBy_.store(std::this_thread::get_id());
    try {
        work();
    } catch (...) {
        // A default id matches no running thread, so from here on Open no longer lends out the
        // connection.
        heldBy_.store({});
        try {
            tx.Commit();  // fails too when the engine has given the transaction up; the first error is
                          // reported
        } catch (...) {
        }
        throw;
    }
    heldBy_.store({});
    tx.Commit();  // what the work saved is kept, also when a cancellation comes now
}

void Database::ClearAllPools() { ConnectionPool::ClearAll(); }

bool Database::ColumnExists(db::Connection& connection, std::string_view table, std::string_view column,
                            std::stop_token stop) {
    return connection.ColumnExists(table, column, stop);
}

MigrationStats Database::MigrateSchema(db::Connection& connection, std::stop_token stop) {
    return RunMigration(connection, MigrationCatalogue(), stop);
}

}  // namespace tavrel::core::storage
