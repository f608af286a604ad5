#pragma once
// The forms of a file that the readers do not take, each found by its grammar and refused with its sentence:
// cells quoted with apostrophes, a file split at a colon, a space or another printable mark, and commas that
// all have a space after them. The record grammar's cell bounds they are found by come with them.
#include <cstddef>
#include <string_view>

#include "core/common/errors.h"

namespace tavrel::core::interchange::csv_forms {

// Whether a cell split at the separator may end before s[i]: any spaces, then the text's end, a line end or
// the separator.
bool EndsCell(std::string_view s, std::size_t i, char separator);
// Whether a cell split at the separator starts at s[i]: at a line's start or after the separator and any
// spaces.
bool StartsCell(std::string_view s, std::size_t i, char separator);

// Whether every quotation mark of lines split at the separator quotes a whole cell.
bool QuotedWhole(std::string_view lines, char separator);

// The line of the first cell that shows the text quoting its cells with apostrophes, split at the
// separator, or 0; its refusal.
std::size_t ApostropheFormLine(std::string_view s, char separator);
FormatError DelimiterNotTaken(std::size_t line);

// Whether a character may be the one a spreadsheet splits a file at besides the list separators, the colon
// and the space; the refusal of a file split at a character that is not read.
bool IsOtherSeparator(char c);
FormatError SeparatorNotTaken(char separator);

// The refusal of a file whose one reading splits at commas that all have a space after them.
FormatError SpacedThroughout();

// How a message names the list separator: "commas", "semicolons" or "tabs".
std::string_view Plural(char separator);

}  // namespace tavrel::core::interchange::csv_forms
