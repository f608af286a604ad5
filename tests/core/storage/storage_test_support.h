/*
 * Builds repeatable 32-byte keys from a small seed, opens an encrypted database directly with such
 * a key, and reads the raw leading bytes of a file. The key helpers go through KeyPassphrase to
 * get the passphrase text.
 */
#pragma once
// Helpers for the storage tests: keys and a repository over a fresh encrypted database.
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "core/storage/db/connection.h"
#include "core/storage/keys/database_key.h"
#include "core/storage/repository.h"
#include "support/temp_dir.h"

namespace tavrel::core::storage::test {

inline std::array<std::uint8_t, 32> MakeKey(std::uint8_t seed) {
    std::array<std::uint8_t, 32> k{};
    // The cast keeps the low eight bits: seed 1 gives 32, 39, 46 and so on. Since 31 is odd, two
    // different seeds never give the same key.
    for (std::size_t i = 0; i < k.size(); ++i) k[i] = static_cast<std::uint8_t>(seed * 31 + i * 7 + 1);
    return k;
}

inline std::string PassphraseOf(const std::array<std::uint8_t, 32>& key) {
    // Copies the text, because the temporary KeyPassphrase behind the view is gone once this
    // statement ends.
    return std::string(KeyPassphrase(std::span<const std::uint8_t, 32>(key)).View());
}

inline db::Connection OpenRaw(const std::filesystem::path& path, const std::array<std::uint8_t, 32>& key) {
    KeyPassphrase p{std::span<const std::uint8_t, 32>(key)};
    return db::Connection::OpenEncrypted(path, p.View());
}

inline std::string FirstBytes(const std::filesystem::path& path, std::size_t n) {
    std::string out(n, '\0');
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return {};
    std::size_t got = std::fread(out.data(), 1, n, f);
    std::fclose(f);
    out.resize(got);
    return out;
}

}  // namespace tavrel::core::storage::test
