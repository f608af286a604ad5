#pragma once
// A fresh, initialised repository over an encrypted database in a temporary folder of its own.
#include <array>
#include <cstdint>

#include "core/storage/repository.h"
#include "support/temp_dir.h"

namespace tavrel::test {

inline std::array<std::uint8_t, 32> RepositoryKey() {
    std::array<std::uint8_t, 32> key{};
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(i * 11 + 3);
    return key;
}

struct TempRepository {
    TempRepository() : repo(dir / "store.db", RepositoryKey(), true) { repo.Initialize(); }

    TempDir dir;
    core::storage::SqliteRidedorudureRepository repo;
};

}  // namespace tavrel::test
