/*
 * Builds the label by trying its forms in a fixed order: none, all groups, then sorted numbers,
 * with the plain names as the fallback. Each name must yield a leading number for the number form
 * to be used.
 */
#include "core/scheduling/field_service_group_label.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <unordered_set>
#include <vector>

namespace tavrel::core::scheduling {
namespace {

// The number formed by the name's leading ASCII digits, when there are any and it fits 32 bits.
std::optional<std::int32_t> LeadingNumber(std::string_view name) {
    // "12 North" gives 12, while "North 12", " 12" and "-12" give nothing because their first
    // character is no digit.
    std::size_t n = 0;
    while (n < name.size() && name[n] >= '0' && name[n] <= '9') ++n;
    if (n == 0) return std::nullopt;
    std::int32_t value = 0;
    auto [end, ec] = std::from_chars(name.data(), name.data() + n, value);
    // Digits beyond 2147483647 end here with an out-of-range error, which makes the label use
    // names.
    if (ec != std::errc() || end != name.data() + n) return std::nullopt;
    return value;
}

std::string Join(const auto& items, std::string_view separator, auto&& text) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += separator;
        out += text(items[i]);
    }
    return out;
}

}  // namespace

std::string FieldServiceGroupLabel::Format(std::span<const Guid> groupIds,
                                           std::span<const entities::ServiceGroup> allGroups,
                                           const std::unordered_map<Guid, Text>& groupNames) {
    if (groupIds.empty()) return std::string(kNoneText);

    // all_of is true for an empty list, so without this test any id would read as all groups when
    // no groups are known.
    if (!allGroups.empty()) {
        // Checked from the side of the known groups, so repeated or unknown ids don't prevent the
        // all text.
        std::unordered_set<Guid> listed(groupIds.begin(), groupIds.end());
        bool all = std::all_of(allGroups.begin(), allGroups.end(),
                               [&](const entities::ServiceGroup& g) { return listed.contains(g.Id); });
        if (all) return std::string(kAllText);
    }

    std::vector<std::string> names;
    names.reserve(groupIds.size());
    for (const Guid& id : groupIds) {
        auto it = groupNames.find(id);
        // A present but absent-valued name reads as the empty text.
        names.push_back(it == groupNames.end() ? std::string(kPlaceholder) : it->second.value_or(""));
    }

    std::vector<std::int32_t> numbers;
    numbers.reserve(names.size());
    for (const std::string& name : names) {
        auto number = LeadingNumber(name);
        // One such name decides for the whole label: "2 group" and "North" give "2 group / North".
        // The placeholder and an empty name have no digits and lead here too.
        if (!number) return Join(names, kNameSeparator, [](const std::string& s) { return s; });
        numbers.push_back(*number);
    }
    // Sorted as numbers, not text: "10 group" and "2 group" give "2, 10 group". Equal numbers are
    // both kept.
    std::sort(numbers.begin(), numbers.end());
    return Join(numbers, kNumberSeparator, [](std::int32_t v) { return std::to_string(v); }) + std::string(kSuffix);
}

}  // namespace tavrel::core::scheduling
