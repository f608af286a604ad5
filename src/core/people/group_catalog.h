#pragma once
// The choices of the group drop-downs: the no-group entry first, then the groups in the culture's name order.
#include <optional>
#include <string>
#include <vector>

#include "core/common/guid.h"
#include "core/entities/people.h"

namespace tavrel::core::people {

class GroupCatalog {
public:
    // Only the no-group entry.
    static GroupCatalog Empty();
    static GroupCatalog From(std::vector<entities::ServiceGroup> groups);

    const std::vector<std::string>& Names() const { return names_; }
    // The number of groups (the no-group entry is not counted).
    int Count() const { return static_cast<int>(ids_.size()) - 1; }
    // None for the no-group entry and for an index out of range.
    std::optional<Guid> IdAt(int index) const;
    // 0 for none and for an id that no entry has.
    int IndexOf(const std::optional<Guid>& id) const;
    const std::string& NameOf(const std::optional<Guid>& id) const { return names_[static_cast<std::size_t>(IndexOf(id))]; }

private:
    GroupCatalog();
    std::vector<std::optional<Guid>> ids_;
    std::vector<std::string> names_;
};

}  // namespace tavrel::core::people
