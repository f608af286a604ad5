/*
 * Orders names by walking both texts in step, one run of digits or of other characters at a time,
 * until a pair of runs differs.
 */
#include "core/common/natural_order.h"

#include "core/common/culture.h"

namespace tavrel {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The next run of digits, or of anything else, from `at`.
std::string_view NextRun(std::string_view text, std::size_t& at) {
    const std::size_t start = at;
    // Needs at < text.size(), which the caller's loop condition ensures; the run then holds at
    // least one character.
    const bool digits = IsDigit(text[at]);
    while (at < text.size() && IsDigit(text[at]) == digits) ++at;
    return text.substr(start, at - start);
}

int CompareNumbers(std::string_view a, std::string_view b) {
    while (a.size() > 1 && a.front() == '0') a.remove_prefix(1);
    while (b.size() > 1 && b.front() == '0') b.remove_prefix(1);
    // Without leading zeros the longer number is the greater, so no run is too long to compare:
    // "010" against "9" becomes two digits against one.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

}  // namespace

int NaturalCompare(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const std::string_view x = NextRun(a, i);
        const std::string_view y = NextRun(b, j);
        const int c = IsDigit(x.front()) && IsDigit(y.front()) ? CompareNumbers(x, y) : CultureCompareIgnoreCase(x, y);
        if (c != 0) return c;
    }
    if (i < a.size() || j < b.size()) return i < a.size() ? 1 : -1;  // a name before its longer self
    // "a02" and "a2" tie run by run and are told apart here.
    if (CultureLess(a, b)) return -1;
    return CultureLess(b, a) ? 1 : 0;
}

}  // namespace tavrel
