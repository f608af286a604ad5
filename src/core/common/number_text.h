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
// Items joined as a sentence offers a choice of them: "a", "a or b", "a, b or c".
std::string OrList(const std::vector<std::string>& items);

// How many of `count` things a list names when it names at most `listed` and "k more" stands for the rest:
// all of them when no more than one would be left out, as naming it is no longer than "1 more".
std::size_t ListedOf(std::size_t count, std::size_t listed);

// The first of `count` things (as ListedOf counts them), each the text item(i), then how many more, joined
// as AndList joins them: "a, b, c and 3 more".
template <class ItemText>
std::string FirstAndMore(std::size_t count, std::size_t listed, ItemText&& item) {
    const std::size_t shown = ListedOf(count, listed);
    std::vector<std::string> items;
    items.reserve(shown + 1);
    for (std::size_t i = 0; i < shown; ++i) items.push_back(item(i));
    if (shown < count) items.push_back(std::to_string(count - shown) + " more");
    return AndList(items);
}

}  // namespace tavrel
