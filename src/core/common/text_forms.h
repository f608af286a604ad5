#pragma once
// Texts fixed once for the whole library. They are written into stored data, hashed into identifiers
// or shared by several writers, so none of them may change once data exist.
#include <string_view>

namespace tavrel {

// Joins the items of a one-text list (stored Guid lists, the two numbers of a point, talk numbers,
// names in labels). Readers split at the comma and trim the pieces, so any blanks around it read alike.
inline constexpr std::string_view kListSeparator = ",";
inline constexpr char kListSeparatorChar = ',';

// Joins the parts of a composite key text, in key order; no stored date, time or Guid text contains it.
inline constexpr std::string_view kKeySeparator = "|";

// The one date-label pattern (ICU syntax) and date-range separator of the printouts, which format with
// the invariant culture; the visit notice shares the separator.
inline constexpr std::string_view kDateLabelPattern = "d MMM yyyy";
inline constexpr std::string_view kDateRangeSeparator = " - ";

// Prefixes of the names hashed into name-based identifiers (prefix, then the key parts).
inline constexpr std::string_view kStandardDutyIdPrefix = "DutyType:";  // then section|trimmed name
inline constexpr std::string_view kFieldServiceActivityIdPrefix = "FieldServiceActivity:";
inline constexpr std::string_view kFieldServiceReportIdPrefix = "FieldServiceReport:";

// Prefix of the name hashed into a week publication row's id (then week start|module code).
inline constexpr std::string_view kWeekPublishStateIdPrefix = "WeekPublishState:";

// The title of the cleaning rota wherever it is shown (schedule module label, menu, overview heading).
inline constexpr std::string_view kCleaningTitle = "Cleaning";

// Privilege labels of the people and groups lists (privilege codes 4 and 3), also names of two permission roles.
inline constexpr std::string_view kElderLabel = "Elder";
inline constexpr std::string_view kMinisterialServantLabel = "Ministerial Servant";

}  // namespace tavrel
