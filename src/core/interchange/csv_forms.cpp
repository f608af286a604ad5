#include "core/interchange/csv_forms.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "core/interchange/csv_text.h"

namespace tavrel::core::interchange::csv_forms {

// Whether a cell split at the separator may end before s[i]: any spaces, then the text's end, a line end or
// the separator.
bool EndsCell(std::string_view s, std::size_t i, char separator) {
    while (separator != ' ' && i < s.size() && s[i] == ' ') ++i;
    return i >= s.size() || s[i] == '\n' || s[i] == '\r' || s[i] == separator;
}

// Whether a cell split at the separator starts at s[i]: at a line's start or after the separator and any
// spaces.
bool StartsCell(std::string_view s, std::size_t i, char separator) {
    while (separator != ' ' && i > 0 && s[i - 1] == ' ') --i;
    return i == 0 || s[i - 1] == '\n' || s[i - 1] == '\r' || s[i - 1] == separator;
}

// Whether every quotation mark of lines split at the separator quotes a whole cell: it opens one at its
// start (after any spaces) and closes it at its end, doubled inside.
bool QuotedWhole(std::string_view header, char separator) {
    for (std::size_t i = 0; i < header.size(); ++i) {
        if (header[i] != '"') continue;
        if (!StartsCell(header, i, separator)) return false;
        std::size_t close = header.find('"', i + 1);
        while (close != std::string_view::npos && close + 1 < header.size() && header[close + 1] == '"')
            close = header.find('"', close + 2);
        if (close == std::string_view::npos || !EndsCell(header, close + 1, separator)) return false;
        i = close;
    }
    return true;
}

namespace {

// One reading of a text, split at the separator, with `mark` quoting cells as the record grammar reads the
// quotation mark: a mark opens a quoted part only at a cell's start (after any spaces), a doubled one inside
// is one.
struct MarkReading {
    std::size_t Fitting = 0;  // lines after the header as wide as it
    std::size_t Misfits = 0;  // lines after the header wider or narrower than it (not blank)
    // Whether each quoted part closes before a separator or a line end (or at the text's end), as a writer
    // that quotes with that mark closes it.
    bool Clean = true;
    // The first quoted part that a writer quotes for what it holds (the separator, the mark itself, a line
    // end), or any in the header (a sheet saved with every text cell quoted); npos when none is.
    std::size_t Needed = std::string_view::npos;
};

MarkReading ReadWithMark(std::string_view s, char separator, char mark) {
    MarkReading r;
    const std::size_t n = s.size();
    std::size_t width = 1, headerWidth = 0, record = 0;
    bool blank = true;
    auto endRecord = [&] {
        if (record == 0)
            headerWidth = width;
        else if (!blank)
            ++(width == headerWidth ? r.Fitting : r.Misfits);
        ++record;
        width = 1;
        blank = true;
    };
    for (std::size_t i = 0; i < n;) {
        const char c = s[i];
        if (c == mark && StartsCell(s, i, separator)) {
            blank = false;
            bool doubled = false;
            std::size_t close = s.find(mark, i + 1);
            while (close != std::string_view::npos && close + 1 < n && s[close + 1] == mark) {
                doubled = true;
                close = s.find(mark, close + 2);
            }
            if (close == std::string_view::npos) {  // the rest of the text is that cell's
                r.Clean = false;
                i = n;
                break;
            }
            const std::string_view cell = s.substr(i + 1, close - i - 1);
            r.Clean = r.Clean && EndsCell(s, close + 1, separator);
            // Of a space, a cell holding one is no evidence: spaces part the words of any cell.
            const bool holdsSeparator = separator == '\0'
                                            ? cell.find_first_of(",;\t") != std::string_view::npos
                                        : separator == ' ' ? false
                                                           : cell.find(separator) != std::string_view::npos;
            if (r.Needed == std::string_view::npos && (record == 0 || doubled || holdsSeparator ||
                                                       cell.find_first_of("\n\r") != std::string_view::npos))
                r.Needed = i;
            i = close + 1;
        } else if (c == '\n' || c == '\r') {
            endRecord();
            i += c == '\r' && i + 1 < n && s[i + 1] == '\n' ? 2 : 1;
        } else {
            if (c == separator && separator != '\0') ++width;
            blank = false;
            ++i;
        }
    }
    if (!blank || width > 1) endRecord();
    return r;
}

}  // namespace

// The line of the first cell that shows the text quoting its cells with apostrophes, split at the separator,
// or 0. The form is its grammar over the whole text: an apostrophe opens a cell at its start and closes it
// before a separator or a line end, doubled inside, whatever the cell holds (a quotation mark is text there,
// as a ditto mark is). It shows where a cell is quoted for what it holds (or a heading is), every apostrophe
// quoting so closes, and the text reads so into no fewer lines as wide as its header than with quotation
// marks: a run from an apostrophe that a user typed at a cell's start ('s-Hertogenbosch) to a later one
// joins the cells or lines between them, and a writer's guard before a formula closes no cell. Where both
// read as well, a text whose quotation marks quote a cell for what it holds is quoted with them.
std::size_t ApostropheFormLine(std::string_view s, char separator) {
    const MarkReading apostrophes = ReadWithMark(s, separator, '\'');
    if (!apostrophes.Clean || apostrophes.Needed == std::string_view::npos) return 0;
    const MarkReading quotes = ReadWithMark(s, separator, '"');
    const auto fit = [](const MarkReading& r) { return std::pair(r.Fitting, SIZE_MAX - r.Misfits); };
    // Where both read as well, the one whose quotation marks quote no cell for what it holds.
    if (fit(apostrophes) < fit(quotes) ||
        (fit(apostrophes) == fit(quotes) && quotes.Needed != std::string_view::npos))
        return 0;
    return 1 + csv_text::LineEndsIn(s, 0, apostrophes.Needed);
}

FormatError DelimiterNotTaken(std::size_t line) {
    return FormatError(
        fmt::format(
            "Line {}: the file\u2019s cells are quoted with apostrophes (as in "
            "\u201C'O''Brien, Se\u00E1n'\u201D), which the import does not read. Save it again with the "
            "quotation mark (\") as the text delimiter and commas, semicolons or tabs between the "
            "columns (LibreOffice Calc: \u201CString delimiter\u201D and \u201CField delimiter\u201D), "
            "and import it again.",
            line),
        FormatFailure::DelimiterNotTaken);
}

// Whether a character may be the one a spreadsheet splits a file at besides the list separators, the colon
// and the space (LibreOffice Calc: "Other"): a printable ASCII mark other than the quotation mark.
bool IsOtherSeparator(char c) {
    return c > ' ' && c < 0x7F && !(c >= '0' && c <= '9') && !(c >= 'A' && c <= 'Z') &&
           !(c >= 'a' && c <= 'z') && c != '"' && c != ',' && c != ';' && c != ':';
}

namespace {

// What a refusal calls the marks a file is split at.
std::string SeparatorWords(char separator) {
    static constexpr std::array<std::pair<char, std::string_view>, 28> kNames = {{
        {'!', "exclamation marks"},
        {'#', "number signs"},
        {'$', "dollar signs"},
        {'%', "percent signs"},
        {'&', "ampersands"},
        {'\'', "apostrophes"},
        {'(', "parentheses"},
        {')', "parentheses"},
        {'*', "asterisks"},
        {'+', "plus signs"},
        {'-', "hyphens"},
        {'.', "full stops"},
        {'/', "slashes"},
        {'<', "less-than signs"},
        {'=', "equals signs"},
        {'>', "greater-than signs"},
        {'?', "question marks"},
        {'@', "at signs"},
        {'[', "brackets"},
        {'\\', "backslashes"},
        {']', "brackets"},
        {'^', "carets"},
        {'_', "underscores"},
        {'`', "grave accents"},
        {'{', "braces"},
        {'|', "vertical bars"},
        {'}', "braces"},
        {'~', "tildes"},
    }};
    if (separator == ':') return "colons";
    if (separator == ' ') return "spaces";
    const auto named =
        std::find_if(kNames.begin(), kNames.end(), [&](const auto& n) { return n.first == separator; });
    return fmt::format("{} ({})", named != kNames.end() ? named->second : "the characters", separator);
}

}  // namespace

// The refusal of a file split at a character the import does not read: a colon, a space or another.
FormatError SeparatorNotTaken(char separator) {
    return FormatError(
        fmt::format(
            "Line 1: the file is saved with {} between the columns, which the import does not read. "
            "Save it again with commas, semicolons or tabs between the columns and the quotation mark "
            "(\") as the text delimiter (LibreOffice Calc: \u201CField delimiter\u201D and "
            "\u201CString delimiter\u201D), and import it again.",
            SeparatorWords(separator)),
        FormatFailure::SeparatorNotTaken);
}

std::string_view Plural(char separator) {
    return separator == ',' ? "commas" : separator == ';' ? "semicolons" : "tabs";
}

// The refusal of a file whose one reading splits at commas that all have a space after them, as a comma
// between family and given name has in a file split at another character.
FormatError SpacedThroughout() {
    return FormatError(
        "Line 1: every comma in the file is followed by a space, as inside a cell such as "
        "\u201CKov\u00E1cs, Anna\u201D, so the columns seem to be split at another character, such as a "
        "colon or a space. Save the file again with commas, semicolons or tabs between the columns and the "
        "quotation mark (\") as the text delimiter (LibreOffice Calc: \u201CField delimiter\u201D and "
        "\u201CString delimiter\u201D), and import it again.",
        FormatFailure::SeparatorNotTaken);
}

}  // namespace tavrel::core::interchange::csv_forms
