/*
 * Turns doubles into text and back, and builds counted and listed phrases. Formatting takes the
 * shortest digits from to_chars and only lays them out anew. Parsing checks the whole grammar by
 * hand before from_chars converts, so forms that only from_chars would accept are refused. The two
 * list functions differ only in the last separator they pass to JoinedList.
 */
#include "core/common/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

#include "core/common/text_scan.h"

namespace tavrel {
namespace {

// Saturating decimal read of an exponent's digits; far beyond any double's range is all that matters.
std::int64_t ReadExponent(std::string_view digits) {
    std::int64_t e = 0;
    for (char c : digits) {
        e = e * 10 + (c - '0');
        // Returning as soon as the cap is passed keeps the next multiplication far inside 64 bits,
        // however many digits follow.
        if (e > 1'000'000'000) return 1'000'000'000;
    }
    return e;
}

}  // namespace

std::string FormatRoundTripDouble(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";

    // Shortest round-trip digits in scientific form, e.g. "-1.2345e+17"; then laid out the platform's way.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));

    std::string out;
    std::size_t i = 0;
    if (sci[i] == '-') {
        out += '-';
        ++i;
    }
    std::string digits;
    for (; i < sci.size() && sci[i] != 'e'; ++i)
        if (sci[i] != '.') digits += sci[i];
    int exponent = 0;
    // from_chars accepts a minus sign but not a plus, so a plus is stepped over.
    std::from_chars(sci.data() + i + 1 + (sci[i + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exponent);

    const int n = static_cast<int>(digits.size());
    // The exponent is that of the first digit, so exponent + 1 digits stand before the point. 1e15
    // has one significant digit against 16 places and becomes "1E+15"; 1234567890123456 fills all
    // 16 places and stays plain.
    const bool scientific = exponent < -4 || (exponent + 1 > 15 && exponent + 1 > n);
    if (scientific) {
        out += digits[0];
        if (n > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += 'E';
        out += exponent < 0 ? '-' : '+';
        int magnitude = exponent < 0 ? -exponent : exponent;
        if (magnitude < 10) out += '0';
        out += std::to_string(magnitude);
    } else if (exponent < 0) {
        out += "0.";
        // 0.0012 has digits "12" and exponent -3, so two zeros follow the point.
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
    } else if (n <= exponent + 1) {
        out += digits;
        // 1200 has digits "12" and exponent 3, so two zeros are added.
        out.append(static_cast<std::size_t>(exponent + 1 - n), '0');
    } else {
        // 50.8 has digits "508" and exponent 1, so the point goes after the second digit.
        out.append(digits, 0, static_cast<std::size_t>(exponent + 1));
        out += '.';
        out.append(digits, static_cast<std::size_t>(exponent + 1));
    }
    return out;
}

std::optional<double> TryParseInvariantDouble(std::string_view text) {
    std::string_view s = TrimAsciiSpace(text);

    bool negative = false;
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    const std::size_t mantissaStart = i;
    std::size_t intDigits = 0, fracDigits = 0;
    while (i < s.size() && IsAsciiDigit(s[i])) ++i, ++intDigits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsAsciiDigit(s[i])) ++i, ++fracDigits;
    }
    if (intDigits + fracDigits == 0) return std::nullopt;
    const std::size_t mantissaEnd = i;
    bool negativeExponent = false;
    std::string_view exponentDigits;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
            negativeExponent = s[i] == '-';
            ++i;
        }
        const std::size_t start = i;
        while (i < s.size() && IsAsciiDigit(s[i])) ++i;
        if (i == start) return std::nullopt;
        exponentDigits = s.substr(start, i - start);
    }
    if (i != s.size()) return std::nullopt;

    double value = 0;
    // Starts after the sign, because from_chars refuses a plus. The sign is put back on return,
    // which also keeps "-0" a negative zero.
    auto res = std::from_chars(s.data() + mantissaStart, s.data() + s.size(), value, std::chars_format::general);
    // from_chars reports too large and too small with this same code and leaves value unset, so
    // the text itself must tell which it was.
    if (res.ec == std::errc::result_out_of_range) {
        // Decide overflow from underflow by the decimal position of the first non-zero digit.
        std::int64_t position = 0;
        bool found = false;
        for (std::size_t k = mantissaStart, place = 0; k < mantissaEnd && !found; ++k) {
            if (s[k] == '.') continue;
            if (s[k] != '0') {
                // Gives the power of ten p that writes the mantissa as 0.d... times 10^p: 3 for
                // "123", -2 for "0.001". With the exponent added, "123e400" gives 403 and has no
                // result, while "0.001e-400" gives -402 and becomes zero.
                position = place < intDigits ? static_cast<std::int64_t>(intDigits - place)
                                             : -static_cast<std::int64_t>(place - intDigits);
                found = true;
            }
            ++place;
        }
        if (!found) return negative ? -0.0 : 0.0;
        std::int64_t exponent = ReadExponent(exponentDigits);
        if ((negativeExponent ? position - exponent : position + exponent) > 0) return std::nullopt;
        value = 0;
    } else if (res.ec != std::errc() || res.ptr != s.data() + s.size()) {
        return std::nullopt;
    }
    if (!std::isfinite(value)) return std::nullopt;
    return negative ? -value : value;
}

std::string CountText(std::size_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

namespace {

std::string JoinedList(const std::vector<std::string>& items, std::string_view last) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The last separator replaces the comma before the final item, so two items get only that
        // one and a single item gets none.
        if (i > 0) text += i + 1 == items.size() ? last : ", ";
        text += items[i];
    }
    return text;
}

}  // namespace

std::string AndList(const std::vector<std::string>& items) { return JoinedList(items, " and "); }

std::string OrList(const std::vector<std::string>& items) { return JoinedList(items, " or "); }

// With listed 4, a count of 5 names all 5, while a count of 6 names 4 and leaves "2 more".
std::size_t ListedOf(std::size_t count, std::size_t listed) { return count > listed + 1 ? listed : count; }

}  // namespace tavrel
