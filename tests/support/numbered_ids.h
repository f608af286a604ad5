#pragma once
// Readable, reproducible ids for tests: IdN(42) is 00000000-0000-4000-8000-000000000042.
#include <fmt/format.h>

#include "core/common/guid.h"

namespace tavrel::test {

inline Guid IdN(int n) { return Guid::Parse(fmt::format("00000000-0000-4000-8000-{:012d}", n)); }

}  // namespace tavrel::test
