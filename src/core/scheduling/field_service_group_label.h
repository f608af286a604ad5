#pragma once
// The short label of the field-service groups that meet at a meeting time.
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/common/guid.h"
#include "core/common/types.h"
#include "core/entities/people.h"

namespace tavrel::core::scheduling {

class FieldServiceGroupLabel final {
public:
    FieldServiceGroupLabel() = delete;

    // Shared with other writers: the none text stands for a number that does not apply, the all text is the
    // print text of a combined meeting, sample groups are named by a number and the suffix, and the
    // placeholder stands for an unknown group id.
    static constexpr std::string_view kNoneText = "\u2014";
    static constexpr std::string_view kAllText = "All groups";
    static constexpr std::string_view kNameSeparator = " / ";
    static constexpr std::string_view kNumberSeparator = ", ";
    static constexpr std::string_view kSuffix = " group";
    static constexpr std::string_view kPlaceholder = "?";

    // No ids: the none text. Every one of allGroups (when there are any) among the ids: the all text.
    // Otherwise the leading numbers of the groups' names in ascending order, then the suffix; or, when some
    // name has no leading number that fits 32 bits, the names in id order.
    static std::string Format(std::span<const Guid> groupIds, std::span<const entities::ServiceGroup> allGroups,
                              const std::unordered_map<Guid, Text>& groupNames);
};

}  // namespace tavrel::core::scheduling
