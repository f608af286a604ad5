#pragma once
// The key comparison of the permission model, and the map from menu key (or per-duty key) to access level.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/entities/duties.h"

namespace tavrel::core::permissions {

// Every key set and level map of the permission model compares keys exactly (ordinal, case-sensitive),
// the same comparison as the menu catalogue's own look-up, so a key in another letter case is another key.
struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>()(key); }
};
using KeySet = std::unordered_set<std::string, KeyHash, std::equal_to<>>;

// Access levels by key, kept in the order in which the keys were first set; setting a key again replaces
// its level in place.
class LevelMap {
public:
    using Entry = std::pair<std::string, entities::MenuAccessLevel>;

    std::optional<entities::MenuAccessLevel> Find(std::string_view key) const;
    bool Contains(std::string_view key) const { return index_.find(key) != index_.end(); }
    void Set(std::string_view key, entities::MenuAccessLevel level);

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
    std::vector<Entry>::const_iterator end() const { return entries_.end(); }

private:
    std::vector<Entry> entries_;
    std::unordered_map<std::string, std::size_t, KeyHash, std::equal_to<>> index_;
};

}  // namespace tavrel::core::permissions
