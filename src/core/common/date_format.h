#pragma once
// Dates written with an ICU pattern in a chosen culture (month and weekday names, digits).
#include <string>
#include <string_view>

#include "core/common/date_time.h"

namespace tavrel {

// The culture of the printouts: its texts are the same on every machine.
inline constexpr std::string_view kInvariantLocale = "en_US_POSIX";

// Formats the date with the pattern on the proleptic Gregorian calendar; an empty locale name means the
// current culture (the ICU default locale). ArgumentError for a pattern ICU rejects.
std::string FormatDate(Date date, std::string_view pattern, std::string_view localeName = {});

}  // namespace tavrel
