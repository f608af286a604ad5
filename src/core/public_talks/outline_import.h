#pragma once
// Outlines read from outside sources (a text list, a feed, a publication file) and the text-list parser.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/types.h"

namespace tavrel::core::public_talks {

struct ParsedOutline {
    std::int32_t Number = 0;
    std::string Title;
    friend bool operator==(const ParsedOutline&, const ParsedOutline&) = default;
};

using ParsedOutlineList = std::vector<ParsedOutline>;
using InvalidLineList = std::vector<std::string>;

// What one import read: the outlines and the lines or entries that gave none, both in source order.
struct OutlineImportResult {
    std::shared_ptr<const ParsedOutlineList> Outlines;
    std::shared_ptr<const InvalidLineList> InvalidLines;
    // The lists compare by identity: a copy shares them and is equal, equal-content lists are not.
    friend bool operator==(const OutlineImportResult&, const OutlineImportResult&) = default;

    static OutlineImportResult Of(ParsedOutlineList outlines, InvalidLineList invalidLines);
};

std::string ToString(const ParsedOutline& value);
std::string ToString(const OutlineImportResult& value);

// Equal once both are mapped to upper case one UTF-16 unit at a time (simple mapping, no culture).
bool OrdinalEqualsIgnoreCase(std::u16string_view a, std::u16string_view b);

class OutlineImportParser {
public:
    // One outline per line: optional white space, a number from 1 (digits 0 to 9 only), optional separators,
    // the title. Blank lines are skipped; every other line that holds no outline is returned trimmed as an
    // invalid line. Never fails.
    static OutlineImportResult Parse(const Text& text);
};

}  // namespace tavrel::core::public_talks
