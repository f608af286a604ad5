#include "core/storage/repository_provider.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <string>

#include "core/common/errors.h"
#include "core/storage/connection_gate.h"
#include "core/storage/database_files.h"
#include "core/storage/database_key.h"
#include "core/storage/keyring_texts.h"
#include "core/storage/standard_duty_type_seeder.h"

namespace tavrel::core::storage {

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

bool Exists(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::exists(p, ec) || ec;
}

// The key store's own failure, said as a user needs it: what failed, why, what to do.
[[noreturn]] void ThrowKeyringFailure(const std::string& detail) {
    throw DatabaseError(KeyStoreFailureText(detail), 0, DatabaseFailure::KeyUnavailable);
}

}  // namespace

FieldServiceRepositoryProvider::FieldServiceRepositoryProvider(ISecureKeyStore& keyStore,
                                                               std::filesystem::path databasePath,
                                                               const BeforeOpen& beforeOpen)
    : keys_(keyStore), path_(std::move(databasePath)), state_(std::make_shared<OpenState>()) {
    try {
        if (beforeOpen) beforeOpen(path_);
    } catch (...) {
        recoveryError_ = std::current_exception();
    }
}

FieldServiceRepositoryProvider::~FieldServiceRepositoryProvider() { OPENSSL_cleanse(key_.data(), key_.size()); }

void FieldServiceRepositoryProvider::SetOpenListener(OpenListener listener) {
    std::lock_guard lock(stateMutex_);
    listener_ = std::move(listener);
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
        bool keyUnavailable = false;
        try {
            repository = Open(deleteFirst, keyUnavailable);
        } catch (...) {
            error = std::current_exception();
        }
        OpenListener listener;
        {
            std::lock_guard stateLock(stateMutex_);
            // The waiters of this open get its failure; the next request asks the key store again.
            if (keyUnavailable && state_ == state) state_ = std::make_shared<OpenState>();
            listener = listener_;
        }
        lock.lock();
        state->repository = std::move(repository);
        state->error = error;
        state->finished = true;
        state->done.notify_all();
        lock.unlock();
        if (listener) listener(error);
        lock.lock();
    } else if (!state->done.wait(lock, stop, [&] { return state->finished; })) {
        throw OperationCanceledError();
    }
    if (state->error) std::rethrow_exception(state->error);
    return state->repository;
}

void FieldServiceRepositoryProvider::TakeKey(std::vector<std::uint8_t>& key) {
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
        return;
    }
    // A restore cut short keeps the database's files aside until the next start puts them back.
    if (Exists(path_) || Exists(SetAsideName(path_)))
        throw DatabaseError(MissingKeyText(path_), 0, DatabaseFailure::KeyUnavailable);
    key.resize(32);
    if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) throw Error("The random source failed.");
    try {
        keys_.Store(kKeyEntryName, key);
    } catch (const OperationCanceledError&) {
        throw;
    } catch (const std::exception& e) {
        ThrowKeyringFailure(e.what());
    }
}

std::vector<std::uint8_t> FieldServiceRepositoryProvider::Key() {
    std::lock_guard lock(keyMutex_);
    if (key_.empty()) {
        WipedKey taken;
        TakeKey(taken.bytes);
        if (taken.bytes.size() != DatabaseKey::kLength) return taken.bytes;  // the open refuses it
        key_ = taken.bytes;
    }
    return key_;
}

std::shared_ptr<SqliteRidedorudureRepository> FieldServiceRepositoryProvider::Open(bool deleteFirst,
                                                                                   bool& keyUnavailable) {
    if (deleteFirst) {
        GateHold gate({});
        DeleteFiles();
    }
    if (recoveryError_) std::rethrow_exception(recoveryError_);
    WipedKey key;
    try {
        key.bytes = Key();
    } catch (const DatabaseError& e) {
        keyUnavailable = e.Kind == DatabaseFailure::KeyUnavailable;
        throw;
    } catch (const OperationCanceledError&) {
        keyUnavailable = true;
        throw;
    }
    auto repository = std::make_shared<SqliteRidedorudureRepository>(path_, key.bytes, true);
    InitializeRepository(*repository);
    return repository;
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
    if (recoveryError_) std::rethrow_exception(recoveryError_);
    WipedKey key;
    // The listener hears whether the key could be had, as from an open: a failure it showed before no
    // longer holds once the keyring has answered, whatever the work then meets.
    std::exception_ptr keyFailure;
    try {
        key.bytes = Key();
    } catch (...) {
        keyFailure = std::current_exception();
    }
    OpenListener listener;
    {
        std::lock_guard lock(stateMutex_);
        listener = listener_;
    }
    if (listener) listener(keyFailure);
    if (keyFailure) std::rethrow_exception(keyFailure);
    std::unique_lock reset(resetLock_);  // waits for every request, a running open included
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
        Rearm(false);
        throw;
    }
    Rearm(false);
}

}  // namespace tavrel::core::storage
