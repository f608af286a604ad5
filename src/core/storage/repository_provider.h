#pragma once
// The one owner of the open database. The first GetRepository opens it (key from the key store or a new one,
// the repository, its schema, the standard duty types); every caller shares that open and its result or
// failure until a reset. Only a key store that could not be used (a locked or absent keyring), and a
// replacement's files that could not be put back yet, are not held against later requests: the callers of
// that open get the failure, and the next request tries again, so the database opens once the keyring
// answers or the files are back. The key, once had, is kept for every later open, so a reset or a
// replacement never asks the key store again nor makes a new key. Its operations block: call them off the
// main thread.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <stop_token>
#include <string_view>
#include <vector>

#include "core/storage/keys/keyring_texts.h"
#include "core/storage/keys/secure_key_store.h"
#include "core/storage/repository.h"

namespace tavrel::core::storage {

class DataFolderLock;

class FieldServiceRepositoryProvider {
public:
    static constexpr std::string_view kDatabaseFileName = "tavrel.db";
    static constexpr std::string_view kKeyEntryName = "DatabaseKey";
    // How a failure of the key store begins.
    static constexpr std::string_view kOpenFailureLead = kKeyStoreFailureLead;

    // Work on the database's path before anything opens it (the application finishes a restore that a crash
    // cut short); its failure is reported by every open. It runs again before an open or a replacement
    // whenever a replacement's files are beside the database (ReplacementPending): while they stay, nothing
    // opens a database at the path, and each request tries again.
    using BeforeOpen = std::function<void(const std::filesystem::path&)>;
    // Told of every open that ends, on the thread that ran it: null when it succeeded, else its failure. A
    // replacement tells it a failure to have its key; once its work has ended, whether or not it failed, the
    // replacement opens what the work left in place, and the listener hears that open. It runs under the
    // provider's lock of its listener and must not call the provider.
    using OpenListener = std::function<void(std::exception_ptr)>;

    // Takes the path's DataFolderLock for its life, then runs beforeOpen. While another process holds the
    // lock, neither runs: every open, reset and replacement fails with a DatabaseError of kind InUse, and the
    // next request tries again.
    FieldServiceRepositoryProvider(ISecureKeyStore& keyStore, std::filesystem::path databasePath,
                                   const BeforeOpen& beforeOpen = {});
    ~FieldServiceRepositoryProvider();
    FieldServiceRepositoryProvider(const FieldServiceRepositoryProvider&) = delete;
    FieldServiceRepositoryProvider& operator=(const FieldServiceRepositoryProvider&) = delete;

    // The shared open's repository. Waiting honours the token; the open itself is never cancelled. Nothing is
    // written while the key cannot be had: the failure then says so, why and what to do.
    std::shared_ptr<IRidedorudureRepository> GetRepository(std::stop_token stop = {});

    // Waits for a running open, then, holding the connection gate, deletes the database and its side files and
    // arms a fresh open with the same key. A failed deletion propagates; when it had already deleted a file,
    // the next open first deletes what is left, so it never opens a half-deleted database.
    void ResetDatabase(std::stop_token stop = {});

    // A new database at the path with the key of the database it replaces, its schema and standard duty types.
    using OpenNewDatabase = std::function<std::shared_ptr<IRidedorudureRepository>()>;

    // Replaces the database in place. First has the key of the database there and finishes an earlier
    // replacement left unfinished (when the key store cannot give the key, or that replacement's files stay
    // beside the database, nothing runs and the failure propagates). Then, with every request
    // and every other thread's connection held off until it returns and every kept handle closed, runs the
    // work, which may move the database's files and open a new database at the path; the next request opens
    // what the work left there, whether it failed or not.
    void ReplaceDatabase(const std::function<void(const OpenNewDatabase&)>& work, std::stop_token stop = {});

    // Grows whenever the database in place may have been replaced (a reset, a replacement): rows read
    // under an earlier value may belong to a database that is gone. Read it before the request.
    std::uint64_t Generation() const { return generation_.load(); }
    // Grows with every save this process commits, to any database: rows read under the same value and the
    // same Generation() are still what the database holds. Read it before the request.
    static std::uint64_t Writes();

    // A listener set after an open has ended is told that latest outcome at once, so that one set while the
    // start's open runs never misses it.
    void SetOpenListener(OpenListener listener);
    // The failure of the latest open that ended; null when it succeeded or none has ended yet.
    std::exception_ptr LastOpenFailure();

    const std::filesystem::path& DatabaseFilePath() const { return path_; }

    // True once, after the open that made a new database where the key store held the key of one but no file
    // was there (moved away, its folder renamed, its disk not mounted): the user is told that no database
    // was found there. A reset's new database is not such a one.
    bool TakeMadeInPlaceOfMissing() { return madeInPlaceOfMissing_.exchange(false); }

private:
    struct OpenState {
        std::mutex mutex;
        std::condition_variable_any done;
        bool started = false;
        bool finished = false;
        bool deleteFirst = false;
        std::shared_ptr<SqliteRidedorudureRepository> repository;
        std::exception_ptr error;
    };

    std::shared_ptr<SqliteRidedorudureRepository> Open(bool deleteFirst, bool& askAgain);
    void HoldThePath();
    void FinishPendingReplacement();
    void Tell(std::exception_ptr outcome);
    bool HasListener();
    std::vector<std::uint8_t> Key(bool& stored);
    bool TakeKey(std::vector<std::uint8_t>& key);
    void DeleteFiles();
    void Rearm(bool deleteFirst);

    ISecureKeyStore& keys_;
    const std::filesystem::path path_;
    std::shared_mutex resetLock_;  // shared by requests, exclusive for a reset
    std::mutex stateMutex_;
    std::shared_ptr<OpenState> state_;
    std::mutex keyMutex_;
    std::vector<std::uint8_t> key_;  // empty until had; wiped at the end
    OpenListener listener_;
    std::mutex listenerMutex_;  // the listener hears the outcomes in the order they were had
    std::optional<std::exception_ptr> lastOutcome_;
    const BeforeOpen beforeOpen_;
    std::mutex recoveryMutex_;
    std::exception_ptr recoveryError_;  // of the last run of beforeOpen_
    bool startWorkDue_ = false;         // beforeOpen_ has not run: the lock was not had at construction
    std::mutex pathLockMutex_;
    std::shared_ptr<DataFolderLock> pathLock_;
    std::atomic<std::uint64_t> generation_{0};
    std::atomic<bool> resetAsked_{false};  // a missing file is then what the user asked for
    std::atomic<bool> madeInPlaceOfMissing_{false};
};

// Which database a page's rows came from. A page loads again on its next appearance unless its rows are from
// the database now in place: none loaded yet, the last load failed, or the database was replaced since.
class LoadedGeneration {
public:
    // What a load reads before its request, for Loaded.
    struct Stamp {
        std::uint64_t generation = 0;
        std::uint64_t writes = 0;
    };
    static Stamp Now(const FieldServiceRepositoryProvider& provider) {
        return {provider.Generation(), FieldServiceRepositoryProvider::Writes()};
    }

    bool IsCurrent(const FieldServiceRepositoryProvider& provider) const {
        return loaded_ && generation_ == provider.Generation();
    }
    // Whether nothing was saved since, either: the rows are what the database holds.
    bool IsUnchanged(const FieldServiceRepositoryProvider& provider) const {
        return IsCurrent(provider) && writesKnown_ && writes_ == FieldServiceRepositoryProvider::Writes();
    }
    // After a load that read the provider's Generation() before its request.
    void Loaded(std::uint64_t generation) {
        loaded_ = true;
        generation_ = generation;
        writesKnown_ = false;
    }
    // After a load that read Now() before its request.
    void Loaded(Stamp stamp) {
        loaded_ = true;
        generation_ = stamp.generation;
        writes_ = stamp.writes;
        writesKnown_ = true;
    }
    // After a failed load: the next appearance loads again.
    void Forget() { loaded_ = false; }

private:
    bool loaded_ = false;
    bool writesKnown_ = false;
    std::uint64_t generation_ = 0;
    std::uint64_t writes_ = 0;
};

}  // namespace tavrel::core::storage
