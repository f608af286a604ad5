#pragma once
// Culture-free number texts shared by the JSON forms and the stored texts.
#include <optional>
#include <string>
#include <string_view>

namespace tavrel {

// The shortest text that reads back to the same double: plain digits ("47.4979", "19", "-0.5") while the
// decimal point lies within 15 digits of the first digit, otherwise exponent form with an upper-case E, a sign
// and at least two digits ("1E-05", "1E+15", "1.2345E+20"). ArgumentError for not-a-number and the infinities.
std::string FormatDoubleRoundTrip(double value);

// Reads a decimal number in the invariant form: optional ASCII white space around it, an optional sign,
// digits with an optional point, an optional exponent. Infinities, not-a-number and hexadecimal forms give
// none, and so does a number too large for a double; one too small to represent reads as zero.
std::optional<double> TryParseDouble(std::string_view text);

}  // namespace tavrel
