#pragma once
// The visible text of an RTF document as trimmed lines: a small, forgiving one-pass reader.
#include <string>
#include <string_view>

namespace tavrel::core::meeting_workbook {

class RtfText {
public:
    // Paragraph, line, row and section ends become line breaks, tabs and cells tab characters; \uN (with the
    // \ucN fallback rule) and \'hh (Windows-1250) are decoded; non-text destinations and every \* group are
    // dropped. Each line is trimmed, empty lines are dropped, and the lines are joined by line feeds.
    // FormatError for a control-word parameter that is not a 32-bit integer of ASCII digits.
    static std::u16string Extract(std::u16string_view rtf);
};

}  // namespace tavrel::core::meeting_workbook
