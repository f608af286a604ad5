#include "core/common/number_text.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "core/common/errors.h"

namespace tavrel {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

std::string FormatDoubleRoundTrip(double value) {
    if (!std::isfinite(value)) throw ArgumentError("Not-a-number and infinite values have no number text.");
    // Shortest round-trip digits in scientific form: [-]d[.ddd]e(+|-)xx
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
    bool negative = !sci.empty() && sci[0] == '-';
    if (negative) sci.remove_prefix(1);
    std::size_t e = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, e))
        if (c != '.') digits.push_back(c);
    int exponent = 0;
    std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exponent);

    std::string out = negative ? "-" : "";
    if (value == 0) return out + "0";
    int scale = exponent + 1;  // digits before the decimal point
    if (scale > 15 || scale < -3) {
        out += digits[0];
        if (digits.size() > 1) out += "." + digits.substr(1);
        int mag = exponent < 0 ? -exponent : exponent;
        out += exponent < 0 ? "E-" : "E+";
        if (mag < 10) out += '0';
        out += std::to_string(mag);
    } else if (scale <= 0) {
        out += "0." + std::string(static_cast<std::size_t>(-scale), '0') + digits;
    } else if (static_cast<std::size_t>(scale) >= digits.size()) {
        out += digits + std::string(static_cast<std::size_t>(scale) - digits.size(), '0');
    } else {
        out += digits.substr(0, static_cast<std::size_t>(scale)) + "." + digits.substr(static_cast<std::size_t>(scale));
    }
    return out;
}

std::optional<double> TryParseDouble(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // Check the shape ourselves: from_chars would also take "inf", "nan" and hexadecimal digits.
    std::size_t i = 0, intDigits = 0, fracDigits = 0, firstNonZero = std::string_view::npos;
    for (; i < text.size() && IsDigit(text[i]); ++i, ++intDigits)
        if (text[i] != '0' && firstNonZero == std::string_view::npos) firstNonZero = i;
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && IsDigit(text[i]); ++i, ++fracDigits)
            if (text[i] != '0' && firstNonZero == std::string_view::npos) firstNonZero = i;
    if (intDigits + fracDigits == 0) return std::nullopt;
    long long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        bool expNegative = false;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) expNegative = text[j++] == '-';
        std::size_t start = j;
        for (; j < text.size() && IsDigit(text[j]); ++j)
            if (exponent < 100000) exponent = exponent * 10 + (text[j] - '0');
        if (j == start) return std::nullopt;
        if (expNegative) exponent = -exponent;
        i = j;
    }
    if (i != text.size()) return std::nullopt;

    double value = 0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        if (firstNonZero == std::string_view::npos) return negative ? -0.0 : 0.0;
        // Position of the first significant digit relative to the point decides underflow or overflow.
        long long lead = firstNonZero < intDigits ? static_cast<long long>(intDigits - firstNonZero)
                                                   : -static_cast<long long>(firstNonZero - intDigits - 1);
        if (lead + exponent < 0) return negative ? -0.0 : 0.0;
        return std::nullopt;
    }
    if (res.ec != std::errc() || res.ptr != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return negative ? -value : value;
}

}  // namespace tavrel
