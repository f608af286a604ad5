/*
 * Cuts a composite key text back into parts. The parts are views into the caller's key and must
 * not outlive it.
 */
#include "core/common/key_text.h"

namespace tavrel {

std::vector<std::string_view> SplitKey(std::string_view key, std::size_t maxParts) {
    std::vector<std::string_view> parts;
    if (maxParts == 0) return parts;
    // With maxParts 2, "a|b|c" gives "a" and "b|c"; an empty key gives one empty part.
    while (parts.size() + 1 < maxParts) {
        auto bar = key.find(kKeySeparator);
        if (bar == std::string_view::npos) break;
        parts.push_back(key.substr(0, bar));
        key.remove_prefix(bar + kKeySeparator.size());
    }
    parts.push_back(key);
    return parts;
}

}  // namespace tavrel
