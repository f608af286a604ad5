#include "core/interchange/csv_text.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/common/errors.h"
#include "core/common/number_text.h"
#include "core/common/utf8_text.h"

namespace tavrel::core::interchange {
namespace csv_text {

std::string_view WithoutByteOrderMark(std::string_view text) {
    if (text.starts_with(kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());
    return text;
}

std::size_t LineEndsIn(std::string_view s, std::size_t from, std::size_t to) {
    std::size_t ends = 0;
    for (std::size_t i = from; i < to; ++i)
        if (s[i] == '\n' || (s[i] == '\r' && (i + 1 >= s.size() || s[i + 1] != '\n'))) ++ends;
    return ends;
}

std::string_view SplitWords(char separator) {
    switch (separator) {
        case ',':
            return "with commas between the columns";
        case ';':
            return "with semicolons between the columns";
        case '\t':
            return "with tabs between the columns";
        default:
            return "as one column";
    }
}

std::string ListedNames(std::span<const std::string> header) {
    std::vector<std::string> names;
    for (const std::string& name : header)
        if (!name.empty()) names.push_back(CsvUtil::QuotedColumn(name));
    return FirstAndMore(names.size(), 6, [&](std::size_t i) { return names[i]; });
}

namespace {

// The line on which the byte at `at` stands.
std::size_t LineAt(std::string_view s, std::size_t at) { return 1 + LineEndsIn(s, 0, at); }

// The line of the first byte that is a NUL or not part of a well-formed UTF-8 sequence, or 0 when none is.
std::size_t FirstInvalidUtf8Line(std::string_view s) {
    const std::size_t at = std::min(s.find('\0'), FirstInvalidUtf8(s));
    return at == std::string_view::npos ? 0 : LineAt(s, at);
}

// The place of the first C0 control character other than tab, LF and CR, or npos.
std::size_t FirstControl(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x20 && b != '\t' && b != '\n' && b != '\r') return i;
    }
    return std::string_view::npos;
}

// The line on which a quotation mark opens a quoted part that runs to the end of the text, or 0.
std::size_t UnclosedQuoteLine(std::string_view s) {
    bool quoted = false;
    std::size_t openedAt = 0;
    for (std::size_t i = s.find('"'); i != std::string_view::npos; i = s.find('"', i + 1)) {
        if (!quoted) {
            quoted = true;
            openedAt = i;
        } else if (i + 1 < s.size() && s[i + 1] == '"') {
            ++i;
        } else {
            quoted = false;
        }
    }
    return quoted ? LineAt(s, openedAt) : 0;
}

// The list separators that a file may use; '\0' stands for none, a file of one column.
constexpr std::array<char, 4> kCandidates = {',', ';', '\t', '\0'};
// The lines after the header that the separator is checked against.
constexpr std::size_t kSampledLines = 20;

// What the first lines show of each list separator, outside quotation marks.
struct SeparatorEvidence {
    std::array<std::size_t, 3> HeaderCounts{};  // in the header
    // One is followed by a space, which a spreadsheet never writes after the separator it saves with.
    std::array<bool, 3> Spaced{};
    // Every line that is not blank holds as many as the header, as a spreadsheet writes its lines.
    std::array<bool, 3> Even{true, true, true};
    // No line holds more than the header (a shorter one is a line whose last cells are empty).
    std::array<bool, 3> Fits{true, true, true};
    std::size_t HeaderEnd = 0;
};

SeparatorEvidence Sample(std::string_view text) {
    SeparatorEvidence e;
    e.HeaderEnd = text.size();
    std::array<std::size_t, 3> counts{};
    std::size_t records = 0;
    bool quoted = false, open = false, blank = true;  // a doubled quotation mark closes and opens again
    auto endRecord = [&](std::size_t at) {
        if (records == 0) {
            e.HeaderCounts = counts;
            e.HeaderEnd = at;
        } else if (!blank) {
            for (std::size_t k = 0; k < counts.size(); ++k) {
                e.Even[k] = e.Even[k] && counts[k] == e.HeaderCounts[k];
                e.Fits[k] = e.Fits[k] && counts[k] <= e.HeaderCounts[k];
            }
        }
        counts = {};
        open = false;
        blank = true;
        ++records;
    };
    for (std::size_t i = 0; i < text.size() && records <= kSampledLines; ++i) {
        const char c = text[i];
        open = true;
        if (c == '"') {
            quoted = !quoted;
            blank = false;
        } else if (quoted) {
            continue;
        } else if (c == '\n' || c == '\r') {
            endRecord(i);
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            blank = false;
            for (std::size_t k = 0; k < counts.size(); ++k)
                if (c == kCandidates[k]) {
                    ++counts[k];
                    e.Spaced[k] = e.Spaced[k] || (i + 1 < text.size() && text[i + 1] == ' ');
                }
        }
    }
    if (open && records <= kSampledLines) endRecord(text.size());
    return e;
}

// The header's names split at the separator as the record grammar splits a record, trimmed.
std::vector<std::string> HeaderNames(std::string_view header, char separator) {
    std::vector<std::string> names(1);
    bool quoted = false;
    for (std::size_t i = 0; i < header.size(); ++i) {
        const char c = header[i];
        if (quoted) {
            if (c != '"') {
                names.back() += c;
            } else if (i + 1 < header.size() && header[i + 1] == '"') {
                names.back() += '"';
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == separator && separator != '\0') {
            names.emplace_back();
        } else {
            names.back() += c;
        }
    }
    for (std::string& name : names) name = Trim(name);
    return names;
}

// One way of splitting a header that names columns the reader knows.
struct HeaderReading {
    char Separator = '\0';
    std::vector<std::string> Names;
    // What speaks for it, the strongest first: no space after its separator, every line as wide as the
    // header, no line wider, then the known columns it names.
    std::array<std::size_t, 4> Weight{};
};

std::string TwoReadingsText(const HeaderReading& a, const HeaderReading& b) {
    auto plural = [](char separator) -> std::string {
        return separator == ',' ? "commas" : separator == ';' ? "semicolons" : "tabs";
    };
    std::vector<std::string> marks;
    for (char separator : {a.Separator, b.Separator})
        if (separator != '\0') marks.push_back(plural(separator));
    return fmt::format(
        "Line 1: the header reads two ways. Read {}, it holds {}; read {}, it holds {}. Save the file again "
        "with every text cell quoted (LibreOffice Calc: \u201CQuote all text cells\u201D), or with no {} in "
        "the column names, and import it again.",
        SplitWords(a.Separator), ListedNames(a.Names), SplitWords(b.Separator), ListedNames(b.Names),
        marks.size() == 2 ? marks[0] + " or " + marks[1] : marks[0]);
}

// The separator of a text. A spreadsheet leaves evidence of the one it saved with: no space after it, every
// line with as many as the header, and headings that the reader knows between them, such as "Last Name, First
// Name" joining two name headings. Of comma, semicolon, tab and none (a file of one column), the readings of
// the header (the first record) that name known columns are weighed by that evidence, in that order; where
// the two best weigh the same, the file reads two ways equally and is refused (FormatError). Where no reading
// names a known column (or the reader knows none), the separator giving the most fields, then one under which
// no line holds more, a comma before a semicolon before a tab. A header that none of them splits has none
// ('\0'): its lines are one value each, as a spreadsheet wrote them, whichever list separator it used.
}  // namespace

char SeparatorOf(std::string_view text, const CsvLayout& layout, std::size_t maxColumns) {
    const SeparatorEvidence e = Sample(text);
    if (const std::size_t most = *std::max_element(e.HeaderCounts.begin(), e.HeaderCounts.end());
        most >= maxColumns)
        throw FormatError(
            fmt::format("Line 1: the header has {} columns, more than the {} that any list read here has.",
                        most + 1, maxColumns));
    if (e.HeaderCounts == std::array<std::size_t, 3>{}) return '\0';
    auto mostFields = [&] {
        std::size_t best = 0;
        for (std::size_t k = 1; k < e.HeaderCounts.size(); ++k)
            if (std::pair(e.HeaderCounts[k], e.Fits[k]) > std::pair(e.HeaderCounts[best], e.Fits[best]))
                best = k;
        return kCandidates[best];
    };
    if (layout.Known.empty()) return mostFields();
    const std::string_view header = text.substr(0, e.HeaderEnd);
    std::vector<HeaderReading> readings;
    for (std::size_t k = 0; k < kCandidates.size(); ++k) {
        const char separator = kCandidates[k];
        const bool none = separator == '\0';
        if (!none && e.HeaderCounts[k] == 0) continue;  // the same as none
        HeaderReading reading{separator, HeaderNames(header, separator), {}};
        const auto known =
            static_cast<std::size_t>(std::count_if(reading.Names.begin(), reading.Names.end(),
                                                   [&](const std::string& n) { return layout.Knows(n); }));
        if (known == 0) continue;
        reading.Weight = {none || !e.Spaced[k], none || e.Even[k], none || e.Fits[k], known};
        readings.push_back(std::move(reading));
    }
    if (readings.empty()) return mostFields();
    std::stable_sort(readings.begin(), readings.end(),
                     [](const HeaderReading& a, const HeaderReading& b) { return a.Weight > b.Weight; });
    if (readings.size() > 1 && readings[0].Weight == readings[1].Weight)
        throw FormatError(TwoReadingsText(readings[0], readings[1]));
    return readings[0].Separator;
}

}  // namespace csv_text

std::string_view CsvUtil::CheckEncoding(std::string_view bytes) {
    bytes = csv_text::WithoutByteOrderMark(bytes);
    auto notUtf8 = [](std::size_t line) {
        return FormatError(
            fmt::format("Line {}: the file is not UTF-8 text. Save it as CSV in UTF-8 (spreadsheets "
                        "offer \u201CCSV UTF-8\u201D) and import it again.",
                        line));
    };
    if (std::size_t line = csv_text::FirstInvalidUtf8Line(bytes)) throw notUtf8(line);
    if (const std::size_t at = csv_text::FirstControl(bytes); at != std::string_view::npos) {
        if (bytes[at] == '\0') throw notUtf8(csv_text::LineAt(bytes, at));
        throw FormatError(fmt::format(
            "Line {}: the file holds a control character (U+{:04X}), which no cell of a list holds. Remove "
            "it, or save the file again as CSV in UTF-8, and import it again.",
            csv_text::LineAt(bytes, at), static_cast<unsigned>(bytes[at])));
    }
    return bytes;
}

std::string_view CsvUtil::CheckText(std::string_view bytes, std::size_t maxBytes) {
    if (bytes.size() > maxBytes)
        throw FormatError(
            fmt::format("The file is too large to read: {} bytes, at most {} bytes are accepted.",
                        bytes.size(), maxBytes));
    bytes = CheckEncoding(bytes);
    if (std::size_t line = csv_text::UnclosedQuoteLine(bytes))
        throw FormatError(
            fmt::format("Line {}: a quotation mark opened on this line is never closed.", line));
    return bytes;
}

}  // namespace tavrel::core::interchange
