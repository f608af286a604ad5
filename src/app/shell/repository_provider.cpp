/*
 * Opens the database once for all its callers and keeps them out while its files are deleted or
 * moved. A request holds resetLock_ shared until it has its result; ResetDatabase and
 * WithDatabaseClosed take it exclusively, then the connection gate, so they begin when no request
 * is under way. The outcome of an open, good or bad, stays in the current OpenState, and replacing
 * state_ is what makes the next request open again.
 */
#include "app/shell/repository_provider.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <vector>

#include "core/backup/database_replacement.h"
#include "core/common/errors.h"
#include "core/storage/connection_gate.h"
#include "core/storage/database_files.h"
#include "core/storage/standard_duty_type_seeder.h"

namespace tavrel::app {

using core::storage::SqliteRidedorudureRepository;

namespace {

// Wipes the key on each way out of Open, an exception included.
struct WipedKey {
    std::vector<std::uint8_t> bytes;
    ~WipedKey() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

// A path whose check fails counts as absent. ResetDatabase compares two of these counts to learn
// whether a failed deletion had already removed something.
int CountExisting(const std::filesystem::path& db) {
    int n = 0;
    for (const auto& p : core::storage::DatabaseFiles(db)) {
        std::error_code ec;
        if (std::filesystem::exists(p, ec)) ++n;
    }
    return n;
}

// Holds the process-wide connection gate, so that no repository operation runs while the files go.
struct GateHold {
    explicit GateHold(std::stop_token stop) { core::storage::ConnectionGate::Process().Acquire(stop); }
    ~GateHold() { core::storage::ConnectionGate::Process().Release(); }
};

}  // namespace

FieldServiceRepositoryProvider::FieldServiceRepositoryProvider(ISecureKeyStore& keyStore,
                                                               std::filesystem::path databasePath)
    : keys_(keyStore), path_(std::move(databasePath)), state_(std::make_shared<OpenState>()) {
    // A restore cut short by a crash is finished before anything opens the database; a failure here is
    // reported by every open.
    try {
        core::backup::RecoverInterruptedReplacement(path_);
    } catch (...) {
        // Kept instead of thrown, so the provider can still be built; Open rethrows it before it
        // reads the key.
        recoveryError_ = std::current_exception();
    }
}

std::shared_ptr<core::storage::IRidedorudureRepository> FieldServiceRepositoryProvider::GetRepository(
    std::stop_token stop) {
    std::shared_lock reset(resetLock_);
    std::shared_ptr<OpenState> state;
    {
        std::lock_guard lock(stateMutex_);
        state = state_;
    }
    std::unique_lock lock(state->mutex);
    if (!state->started) {
        // Set under the state's mutex before that is let go, so a second caller waits instead of
        // opening too. The mutex is free during the slow open, which lets waiting callers reach
        // their wait and leave it when their token stops.
        state->started = true;
        bool deleteFirst = state->deleteFirst;
        lock.unlock();
        std::shared_ptr<SqliteRidedorudureRepository> repository;
        std::exception_ptr error;
        try {
            repository = Open(deleteFirst);
        } catch (...) {
            // Stored first, so that finished is still set and the waiters wake; thrown from here,
            // it would leave them waiting for good.
            error = std::current_exception();
        }
        lock.lock();
        state->repository = std::move(repository);
        state->error = error;
        state->finished = true;
        state->done.notify_all();
    } else if (!state->done.wait(lock, stop, [&] { return state->finished; })) {
        // Reached when the token stopped the wait before the open finished; a finished outcome is
        // handed out even after a stop request.
        throw OperationCanceledError();
    }
    if (state->error) std::rethrow_exception(state->error);
    return state->repository;
}

std::shared_ptr<SqliteRidedorudureRepository> FieldServiceRepositoryProvider::Open(bool deleteFirst) {
    if (deleteFirst) {
        GateHold gate({});
        DeleteFiles();
    }
    if (recoveryError_) std::rethrow_exception(recoveryError_);
    WipedKey key;
    if (auto stored = keys_.Retrieve(kKeyEntryName)) {
        key.bytes = std::move(*stored);
    } else {
        // A new key could not open an existing database, so none is made when the file exists, nor
        // when the check itself fails and its absence is unproven.
        std::error_code ec;
        if (std::filesystem::exists(path_, ec) || ec)
            throw InvalidOperationError(
                "The database key is missing from secure storage, but a database already exists at " +
                path_.string() +
                ". Nothing was changed: unlock the keyring that holds the key (or restore it) and start again.");
        key.bytes.resize(32);
        if (RAND_bytes(key.bytes.data(), static_cast<int>(key.bytes.size())) != 1)
            throw Error("The random source failed.");
        // Stored before the database is created: if the store throws, no database is left behind
        // under a key that nobody kept.
        keys_.Store(kKeyEntryName, key.bytes);
    }
    auto repository = std::make_shared<SqliteRidedorudureRepository>(path_, key.bytes, true);
    core::storage::InitializeRepository(*repository);
    return repository;
}

void FieldServiceRepositoryProvider::DeleteFiles() {
    // Pooled connections are closed before their files are deleted.
    SqliteRidedorudureRepository::ClearAllPools();
    core::storage::DeleteDatabaseFiles(path_);
}

void FieldServiceRepositoryProvider::ResetDatabase(std::stop_token stop) {
    std::unique_lock reset(resetLock_);  // waits for every request, a running open included
    {
        GateHold gate(stop);
        int before = CountExisting(path_);
        try {
            DeleteFiles();
        } catch (...) {
            // With 3 files before and 2 after, the database is half gone, and the next open must
            // delete the rest. With 3 and still 3, the old state stays, and its repository remains
            // in use.
            if (CountExisting(path_) != before) {
                auto fresh = std::make_shared<OpenState>();
                fresh->deleteFirst = true;
                std::lock_guard lock(stateMutex_);
                state_ = std::move(fresh);
            }
            throw;
        }
    }
    // The gate is free again here, but resetLock_ is still held, so no request can pick up the old
    // state in between.
    std::lock_guard lock(stateMutex_);
    state_ = std::make_shared<OpenState>();
}

void FieldServiceRepositoryProvider::WithDatabaseClosed(const std::function<void()>& work, std::stop_token stop) {
    std::unique_lock reset(resetLock_);
    GateHold gate(stop);
    // Run after success and failure alike, since the work may have changed the files before it
    // threw.
    auto rearm = [this] {
        std::lock_guard lock(stateMutex_);
        state_ = std::make_shared<OpenState>();
    };
    SqliteRidedorudureRepository::ClearAllPools();
    try {
        work();
    } catch (...) {
        rearm();
        throw;
    }
    rearm();
}

}  // namespace tavrel::app
