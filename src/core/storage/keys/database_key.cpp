/*
 * Checks a key's length, spells its bytes as text, and wipes both buffers with OPENSSL_cleanse,
 * since a plain memset before destruction could be optimised away.
 */
#include "core/storage/keys/database_key.h"

#include <fmt/format.h>
#include <openssl/crypto.h>

#include <algorithm>

#include "core/common/errors.h"

namespace tavrel::core::storage {

KeyPassphrase::KeyPassphrase(std::span<const std::uint8_t, 32> key) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < key.size(); ++i) {
        // Byte i fills characters 2i and 2i + 1: 0x3F at i = 1 gives '3' at 2 and 'F' at 3.
        text_[2 * i] = kHex[key[i] >> 4];
        text_[2 * i + 1] = kHex[key[i] & 0x0F];
    }
}

KeyPassphrase::~KeyPassphrase() { OPENSSL_cleanse(text_.data(), text_.size()); }

DatabaseKey::DatabaseKey(std::span<const std::uint8_t> key) {
    if (key.size() != kLength)
        throw ArgumentError(fmt::format("The database key must be {} bytes long, not {} bytes.", kLength, key.size()));
    std::copy(key.begin(), key.end(), bytes_.begin());
}

DatabaseKey::~DatabaseKey() { OPENSSL_cleanse(bytes_.data(), bytes_.size()); }

}  // namespace tavrel::core::storage
