/*
 * Holds ids and names in two parallel vectors whose slot 0 is the no-group entry, so a drop-down
 * index, an id and a label convert into one another by position.
 */
#include "core/people/group_catalog.h"

#include "core/people/people_texts.h"

namespace tavrel::core::people {

GroupCatalog::GroupCatalog() : ids_{std::nullopt}, names_{std::string(kNoGroupLabel)} {}

GroupCatalog GroupCatalog::Empty() { return GroupCatalog(); }

GroupCatalog GroupCatalog::From(std::vector<entities::ServiceGroup> groups) {
    entities::SortByName(groups);
    GroupCatalog catalog;
    for (const entities::ServiceGroup& g : groups) {
        catalog.ids_.emplace_back(g.Id);
        catalog.names_.push_back(g.Name.value_or(std::string()));
    }
    return catalog;
}

std::optional<Guid> GroupCatalog::IdAt(int index) const {
    if (index < 0 || index >= static_cast<int>(ids_.size())) return std::nullopt;
    return ids_[static_cast<std::size_t>(index)];
}

int GroupCatalog::IndexOf(const std::optional<Guid>& id) const {
    if (!id) return 0;
    // Starts at 1 because slot 0 holds no id: with groups A and B, B gives 2.
    for (std::size_t i = 1; i < ids_.size(); ++i)
        if (ids_[i] == id) return static_cast<int>(i);
    return 0;
}

}  // namespace tavrel::core::people
