#pragma once
// Culture-invariant number texts, never dependent on the process locale.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel {

// The shortest text that reads back as the same double, in the platform's round-trip form:
// "50.8", "19", "-0", "0.0001", "1E-05", "1E+15", "1.2345678901234568E+17".
// Exponent form for a decimal exponent below -4, or above 14 when the digits before the point would
// outnumber the significant digits; capital E, a sign and at least two exponent digits.
// Non-finite values give "NaN", "Infinity" and "-Infinity".
std::string FormatRoundTripDouble(double value);

// Reads ws* [+-]? (d+(.d*)? | .d+) ([eE][+-]?d+)? ws*, white space being U+0009..U+000D and U+0020.
// No group separators, hex, "inf" or "nan". A value too large for a double gives none (it would be
// infinite); one too small gives zero of its sign.
std::optional<double> TryParseInvariantDouble(std::string_view text);

// A count and its noun in that number: "1 person", "2 people", "0 groups".
std::string CountText(std::size_t count, std::string_view one, std::string_view many);

// Items joined as a sentence lists them: "a", "a and b", "a, b and c".
std::string AndList(const std::vector<std::string>& items);

}  // namespace tavrel
