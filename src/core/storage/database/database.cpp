#include "core/storage/database/database.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/common/errors.h"
#include "core/storage/database/connection_gate.h"
#include "core/storage/database/connection_pool.h"
#include "core/storage/database/data_folder_lock.h"
#include "core/storage/database/database_files.h"
#include "core/storage/db/sqlite_internal.h"
#include "core/storage/schema/schema.h"

namespace tavrel::core::storage {
namespace {

std::atomic<int> gProviderInitialized{0};

// The databases whose commits the calling thread's work lets skip waiting for the disk, innermost last.
thread_local std::vector<const Database*> tDeferring;

std::shared_ptr<const IClock> OrSystemClock(std::shared_ptr<const IClock> clock) {
    return clock ? std::move(clock) : SystemClock::Shared();
}

// The greatest clock value held by the change records, 0 when there is none. Read here, not by the change
// log: the change log opens its connections on the database and so stands above it.
std::int64_t ReadMaxHlc(db::Connection& connection, std::stop_token stop) {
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

// Lets transactions begun on the handle join the open one while it lives, then puts the setting back.
class JoiningRun {
public:
    explicit JoiningRun(db::Connection& connection)
        : connection_(connection), before_(connection.JoinsNestedTransactions()) {
        connection_.SetJoinNestedTransactions(true);
    }
    ~JoiningRun() { connection_.SetJoinNestedTransactions(before_); }
    JoiningRun(const JoiningRun&) = delete;
    JoiningRun& operator=(const JoiningRun&) = delete;

private:
    db::Connection& connection_;
    bool before_;
};

// A list run copies its log into the file by the log's size, as the engine's own checkpoint does after a
// commit that leaves the log longer than its bound; the engine's bound (a thousand pages) is a fraction of
// one chunk's log, so the run keeps its log under this many chunks' log, as its first chunk wrote it.
constexpr std::int64_t kRunLogChunks = 3;

// The page cache of a run that commits once, in the engine's negative form (KiB): a restore of 20,000
// people fits with room. Taken only as pages are; the hold's end puts the handle's own setting back, which
// gives the rest back.
constexpr std::int64_t kWholeRunCacheKiB = -256 * 1024;

// Copies the log's committed pages into the file, as far as no reader holds them back, so that the log stays
// near its bound: the next commit then reuses it from its start instead of growing it, and a stop or a full
// disk leaves no long log behind. What is committed is safe in the log whether or not this goes
// through, so a failure (a disk too full for the file to grow) only leaves the log as it is.
void CopyLogIntoFile(db::Connection& connection) {
    try {
        connection.Execute("PRAGMA wal_checkpoint(PASSIVE)");
    } catch (const DatabaseError&) {
    }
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
    lock_ = DataFolderLock::Take(path_);
    EnsureProviderInitialized();
    openTimeStatement_ = std::string(kOpenTimeText);
    if (openTimeOption_) openTimeStatement_ += kOpenTimeOptionText;
    pool_ = ConnectionPool::Create();
}

Database::~Database() { pool_->Clear(); }

GatedSqliteConnection Database::Open(std::stop_token stop) {
    if (scopeThread_.load() == std::this_thread::get_id()) {
        if (stop.stop_requested()) throw OperationCanceledError();
        return GatedSqliteConnection::Borrowing(*scopeConnection_);
    }
    ConnectionGate& gate = ConnectionGate::Process();
    gate.Acquire(stop);
    std::optional<GatedSqliteConnection> gated;
    try {
        ConnectionPool::Lease lease = pool_->Take();
        const bool opened = !lease.Connection.IsOpen();
        if (opened) {
            // A repository kept across a failed put-back must not make a database at the path; the
            // replacement opens its new one there under its own reservation of the gate.
            if (!gate.ReservedForThisThread()) RefuseOpenDuringReplacement(path_);
            KeepDatabaseFilesPrivate(path_);
            KeyPassphrase passphrase = key_.Passphrase();
            lease.Connection = db::Connection::OpenEncrypted(path_, passphrase.View());
        }
        gated.emplace(std::move(lease.Connection), gate, pool_, lease.Generation);
        if (opened) (*gated)->ExecuteScript(openTimeStatement_, stop);  // a kept handle has run it
        if (std::ranges::find(tDeferring, this) != tDeferring.end()) gated->DeferFlush();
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

void Database::Initialize(std::stop_token stop) {
    GatedSqliteConnection c = Open(stop);
    c->ExecuteScript(SchemaScript(), stop);
    MigrateSchema(*c, stop);
    hlc_.Observe(ReadMaxHlc(*c, stop));
}

void Database::Checkpoint(std::stop_token stop) {
    GatedSqliteConnection c = Open(stop);
    c->Execute(kCheckpointText, {}, stop);
}

void Database::WithDeferredFlush(const std::function<void()>& work, std::stop_token stop) {
    // Only this thread's holds defer: a save that another thread makes meanwhile waits for the disk.
    tDeferring.push_back(this);
    struct Ended {
        ~Ended() { tDeferring.pop_back(); }
    } ended;
    // What the work committed, as far as it goes without waiting for a lock that another connection holds.
    auto checkpointWithoutWaiting = [this] {
        try {
            GatedSqliteConnection c = Open();
            const std::chrono::milliseconds timeout = c->BusyTimeout();
            c->SetBusyTimeout(std::chrono::milliseconds::zero());
            try {
                c->Execute(kCheckpointText);
            } catch (...) {
            }
            c->SetBusyTimeout(timeout);
        } catch (...) {
        }
    };
    try {
        work();
    } catch (...) {
        checkpointWithoutWaiting();
        throw;
    }
    try {
        Checkpoint(stop);
    } catch (const OperationCanceledError&) {
        // The work is committed: a stop that comes now cuts the wait short, never the work's outcome.
        checkpointWithoutWaiting();
    }
}

void Database::RunSaves(const std::function<void()>& work, std::stop_token stop) {
    WriteScope scope(*this, stop);
    try {
        work();
    } catch (...) {
        // When the engine has already given up the transaction, this commit fails too and the first error
        // is the one reported.
        try {
            scope.Commit();
        } catch (...) {
        }
        throw;
    }
    scope.Commit();  // saves that all went through stay, even when the token stopped the run just after
}

void Database::RunAllOrNothing(const std::function<void()>& work, std::stop_token stop) {
    WriteScope scope(*this, stop);  // rolls everything back unless committed
    // Its changed pages stay in memory until the commit: a smaller cache writes them into the log before it
    // (encrypted) and reads them back, and the commit writes them again.
    scope.HoldSetting("cache_size", kWholeRunCacheKiB);
    JoiningRun joining(scope.Connection());
    work();
    scope.Commit(stop);
}

void Database::SetSaveListChunk(std::size_t saves) {
    if (saves == 0) throw ArgumentError("A chunk holds at least one save.");
    saveListChunk_ = saves;
}

void Database::RunSaveList(std::size_t count, const std::function<void(std::size_t)>& save, std::size_t* kept,
                           std::stop_token stop) {
    RunSaveList(
        count, save,
        [kept](std::size_t committed) {
            if (kept) *kept = committed;
        },
        stop);
}

void Database::RunSaveList(std::size_t count, const std::function<void(std::size_t)>& save,
                           const std::function<void(std::size_t)>& kept, std::stop_token stop) {
    std::size_t committed = 0;  // the saves that the commits so far keep
    auto tell = [&] {
        if (kept) kept(committed);
    };
    tell();
    WriteScope scope(*this, stop);
    // The run copies its log into the file itself; the engine's own checkpoint stays out of it, and its
    // setting comes back with the hold's end (or the handle is closed).
    scope.HoldSetting("wal_autocheckpoint", 0);
    scope.FollowLogPages();
    std::int64_t bound = 0;       // the log's pages it stays under, from the first commit on
    std::int64_t lastPages = 0;   // the log's pages after the commit before
    std::int64_t chunkPages = 0;  // what the last chunk added: what the next one may add
    auto copyWhenLong = [&] {
        const std::int64_t pages = scope.Connection().LogPages();
        chunkPages = pages >= lastPages ? pages - lastPages : pages;
        lastPages = pages;
        if (bound == 0)
            bound = kRunLogChunks * pages;
        else if (pages + chunkPages < bound)
            return;  // the next chunk still fits
        CopyLogIntoFile(scope.Connection());
        lastPages = 0;  // the next commit begins the log again
    };
    std::size_t done = 0;
    bool saving = false;  // a failure now is save `done`'s, not a commit's
    std::exception_ptr error;
    try {
        JoiningRun joining(scope.Connection());
        for (; done < count && !stop.stop_requested(); ++done) {
            if (done - committed == saveListChunk_) {
                scope.Commit();
                committed = done;
                tell();
                copyWhenLong();
                scope.Begin();
            }
            saving = true;
            save(done);
            saving = false;
        }
        scope.Commit();  // the last chunk, even when the token stopped the run
        committed = done;
        tell();
        CopyLogIntoFile(scope.Connection());
    } catch (...) {
        if (!saving) throw;  // a commit's failure: the chunks before it stay, as `kept` says
        error = std::current_exception();
    }
    if (error) {
        // Save `done` left its writes in the chunk: the chunk goes, and its saves before `done` run again,
        // each a savepoint, still on this hold of the gate.
        scope.Rollback();
        if (done > committed) {
            std::size_t again = committed;
            try {
                scope.Begin();
                for (; again < done; ++again) save(again);
            } catch (...) {
                // Save `again`'s savepoint is rolled back; the saves before it are still in the transaction,
                // unless the engine gave up all of it, which the commit below then finds.
            }
            try {
                scope.Commit();
                committed = again;
                tell();
                CopyLogIntoFile(scope.Connection());
            } catch (...) {
                // Nothing of the second run stays; `kept` still names the chunks before it.
            }
        }
        std::rethrow_exception(error);
    }
    if (done < count) throw OperationCanceledError();
}

void Database::ObserveRemoteHlcOnCommit(std::int64_t hlc) {
    if (scopeThread_.load() == std::this_thread::get_id()) {
        // Judged one by one, as if each were taken in alone: a value the clock would refuse must not stand
        // for the run's plausible ones.
        if (hlc_.IsPlausibleRemote(hlc)) scopeRemoteHlc_ = std::max(scopeRemoteHlc_, hlc);
    } else {
        hlc_.ObserveRemote(hlc);
    }
}

WriteScope::WriteScope(Database& database, std::stop_token stop)
    : database_(database), connection_(database.Open(stop)) {
    const std::thread::id self = std::this_thread::get_id();
    if (database_.scopeThread_.load() != self) {
        outermost_ = true;
        database_.scopeConnection_ = &*connection_;
        database_.scopeRemoteHlc_ = 0;
        database_.scopeThread_.store(self);
    }
    try {
        tx_.emplace(*connection_, stop);
    } catch (...) {
        if (outermost_) {
            database_.scopeThread_.store(std::thread::id());
            database_.scopeConnection_ = nullptr;
        }
        throw;
    }
}

WriteScope::~WriteScope() {
    tx_.reset();  // rolls back what was not committed
    if (outermost_) {
        database_.scopeThread_.store(std::thread::id());
        database_.scopeConnection_ = nullptr;
    }
}

void WriteScope::HoldSetting(std::string_view pragma, std::int64_t value) {
    if (outermost_) connection_.HoldSetting(pragma, value);
}

void WriteScope::FollowLogPages() {
    if (outermost_) connection_->FollowLogPages();
}

void WriteScope::Commit(std::stop_token stop) {
    if (!tx_) throw InvalidOperationError("The transaction is no longer active.");
    tx_->Commit(stop);
    // Still on the gate: a save that waits for it stamps after every value of the run.
    if (outermost_) database_.hlc_.ObserveRemote(std::exchange(database_.scopeRemoteHlc_, 0));
}

void WriteScope::Rollback() {
    if (tx_) tx_->Rollback();
    if (outermost_) database_.scopeRemoteHlc_ = 0;
}

void WriteScope::Begin(std::stop_token stop) {
    if (tx_ && tx_->IsActive()) throw InvalidOperationError("The transaction is still active.");
    tx_.reset();
    tx_.emplace(*connection_, stop);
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
