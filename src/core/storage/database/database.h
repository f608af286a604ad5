#pragma once
// The encrypted database of one repository: its file and key, the process-wide gate, the kept handle, the
// repository's clocks (the injected wall clock and the change-tracking clock that reads it), the open, the
// initialisation and the checkpoint. Every store family and the change log open their connections here.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>

#include "core/changes/hlc_clock.h"
#include "core/common/clock.h"
#include "core/storage/database/gated_connection.h"
#include "core/storage/keys/database_key.h"
#include "core/storage/schema/migration.h"

namespace tavrel::core::storage {

class ConnectionPool;
class DataFolderLock;
class Database;

// One transaction around many store operations, on one hold of the gate: while it lives, every connection
// that the thread which made it opens on the database is its connection, so each store save inside it runs
// as a savepoint of the one transaction (released when the save succeeds, rolled back alone when it fails).
// Nothing is committed before Commit; going without it rolls everything back. Made while the same thread
// already has one, it is a savepoint of that one's transaction.
class WriteScope {
public:
    explicit WriteScope(Database& database, std::stop_token stop = {});
    ~WriteScope();
    WriteScope(const WriteScope&) = delete;
    WriteScope& operator=(const WriteScope&) = delete;

    db::Connection& Connection() { return *connection_; }
    // The outermost scope's commit also hands the clock the remote values recorded inside it.
    void Commit(std::stop_token stop = {});
    // Undoes what was not committed, and forgets the remote values recorded since the last commit.
    void Rollback();
    // A new transaction after Commit or Rollback, on the same connection and the same hold of the gate.
    void Begin(std::stop_token stop = {});
    // One of the engine's settings for the hold (GatedSqliteConnection::HoldSetting); a scope inside another
    // keeps the outer one's.
    void HoldSetting(std::string_view pragma, std::int64_t value);
    // The connection follows the log's pages (db::Connection::FollowLogPages) while the engine's own
    // checkpoint is held off; a scope inside another leaves the outer one's as it is.
    void FollowLogPages();

private:
    Database& database_;
    GatedSqliteConnection connection_;
    std::optional<db::Transaction> tx_;
    bool outermost_ = false;
};

class Database {
public:
    // The first open-time text runs on every open of a new handle (the page cache of about 20 MB is the
    // handle's own: nothing of the file changes); the second is appended when the open-time
    // option is set.
    static constexpr std::string_view kOpenTimeText = "PRAGMA temp_store = MEMORY; PRAGMA cache_size = -20000;";
    static constexpr std::string_view kOpenTimeOptionText = "PRAGMA journal_mode = WAL;";
    static constexpr std::string_view kCheckpointText = "PRAGMA wal_checkpoint(TRUNCATE)";

    // ArgumentError unless the key has exactly 32 bytes. Takes the path's DataFolderLock for its life (a
    // DatabaseError of kind InUse while another process holds it) and opens nothing; the file is created by
    // the first open, for its owner alone.
    Database(std::filesystem::path path, std::span<const std::uint8_t> key, bool openTimeOption,
             std::shared_ptr<const IClock> clock);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Initialises the engine once per process.
    static void EnsureProviderInitialized();

    // Waits for the gate, then takes the kept handle or opens the database and runs the open-time statement.
    // The caller owns the connection; disposing it gives the gate back. On failure the gate is given back
    // before the error propagates. A new handle is refused (InvalidOperationError) while a replacement's
    // files are beside the path, unless this thread holds the gate's reservation (the replacement's own
    // open).
    GatedSqliteConnection Open(std::stop_token stop = {});

    // Within one hold of the gate: the schema script, the migration, and the change-tracking clock raised to
    // the greatest stored clock value. Run once after construction; a second run changes nothing.
    void Initialize(std::stop_token stop = {});

    // Writes the log back into the database file and truncates it.
    void Checkpoint(std::stop_token stop = {});

    // Runs a long batch of commits that do not each wait for the disk (a power failure may lose the batch's
    // last commits, in order, never the database's consistency), then writes everything to the file with one
    // checkpoint, also when the work fails. Only the holds of the gate that the calling thread takes while
    // the work runs defer: each puts the handle's setting back before the gate is given back, so a save of
    // another thread meanwhile waits for the disk as always. After a failure (a cancellation included) the
    // checkpoint takes what it can without waiting for another connection's lock. Once the work has returned,
    // a stop only cuts the checkpoint's wait short in the same way: the run does not fail for it.
    void WithDeferredFlush(const std::function<void()>& work, std::stop_token stop = {});

    // Runs a run of saves in one WriteScope and commits it once. When the work fails (a save whose own
    // savepoint is already rolled back, or a cancellation), the saves before the failure are committed and
    // the error goes on.
    void RunSaves(const std::function<void()>& work, std::stop_token stop = {});

    // Runs work in one WriteScope whose saves join its transaction, without savepoints of their own, and
    // commits once when the work returns; when it fails (or is cancelled) nothing of it is kept.
    void RunAllOrNothing(const std::function<void()>& work, std::stop_token stop = {});

    // Runs save(0) .. save(count - 1) on one hold of the gate, their writes joining one transaction per chunk
    // of SaveListChunk() saves, each chunk committed before the next begins: the outcome of RunSaves without
    // a savepoint per save, and a stop commits no more than the last chunk. Each save runs whole; the token
    // is looked at between two saves, and when it stops the run before save k, the saves before k are
    // committed and OperationCanceledError goes on (a stop after the last save keeps them all and throws
    // nothing). When save k fails, its chunk is rolled back, the chunk's saves before k run again as RunSaves
    // runs them, each a savepoint, and save k's error goes on. When a commit fails, its error goes on and
    // the chunks before it stay. `kept` (when given) is always told how many saves, from the first on, are
    // stored: those of the commits that went through. Each save must do the same when it runs again. The log
    // is copied into the file by its size, as the engine's own checkpoint does: after a commit that leaves it
    // too long for the next chunk to stay under three chunks' log (as the first chunk wrote it), and before the
    // run returns. The log stays within a few chunks' size, the file holds every save kept, and the next
    // commit does not pay for the run. The engine's own checkpoint is held off for the run and given back when
    // it ends; a handle whose setting cannot be given back is closed.
    void RunSaveList(std::size_t count, const std::function<void(std::size_t)>& save, std::size_t* kept,
                     std::stop_token stop = {});
    // The same, telling `kept` (when set) on the saving thread each count that `kept` above is told.
    void RunSaveList(std::size_t count, const std::function<void(std::size_t)>& save,
                     const std::function<void(std::size_t)>& kept, std::stop_token stop = {});
    void RunSaveList(std::size_t count, const std::function<void(std::size_t)>& save,
                     std::stop_token stop = {}) {
        RunSaveList(count, save, nullptr, stop);
    }
    // The saves of a list run that one commit keeps: enough that the commits cost little beside the saves,
    // few enough that a stop's commit returns soon.
    std::size_t SaveListChunk() const { return saveListChunk_; }
    void SetSaveListChunk(std::size_t saves);

    // Hands a clock value seen on another device to the clock once the record that holds it is committed:
    // at once, or, inside a WriteScope of the calling thread, when its outermost scope commits (the greatest
    // of the run's values that the clock finds plausible).
    void ObserveRemoteHlcOnCommit(std::int64_t hlc);

    // Discards every kept handle of the process (before the database files are deleted).
    static void ClearAllPools();

    static bool ColumnExists(db::Connection& connection, std::string_view table, std::string_view column,
                             std::stop_token stop = {});
    static MigrationStats MigrateSchema(db::Connection& connection, std::stop_token stop = {});

    const std::filesystem::path& Path() const { return path_; }
    bool OpenTimeOption() const { return openTimeOption_; }
    std::string_view OpenTimeStatement() const { return openTimeStatement_; }
    // The wall clock the repository was given; change records take their instants from it.
    const IClock& WallClock() const { return *wallClock_; }
    // The change-tracking clock, reading the wall clock above.
    changes::HlcClock& Hlc() { return hlc_; }

private:
    friend class WriteScope;

    std::shared_ptr<DataFolderLock> lock_;  // first, so that it ends last
    std::shared_ptr<const IClock> wallClock_;
    changes::HlcClock hlc_;
    bool openTimeOption_;
    std::filesystem::path path_;
    DatabaseKey key_;
    std::string openTimeStatement_;
    std::shared_ptr<ConnectionPool> pool_;
    std::size_t saveListChunk_ = 2000;
    // The thread with a WriteScope open, the scope's connection, and the greatest plausible remote clock value
    // recorded inside it (0 for none).
    std::atomic<std::thread::id> scopeThread_{};
    db::Connection* scopeConnection_ = nullptr;
    std::int64_t scopeRemoteHlc_ = 0;
};

}  // namespace tavrel::core::storage
