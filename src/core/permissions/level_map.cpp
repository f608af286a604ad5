/*
 * Stores the levels in a list that keeps first-set order, with an index from key to list position;
 * entries are never removed, so positions stay valid.
 */
#include "core/permissions/level_map.h"

namespace tavrel::core::permissions {

std::optional<entities::MenuAccessLevel> LevelMap::Find(std::string_view key) const {
    auto it = index_.find(key);
    if (it == index_.end()) return std::nullopt;
    return entries_[it->second].second;
}

void LevelMap::Set(std::string_view key, entities::MenuAccessLevel level) {
    auto it = index_.find(key);
    if (it != index_.end()) {
        entries_[it->second].second = level;
        return;
    }
    // The size before the append is the new entry's position, so the index is written first.
    index_.emplace(std::string(key), entries_.size());
    entries_.emplace_back(std::string(key), level);
}

}  // namespace tavrel::core::permissions
