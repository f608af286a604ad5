#pragma once
// A data folder with the key store's entries as files beside it, so that a child process shares them, and the
// application's start over it.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/backup/database_replacement.h"
#include "core/storage/repository_provider.h"
#include "support/fake_key_store.h"
#include "support/temp_dir.h"

namespace tavrel::test {

struct StartEnv {
    // The database lies in the sub-folder named, or in the temporary folder itself.
    explicit StartEnv(const std::string& dataFolder = {})
        : data(MakeFolder(dataFolder.empty() ? dir.Path() : dir / dataFolder)),
          db(data / "tavrel.db"),
          keys(MakeFolder(dir / "keyring")) {}

    static std::filesystem::path MakeFolder(const std::filesystem::path& p) {
        std::filesystem::create_directories(p);
        return p;
    }

    // A start of the application: a restore cut short is finished first, and what it kept is recorded.
    std::unique_ptr<core::storage::FieldServiceRepositoryProvider> Start() {
        return std::make_unique<core::storage::FieldServiceRepositoryProvider>(
            keys, db, [this](const std::filesystem::path& path) {
                const auto outcome = core::backup::RecoverInterruptedReplacement(path);
                if (outcome != core::backup::KeptData::Nothing) kept.push_back(outcome);
            });
    }

    TempDir dir;
    std::filesystem::path data;
    std::filesystem::path db;
    FakeKeyStore keys;
    std::vector<core::backup::KeptData> kept;  // each recovery of this process's starts that kept something
};

}  // namespace tavrel::test
