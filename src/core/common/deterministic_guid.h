#pragma once
// Name-based identifiers: the same name gives the same Guid on every installation.
#include <array>
#include <cstdint>
#include <string_view>

#include "core/common/guid.h"

namespace tavrel::DeterministicGuid {

// SHA-1 of the UTF-8 name alone (no namespace, no normalisation), first 16 bytes, version 5 and variant bits
// set, read in the platform's mixed byte order: "abc" gives 363e99a9-0647-6a51-ba3e-25717850c26c.
Guid Create(std::string_view name);

// The first 16 bytes of the named digest ("SHA1", "MD5", "SHA256") of the text, the seed of every name-based id.
std::array<std::uint8_t, 16> DigestPrefix(std::string_view algorithm, std::string_view text);

}  // namespace tavrel::DeterministicGuid
