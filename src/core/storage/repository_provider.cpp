#include "core/storage/repository_provider.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <string>

#include "core/common/errors.h"
#include "core/storage/database/connection_gate.h"
#include "core/storage/database/data_folder_lock.h"
#include "core/storage/database/database_files.h"
#include "core/storage/db/connection.h"
#include "core/storage/keys/database_key.h"
#include "core/storage/keys/keyring_texts.h"
#include "core/storage/standard_duty_type_seeder.h"

namespace tavrel::core::storage {

std::uint64_t FieldServiceRepositoryProvider::Writes() { return db::CommittedWrites(); }

namespace {

struct WipedKey {
    std::vector<std::uint8_t> bytes;
    ~WipedKey() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

int CountExisting(const std::filesystem::path& db) {
    int n = 0;
    for (const auto& p : DatabaseFiles(db)) {
        std::error_code ec;
        if (std::filesystem::exists(p, ec)) ++n;
    }
    return n;
}

// Holds the process-wide connection gate, so that no repository operation runs while the files go.
struct GateHold {
    explicit GateHold(std::stop_token stop) { ConnectionGate::Process().Acquire(stop); }
    ~GateHold() { ConnectionGate::Process().Release(); }
};

// Keeps the gate for this thread's connections alone.
struct GateReservation {
    explicit GateReservation(std::stop_token stop) { ConnectionGate::Process().Reserve(stop); }
    ~GateReservation() { ConnectionGate::Process().Unreserve(); }
};

// The key store's own failure, said as a user needs it: what failed, why, what to do.
[[noreturn]] void ThrowKeyringFailure(const std::string& detail) { throw KeyStoreFailure(detail); }

}  // namespace

FieldServiceRepositoryProvider::FieldServiceRepositoryProvider(ISecureKeyStore& keyStore,
                                                               std::filesystem::path databasePath,
                                                               const BeforeOpen& beforeOpen)
    : keys_(keyStore), path_(std::move(databasePath)), state_(std::make_shared<OpenState>()), beforeOpen_(beforeOpen) {
    try {
        HoldThePath();
    } catch (...) {
        startWorkDue_ = true;  // runs once the lock is had; every open until then fails with its failure
        return;
    }
    try {
        if (beforeOpen_) beforeOpen_(path_);
    } catch (...) {
        recoveryError_ = std::current_exception();
    }
}

void FieldServiceRepositoryProvider::HoldThePath() {
    std::lock_guard lock(pathLockMutex_);
    if (!pathLock_) pathLock_ = DataFolderLock::Take(path_);
}

FieldServiceRepositoryProvider::~FieldServiceRepositoryProvider() { OPENSSL_cleanse(key_.data(), key_.size()); }

void FieldServiceRepositoryProvider::SetOpenListener(OpenListener listener) {
    std::lock_guard lock(listenerMutex_);
    listener_ = std::move(listener);
    if (listener_ && lastOutcome_) listener_(*lastOutcome_);
}

std::exception_ptr FieldServiceRepositoryProvider::LastOpenFailure() {
    std::lock_guard lock(listenerMutex_);
    return lastOutcome_.value_or(nullptr);
}

void FieldServiceRepositoryProvider::Tell(std::exception_ptr outcome) {
    std::lock_guard lock(listenerMutex_);
    lastOutcome_ = outcome;
    if (listener_) listener_(outcome);
}

bool FieldServiceRepositoryProvider::HasListener() {
    std::lock_guard lock(listenerMutex_);
    return static_cast<bool>(listener_);
}

std::shared_ptr<IRidedorudureRepository> FieldServiceRepositoryProvider::GetRepository(std::stop_token stop) {
    std::shared_lock reset(resetLock_);
    std::shared_ptr<OpenState> state;
    {
        std::lock_guard lock(stateMutex_);
        state = state_;
    }
    std::unique_lock lock(state->mutex);
    if (!state->started) {
        state->started = true;
        bool deleteFirst = state->deleteFirst;
        lock.unlock();
        std::shared_ptr<SqliteRidedorudureRepository> repository;
        std::exception_ptr error;
        bool askAgain = false;
        try {
            repository = Open(deleteFirst, askAgain);
        } catch (...) {
            error = std::current_exception();
        }
        // Told before a next open can start, so that the listener never hears this outcome after a later one.
        Tell(error);
        if (askAgain) {
            // The waiters of this open get its failure; the next request asks the key store again, or tries
            // again to put back the database of an unfinished replacement.
            std::lock_guard stateLock(stateMutex_);
            if (state_ == state) state_ = std::make_shared<OpenState>();
        }
        lock.lock();
        state->repository = std::move(repository);
        state->error = error;
        state->finished = true;
        state->done.notify_all();
    } else if (!state->done.wait(lock, stop, [&] { return state->finished; })) {
        throw OperationCanceledError();
    }
    if (state->error) std::rethrow_exception(state->error);
    return state->repository;
}

// True when the key was the store's, false when it was made now.
bool FieldServiceRepositoryProvider::TakeKey(std::vector<std::uint8_t>& key) {
    std::optional<std::vector<std::uint8_t>> stored;
    try {
        stored = keys_.Retrieve(kKeyEntryName);
    } catch (const FormatError&) {
        throw;  // a stored text that is not a key: asking again gives the same answer
    } catch (const OperationCanceledError&) {
        throw;
    } catch (const std::exception& e) {
        ThrowKeyringFailure(e.what());
    }
    if (stored) {
        key = std::move(*stored);
        return true;
    }
    // A restore cut short keeps the database's files aside until the next start puts them back.
    if (MayExist(path_) || MayExist(SetAsideName(path_))) throw MissingKey(path_);
    key.resize(32);
    if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) throw Error("The random source failed.");
    try {
        keys_.Store(kKeyEntryName, key);
    } catch (const OperationCanceledError&) {
        throw;
    } catch (const std::exception& e) {
        ThrowKeyringFailure(e.what());
    }
    return false;
}

// `stored` is set when this call took the key store's key.
std::vector<std::uint8_t> FieldServiceRepositoryProvider::Key(bool& stored) {
    std::lock_guard lock(keyMutex_);
    if (key_.empty()) {
        WipedKey taken;
        stored = TakeKey(taken.bytes);
        if (taken.bytes.size() != DatabaseKey::kLength) return taken.bytes;  // the open refuses it
        key_ = taken.bytes;
    }
    return key_;
}

std::shared_ptr<SqliteRidedorudureRepository> FieldServiceRepositoryProvider::Open(bool deleteFirst,
                                                                                   bool& askAgain) {
    try {
        HoldThePath();
    } catch (...) {
        askAgain = true;  // the other process may have ended by the next request
        throw;
    }
    if (deleteFirst) {
        GateHold gate({});
        DeleteFiles();
    }
    try {
        FinishPendingReplacement();
    } catch (...) {
        // Files still beside the database are tried again at the next request; the start's own recovery
        // failure, with nothing left pending, stays until a reset.
        askAgain = ReplacementPending(path_);
        throw;
    }
    WipedKey key;
    bool storedKey = false;
    try {
        key.bytes = Key(storedKey);
    } catch (const DatabaseError& e) {
        askAgain = e.Kind == DatabaseFailure::KeyUnavailable;
        throw;
    } catch (const OperationCanceledError&) {
        askAgain = true;
        throw;
    }
    // The key store keeps the key of a database made here before: with no file here now, the new one made
    // in its place is no first start.
    const bool missing = storedKey && !deleteFirst && !resetAsked_ && !MayExist(path_);
    auto repository = std::make_shared<SqliteRidedorudureRepository>(path_, key.bytes, true);
    InitializeRepository(*repository);
    if (missing && MayExist(path_)) madeInPlaceOfMissing_ = true;
    return repository;
}

void FieldServiceRepositoryProvider::FinishPendingReplacement() {
    std::lock_guard lock(recoveryMutex_);
    if (startWorkDue_) {
        startWorkDue_ = false;
        recoveryError_ = nullptr;
        try {
            GateHold gate({});
            SqliteRidedorudureRepository::ClearAllPools();
            if (beforeOpen_) beforeOpen_(path_);
        } catch (...) {
            recoveryError_ = std::current_exception();
        }
    }
    if (!ReplacementPending(path_)) {
        if (recoveryError_) std::rethrow_exception(recoveryError_);
        return;
    }
    std::string detail;
    bool said = false;  // the recovery's own refusal already says what was left and what to do
    if (beforeOpen_) {
        GateHold gate({});  // no handle of this process is open while the files move
        SqliteRidedorudureRepository::ClearAllPools();
        recoveryError_ = nullptr;
        try {
            beforeOpen_(path_);
        } catch (const DatabaseError& e) {
            recoveryError_ = std::current_exception();
            said = e.Kind == DatabaseFailure::NotPutBack;
            detail = e.what();
        } catch (const std::exception& e) {
            recoveryError_ = std::current_exception();
            detail = e.what();
        } catch (...) {
            recoveryError_ = std::current_exception();
        }
    }
    if (ReplacementPending(path_)) {
        if (said) std::rethrow_exception(recoveryError_);
        throw DatabaseError(UnfinishedReplacementText(path_, detail), 0, DatabaseFailure::NotPutBack);
    }
    if (recoveryError_) std::rethrow_exception(recoveryError_);
}

void FieldServiceRepositoryProvider::DeleteFiles() {
    SqliteRidedorudureRepository::ClearAllPools();
    DeleteDatabaseFiles(path_);
}

void FieldServiceRepositoryProvider::Rearm(bool deleteFirst) {
    auto fresh = std::make_shared<OpenState>();
    fresh->deleteFirst = deleteFirst;
    std::lock_guard lock(stateMutex_);
    state_ = std::move(fresh);
    ++generation_;
}

void FieldServiceRepositoryProvider::ResetDatabase(std::stop_token stop) {
    HoldThePath();
    resetAsked_ = true;
    std::unique_lock reset(resetLock_);  // waits for every request, a running open included
    {
        GateHold gate(stop);
        int before = CountExisting(path_);
        try {
            DeleteFiles();
        } catch (...) {
            if (CountExisting(path_) != before) Rearm(true);
            throw;
        }
    }
    Rearm(false);
}

void FieldServiceRepositoryProvider::ReplaceDatabase(const std::function<void(const OpenNewDatabase&)>& work,
                                                     std::stop_token stop) {
    WipedKey key;
    try {
        HoldThePath();
        bool stored = false;
        key.bytes = Key(stored);
    } catch (...) {
        Tell(std::current_exception());
        throw;
    }
    std::exception_ptr failure;
    {
        std::unique_lock reset(resetLock_);  // waits for every request, a running open included
        try {
            FinishPendingReplacement();
        } catch (...) {
            failure = std::current_exception();  // nothing runs
        }
        if (!failure) {
            GateReservation gate(stop);
            SqliteRidedorudureRepository::ClearAllPools();
            const OpenNewDatabase openNew = [&]() -> std::shared_ptr<IRidedorudureRepository> {
                auto repository = std::make_shared<SqliteRidedorudureRepository>(path_, key.bytes, true);
                InitializeRepository(*repository);
                return repository;
            };
            try {
                work(openNew);
            } catch (...) {
                failure = std::current_exception();
            }
            Rearm(false);
        }
    }
    // Having the key says nothing of the database in place: a failed work may have left one that does not
    // open, as before, or one whose put-back is still due. The listener hears what opening it does.
    if (HasListener()) {
        try {
            GetRepository(stop);
        } catch (...) {
        }
    }
    if (failure) std::rethrow_exception(failure);
}

}  // namespace tavrel::core::storage
