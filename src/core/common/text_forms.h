#pragma once
// Texts fixed once for the whole library. They are written into stored data, hashed into
// identifiers or shared between several writers, so none of them may change once data exist.
#include <string_view>

namespace tavrel {

// Joins the items of a one-text list (stored Guid lists, the two numbers of a point, talk
// numbers, group-name labels). Readers split at the comma and trim the pieces.
inline constexpr std::string_view kListSeparator = ", ";

// Joins the parts of a composite key text, in key order.
inline constexpr std::string_view kKeySeparator = "|";

// The title of the cleaning rota wherever it is shown (schedule module label, menu, overview heading).
inline constexpr std::string_view kCleaningTitle = "Cleaning";

// Prefix of the name hashed into a week publication row's id.
inline constexpr std::string_view kWeekPublishStateIdPrefix = "WeekPublishState:";

}  // namespace tavrel
