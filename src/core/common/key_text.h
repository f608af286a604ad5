#pragma once
// Composite key texts: the parts in their stored text forms, joined by the key separator.
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/date_time.h"
#include "core/common/guid.h"
#include "core/common/text_forms.h"

namespace tavrel {

// The stored text of each kind of key part: lower-case D form, yyyy-MM-dd, HH:mm:ss[.fffffff], decimal.
inline std::string KeyPart(const Guid& g) { return g.ToString(); }
inline std::string KeyPart(Date d) { return d.ToIsoString(); }
inline std::string KeyPart(TimeOfDay t) { return t.ToFixedString(); }
inline std::string KeyPart(std::int32_t n) { return std::to_string(n); }
inline std::string KeyPart(std::string_view s) { return std::string(s); }

template <class... Parts>
std::string JoinKey(const Parts&... parts) {
    std::string key;
    std::size_t index = 0;
    auto add = [&](const std::string& text) {
        if (index++ > 0) key += kKeySeparator;
        key += text;
    };
    (add(KeyPart(parts)), ...);
    return key;
}

// Splits at the key separator into at most maxParts pieces; the last piece keeps any further separators.
std::vector<std::string_view> SplitKey(std::string_view key,
                                       std::size_t maxParts = std::numeric_limits<std::size_t>::max());

}  // namespace tavrel
