/*
 * Turns lists of 32-bit codes into comma-joined decimal text and back. The empty list is the
 * exception to the round trip: it encodes to empty text, which DecodeEnumCodes rejects as one
 * empty part, so DecodeEnumList tests for it first.
 */
#include "core/storage/text/enum_list.h"

#include <charconv>

#include <fmt/format.h>

#include "core/common/text_scan.h"

namespace tavrel::core::storage {

std::string EncodeEnumCodes(std::span<const std::int32_t> codes) {
    std::string out;
    // The longest value, -2147483648, takes 11 characters, so to_chars cannot run out of room and
    // its error code needs no test.
    char buf[16];
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (i) out += ',';
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, codes[i]);
        out.append(buf, end);
    }
    return out;
}

std::int32_t ParseInvariantInt32(std::string_view text) {
    std::int32_t value = 0;
    switch (ScanInt32(text, value)) {
        case IntegerScan::Ok:
            return value;
        case IntegerScan::OutOfRange:
            throw ArgumentError(fmt::format("'{}' is outside the range of a 32-bit integer.", text));
        case IntegerScan::NotInteger:
            break;
    }
    throw FormatError(fmt::format("'{}' is not an integer.", text));
}

std::vector<std::int32_t> DecodeEnumCodes(std::string_view text) {
    std::vector<std::int32_t> out;
    std::size_t start = 0;
    // For "2,0,2" the parts start at 0, 2 and 4. A trailing comma, as in "2,", leaves a last empty
    // part, which throws.
    while (true) {
        std::size_t comma = text.find(',', start);
        std::string_view part = text.substr(start, comma == std::string_view::npos ? std::string_view::npos
                                                                                   : comma - start);
        out.push_back(ParseInvariantInt32(part));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return out;
}

}  // namespace tavrel::core::storage
