#include "core/common/deterministic_guid.h"

#include <openssl/evp.h>

#include <array>
#include <memory>

#include "core/common/errors.h"

namespace tavrel {

Guid DeterministicGuid::Create(std::string_view name) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha1(), nullptr) != 1 ||
        EVP_DigestUpdate(ctx.get(), name.data(), name.size()) != 1 ||
        EVP_DigestFinal_ex(ctx.get(), digest.data(), &length) != 1 || length < 16)
        throw InvalidOperationError("SHA-1 is not available.");

    std::array<std::uint8_t, 16> b{};
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = digest[i];
    b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x50);
    b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);
    // FromBytes reads b[0..3], b[4..5] and b[6..7] little-endian, so the version digit lands third in the third group.
    return Guid::FromBytes(b);
}

}  // namespace tavrel
