#pragma once
// What every CSV reader decides of a text before the record grammar (csv_util.cpp) reads its records: the
// checks of its bytes and the list separator it was saved with.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "core/interchange/csv_util.h"

namespace tavrel::core::interchange::csv_text {

inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The text without the byte-order marks at its start.
std::string_view WithoutByteOrderMark(std::string_view text);

// The line ends in [from, to): LF, CR LF (one) and a CR alone.
std::size_t LineEndsIn(std::string_view s, std::size_t from, std::size_t to);

// The separator of a text without its byte-order mark: ',', ';', '\t', or '\0' for a file of one column.
// FormatError for one of more than maxColumns columns under any list separator (refused before its names are
// looked at) and, under a layout's known columns, of the kind ReadsTwoWays for a header that reads two ways
// equally, SeparatorNotTaken for a file split at a colon or a space (or at commas all followed by a space,
// as inside names), or at another character that joins its headings (any printable mark), and
// DelimiterNotTaken for one whose cells are quoted with apostrophes, on whatever line they stand.
char SeparatorOf(std::string_view text, const CsvLayout& layout,
                 std::size_t maxColumns = std::string_view::npos);

// The length of a first line "sep=X" with its line end, as a spreadsheet writes it to name the separator
// X, which it then takes as such; 0 when the text has none. FormatError of the kind SeparatorNotTaken for a
// separator that is not read (any but comma, semicolon and tab).
std::size_t SeparatorLine(std::string_view text, char& separator);

// How a message says that a header was split: "with commas between the columns", ..., "as one column".
std::string_view SplitWords(char separator);

// The header's names that are not blank as a message lists them, the first six and how many more; empty
// when all are blank.
std::string ListedNames(std::span<const std::string> header);

}  // namespace tavrel::core::interchange::csv_text
