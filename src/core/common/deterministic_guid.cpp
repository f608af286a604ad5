/*
 * Derives identifiers from names by hashing: the text goes through an OpenSSL digest, the first 16
 * bytes are kept, and two of them are partly overwritten with the version and variant bits.
 */
#include "core/common/deterministic_guid.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "core/common/errors.h"

namespace tavrel {

std::array<std::uint8_t, 16> DeterministicGuid::DigestPrefix(std::string_view algorithm, std::string_view text) {
    const std::string name(algorithm);
    std::unique_ptr<EVP_MD, decltype(&EVP_MD_free)> md(EVP_MD_fetch(nullptr, name.c_str(), nullptr), &EVP_MD_free);
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    // A digest shorter than 16 bytes is refused, since the rest of the prefix would otherwise be
    // the array's initial zeros.
    if (!md || EVP_Digest(text.data(), text.size(), digest.data(), &length, md.get(), nullptr) != 1 || length < 16)
        throw InvalidOperationError("The " + name + " digest is not available.");
    std::array<std::uint8_t, 16> prefix{};
    std::copy_n(digest.begin(), prefix.size(), prefix.begin());
    return prefix;
}

Guid DeterministicGuid::Create(std::string_view name) {
    std::array<std::uint8_t, 16> b = DigestPrefix("SHA1", name);
    // For "abc" b[6] goes from 0x81 to 0x51: the low four bits of the hash survive.
    b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x50);
    b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);
    // FromBytes reads b[0..3], b[4..5] and b[6..7] little-endian, so the version digit lands third in the third group.
    return Guid::FromBytes(b);
}

}  // namespace tavrel
