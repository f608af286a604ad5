/*
 * Reads a 32-bit integer through a 64-bit magnitude, telling malformed text from a number out of
 * range.
 */
#include "core/common/text_scan.h"

namespace tavrel {

IntegerScan ScanInt32(std::string_view text, std::int32_t& value) {
    std::string_view s = TrimAsciiSpace(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return IntegerScan::NotInteger;
    // Saturates just past the greatest magnitude, so any number of digits reads without overflow.
    constexpr std::int64_t kBeyond = std::int64_t{INT32_MAX} + 2;
    std::int64_t magnitude = 0;
    for (char c : s) {
        // Still checked after the magnitude stops growing, so "99999999999x" is NotInteger, not
        // OutOfRange.
        if (!IsAsciiDigit(c)) return IntegerScan::NotInteger;
        if (magnitude < kBeyond) magnitude = magnitude * 10 + (c - '0');
    }
    std::int64_t v = negative ? -magnitude : magnitude;
    // The sign is applied first, so 2147483648 is out of range but -2147483648 is accepted.
    if (v < INT32_MIN || v > INT32_MAX) return IntegerScan::OutOfRange;
    value = static_cast<std::int32_t>(v);
    return IntegerScan::Ok;
}

}  // namespace tavrel
