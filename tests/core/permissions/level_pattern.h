#pragma once
// Levels over the menu catalogue written as one character per entry, in catalogue order:
// E edit, V view, - none, . no entry in the map, ? any other level.
#include <set>
#include <string>

#include "core/permissions/level_map.h"
#include "core/permissions/menu_catalog.h"

namespace tavrel::core::permissions::test {

inline std::string LevelPattern(const LevelMap& levels) {
    std::string pattern;
    for (const auto& entry : MenuCatalog::Entries()) {
        auto level = levels.Find(entry.Key);
        if (!level) pattern += '.';
        else if (*level == entities::MenuAccessLevel::Edit) pattern += 'E';
        else if (*level == entities::MenuAccessLevel::View) pattern += 'V';
        else if (*level == entities::MenuAccessLevel::None) pattern += '-';
        else pattern += '?';
    }
    return pattern;
}

// Edit at the given 1-based positions, view at the others listed, `rest` everywhere else.
inline std::string Pattern(const std::set<int>& edit, const std::set<int>& view, char rest) {
    std::string pattern;
    for (int p = 1; p <= static_cast<int>(MenuCatalog::Entries().size()); ++p)
        pattern += edit.contains(p) ? 'E' : view.contains(p) ? 'V' : rest;
    return pattern;
}

inline const std::string& MenuAt(int position) {
    return MenuCatalog::Entries()[static_cast<std::size_t>(position - 1)].Key;
}

}  // namespace tavrel::core::permissions::test
