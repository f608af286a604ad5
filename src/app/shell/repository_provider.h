#pragma once
// The one owner of the open database. The first GetRepository opens it (key from secure storage or a new
// one, the repository, its schema, the standard duty types); every caller shares that open and its result or
// failure until a reset. Its operations block: call them off the main thread.
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <stop_token>
#include <string_view>

#include "app/shell/secure_key_store.h"
#include "core/storage/repository.h"

namespace tavrel::app {

class FieldServiceRepositoryProvider {
public:
    static constexpr std::string_view kDatabaseFileName = "tavrel.db";
    static constexpr std::string_view kKeyEntryName = "DatabaseKey";

    // Finishes a restore that a crash cut short before anything opens the database.
    FieldServiceRepositoryProvider(ISecureKeyStore& keyStore, std::filesystem::path databasePath);

    // The shared open's repository. Waiting honours the token; the open itself is never cancelled.
    std::shared_ptr<core::storage::IRidedorudureRepository> GetRepository(std::stop_token stop = {});

    // Waits for a running open, then, holding the connection gate, deletes the database and its side files and
    // arms a fresh open with the same key. A failed deletion propagates; when it had already deleted a file,
    // the next open first deletes what is left, so it never opens a half-deleted database.
    void ResetDatabase(std::stop_token stop = {});

    // Holding the connection gate, with every request finished and every kept handle closed, runs the work
    // (which may move the database's files); the next request opens afresh, whether the work failed or not.
    void WithDatabaseClosed(const std::function<void()>& work, std::stop_token stop = {});

    const std::filesystem::path& DatabaseFilePath() const { return path_; }

private:
    struct OpenState {
        std::mutex mutex;
        std::condition_variable_any done;
        bool started = false;
        bool finished = false;
        bool deleteFirst = false;
        std::shared_ptr<core::storage::SqliteRidedorudureRepository> repository;
        std::exception_ptr error;
    };

    std::shared_ptr<core::storage::SqliteRidedorudureRepository> Open(bool deleteFirst);
    void DeleteFiles();

    ISecureKeyStore& keys_;
    const std::filesystem::path path_;
    std::shared_mutex resetLock_;  // shared by requests, exclusive for a reset
    std::mutex stateMutex_;
    std::shared_ptr<OpenState> state_;
    std::exception_ptr recoveryError_;
};

}  // namespace tavrel::app
