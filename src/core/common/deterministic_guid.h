#pragma once
// Name-based identifiers: the same name gives the same Guid on every installation.
#include <string_view>

#include "core/common/guid.h"

namespace tavrel::DeterministicGuid {

// SHA-1 of the UTF-8 name alone (no namespace, no normalisation), first 16 bytes, version 5 and variant bits
// set, read in the platform's mixed byte order: "abc" gives 363e99a9-0647-6a51-ba3e-25717850c26c.
Guid Create(std::string_view name);

}  // namespace tavrel::DeterministicGuid
