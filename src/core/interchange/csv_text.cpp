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

// The list separators that a file may use, then the colon and the space: a spreadsheet offers them too, but a
// file split at one is refused, naming it, rather than read at a character inside its cells.
constexpr std::array<char, 5> kSeparators = {',', ';', '\t', ':', ' '};
constexpr std::size_t kTaken = 3;  // the first three are read
constexpr std::size_t kColon = 3;
constexpr std::size_t kSpace = 4;
// Each byte's place in kSeparators, or its size.
constexpr std::array<std::size_t, 256> kPlaceOf = [] {
    std::array<std::size_t, 256> places{};
    places.fill(kSeparators.size());
    for (std::size_t k = 0; k < kSeparators.size(); ++k)
        places[static_cast<unsigned char>(kSeparators[k])] = k;
    return places;
}();
// The bytes of the sampled lines that cells quoted with apostrophes are looked for in: their first lines
// show them, and a line of a whole file is not looked through once for each separator.
constexpr std::size_t kApostropheLook = 64 * 1024;
// The lines after the header that the separator is checked against.
constexpr std::size_t kSampledLines = 20;

bool IsSeparator(char c) { return c == ',' || c == ';' || c == '\t' || c == ':'; }

// What the first lines show of each separator, outside quotation marks.
struct SeparatorEvidence {
    std::array<std::size_t, 5> HeaderCounts{};  // in the header
    // One is followed by a space, which a spreadsheet never writes after the separator it saves with; and one
    // is not, so that a separator with a space after it throughout, as a comma inside names is, shows.
    std::array<bool, 5> Spaced{};
    std::array<bool, 5> Unspaced{};
    // No line holds more than the header (a shorter one is a line whose last cells are empty, and counts
    // against no reading).
    std::array<bool, 5> Fits{true, true, true, true, true};
    std::size_t HeaderEnd = 0;
    std::size_t SampleEnd = 0;  // where the sampled lines end
};

SeparatorEvidence Sample(std::string_view text) {
    SeparatorEvidence e;
    e.HeaderEnd = text.size();
    std::array<std::size_t, 5> counts{};
    std::size_t records = 0;
    bool quoted = false, open = false, blank = true;  // a doubled quotation mark closes and opens again
    auto endRecord = [&](std::size_t at) {
        if (records == 0) {
            e.HeaderCounts = counts;
            e.HeaderEnd = at;
        } else if (!blank) {
            for (std::size_t k = 0; k < counts.size(); ++k)
                e.Fits[k] = e.Fits[k] && counts[k] <= e.HeaderCounts[k];
        }
        counts = {};
        open = false;
        blank = true;
        ++records;
    };
    std::size_t i = 0;
    for (; i < text.size() && records <= kSampledLines; ++i) {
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
            if (const std::size_t k = kPlaceOf[static_cast<unsigned char>(c)]; k < kSeparators.size()) {
                ++counts[k];
                const bool spaced = i + 1 < text.size() && text[i + 1] == ' ';
                e.Spaced[k] = e.Spaced[k] || spaced;
                e.Unspaced[k] = e.Unspaced[k] || !spaced;
            }
        }
    }
    if (open && records <= kSampledLines) endRecord(text.size());
    e.SampleEnd = std::min(i, text.size());
    return e;
}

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

// The end of the run of `mark` quoting that opens at i, doubled marks inside it, or npos; whether one was.
std::size_t QuoteEnd(std::string_view s, std::size_t i, char mark, bool& doubled) {
    std::size_t close = s.find(mark, i + 1);
    while (close != std::string_view::npos && close + 1 < s.size() && s[close + 1] == mark) {
        doubled = true;
        close = s.find(mark, close + 2);
    }
    return close;
}

// The line of the first cell that a spreadsheet quoted with apostrophes, the text split at the separator, or
// 0: one opens it at the cell's start and one closes it at its end on the same line, around a doubled
// apostrophe or the separator (what makes a spreadsheet quote a cell), or, in the header, around any heading
// (a sheet saved with every text cell quoted). One holding the separator counts where a line is `wider` than
// the header, as the separators inside such cells make it, or where a space follows it inside, which no
// writer here writes: a run from one cell's apostrophe to a later cell's reads the same. In a file of
// `oneColumn`, two lines that are each one such cell count too (quoted for a separator that the file does
// not show). What quotation marks quote is passed over as the record grammar reads it, and so is a run from
// an apostrophe that a user typed alone in a cell, or a guard prefix of the writers (before a formula
// character), to a later one that closes no cell, or across a line end or a quotation mark.
std::size_t ApostropheQuotedLine(std::string_view s, std::size_t headerEnd, char separator, bool wider,
                                 bool oneColumn) {
    std::size_t wholeLines = 0, firstWholeLine = 0;
    for (std::size_t i = s.find_first_of("\"'"); i != std::string_view::npos; i = s.find_first_of("\"'", i)) {
        bool doubled = false;
        if (s[i] == '"') {
            const std::size_t close = QuoteEnd(s, i, '"', doubled);
            if (close == std::string_view::npos) return 0;
            i = close + 1;
            continue;
        }
        if (!StartsCell(s, i, separator)) {
            ++i;
            continue;
        }
        const std::size_t close = QuoteEnd(s, i, '\'', doubled);
        if (close == std::string_view::npos) return 0;  // nothing later closes a cell either
        const std::string_view cell = s.substr(i + 1, close - i - 1);
        if (!EndsCell(s, close + 1, separator) || CsvUtil::NeedsGuard(cell) ||
            cell.find_first_of("\n\r\"") != std::string_view::npos) {
            i = close;  // between them, only doubled apostrophes: the look stays one pass
            continue;
        }
        const bool split = cell.find(separator) != std::string_view::npos;
        const char pair[] = {separator, ' '};
        const bool spacedSplit = cell.find(std::string_view(pair, 2)) != std::string_view::npos;
        if ((split ? wider || spacedSplit : doubled) || i < headerEnd) return LineAt(s, i);
        if (oneColumn && (i == 0 || s[i - 1] == '\n' || s[i - 1] == '\r') &&
            (close + 1 == s.size() || s[close + 1] == '\n' || s[close + 1] == '\r')) {
            if (wholeLines++ == 0) firstWholeLine = i;
            if (wholeLines == 2) return LineAt(s, firstWholeLine);
        }
        i = close + 1;
    }
    return 0;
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

// The refusal of a file split at a character the import does not read: a colon or a space.
FormatError SeparatorNotTaken(char separator) {
    return FormatError(
        fmt::format(
            "Line 1: the file is saved with {} between the columns, which the import does not read. "
            "Save it again with commas, semicolons or tabs between the columns and the quotation mark "
            "(\") as the text delimiter (LibreOffice Calc: \u201CField delimiter\u201D and "
            "\u201CString delimiter\u201D), and import it again.",
            separator == ':' ? "colons" : "spaces"),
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

// The header split at one separator (none: '\0') as the record grammar splits a record, trimmed.
struct HeaderSplit {
    std::vector<std::string> Names;
    // No heading holds another separator outside quotation marks, but for a heading the reader knows: a
    // spreadsheet quotes a cell holding its separator, so an unquoted separator in a heading is one that
    // splits the file.
    bool Clean = true;
    bool Quoted = false;     // a heading is quoted
    bool AllQuoted = false;  // every heading is
};

HeaderSplit SplitHeader(std::string_view header, char separator, const CsvLayout& layout) {
    HeaderSplit split;
    split.Names.resize(1);
    std::vector<std::size_t> others(1);  // per heading: the other separators outside quotation marks
    std::vector<bool> spacedComma(1);    // per heading: one of them is a comma followed by a space
    std::vector<bool> quotedName(1);
    bool quoted = false;
    for (std::size_t i = 0; i < header.size(); ++i) {
        const char c = header[i];
        if (quoted) {
            if (c != '"') {
                split.Names.back() += c;
            } else if (i + 1 < header.size() && header[i + 1] == '"') {
                split.Names.back() += '"';
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == '"') {
            quoted = split.Quoted = true;
            quotedName.back() = true;
        } else if (c == separator && separator != '\0') {
            split.Names.emplace_back();
            others.push_back(0);
            spacedComma.push_back(false);
            quotedName.push_back(false);
        } else {
            if (IsSeparator(c)) {
                ++others.back();
                if (c == ',' && i + 1 < header.size() && header[i + 1] == ' ') spacedComma.back() = true;
            }
            split.Names.back() += c;
        }
    }
    split.AllQuoted = std::all_of(quotedName.begin(), quotedName.end(), [](bool q) { return q; });
    for (std::size_t j = 0; j < split.Names.size(); ++j) {
        std::string& name = split.Names[j];
        name = Trim(name);
        if (others[j] == 0) continue;
        // A heading the reader knows is one column where the file is split, but a file of one column is one
        // only as a spreadsheet writes a joined heading, with a comma and a space, unquoted ("Last
        // Name,First Name" is two, and so is "Last Name", "First Name"); and a separator at a heading's end
        // ("Name\t First") is none of it.
        const auto inside = static_cast<std::size_t>(std::count_if(name.begin(), name.end(), IsSeparator));
        if (inside >= others[j] && layout.Knows(name) &&
            (separator != '\0' || (others[j] == 1 && spacedComma[j] && !quotedName[j])))
            continue;
        split.Clean = false;
    }
    return split;
}

// Whether the header's names name a column of every needed value.
bool NamesNeeded(const CsvLayout& layout, std::span<const std::string> names) {
    return std::all_of(layout.Needed.begin(), layout.Needed.end(), [&](const CsvNeededColumn& needed) {
        return std::any_of(needed.Lists.begin(), needed.Lists.end(), [&](CsvAliases aliases) {
            return std::any_of(names.begin(), names.end(),
                               [&](const std::string& name) { return layout.Names(name, aliases); });
        });
    });
}

std::size_t KnownIn(const CsvLayout& layout, std::span<const std::string> names) {
    return static_cast<std::size_t>(
        std::count_if(names.begin(), names.end(), [&](const std::string& n) { return layout.Knows(n); }));
}

// One way of splitting a header that names columns the reader knows.
struct HeaderReading {
    char Separator = '\0';
    std::vector<std::string> Names;
    // What speaks for it, the strongest first: no other separator in its headings, no space after its
    // separator, no line wider than the header, then the known columns it names.
    std::array<std::size_t, 4> Weight{};
    bool AllQuoted = false;  // every heading is quoted
};

std::string TwoReadingsText(const HeaderReading& a, const HeaderReading& b) {
    std::vector<std::string> marks;
    for (char separator : {a.Separator, b.Separator})
        if (separator != '\0') marks.emplace_back(Plural(separator));
    return fmt::format(
        "Line 1: the header reads two ways. Read {}, it holds {}; read {}, it holds {}. Save the file again "
        "with every text cell quoted (LibreOffice Calc: \u201CQuote all text cells\u201D), or with no {} in "
        "the column names, and import it again.",
        SplitWords(a.Separator), ListedNames(a.Names), SplitWords(b.Separator), ListedNames(b.Names),
        marks.size() == 2 ? marks[0] + " or " + marks[1] : marks[0]);
}

// The separator of a text. A spreadsheet leaves evidence of the one it saved with: it quotes a cell that
// holds it (so a heading holds no other separator outside quotation marks, but for one the reader knows,
// such as "Last Name, First Name" joining two name headings with a comma and a space), writes no space after
// it and no line wider than the header (a shorter one has empty last cells), and the headings between it are
// ones the reader knows. Of comma, semicolon, tab, colon, space and none (a file of one column), the readings
// of the header (the first record) that name known columns are weighed by that evidence, in that order;
// where the two best weigh the same, the file reads two ways equally and is refused (ReadsTwoWays), and one
// read best at the colon, or at a space where that reads no worse than a list separator, is refused as saved
// with a separator that is not read (SeparatorNotTaken), as is one whose only reading splits at commas that
// all have a space after them. Where no reading names a known column (or the reader knows none), the
// separator giving the most fields, then one under which no line holds more, a comma before a semicolon
// before a tab. A header that none of them splits has none ('\0'): its lines are one value each, as a
// spreadsheet wrote them, whichever list separator it used. A header that then names no column that the
// reader needs, but does split at a colon or a space, is refused as saved so; a file whose cells are quoted
// with apostrophes, before any of that (DelimiterNotTaken).
}  // namespace

char SeparatorOf(std::string_view text, const CsvLayout& layout, std::size_t maxColumns) {
    const SeparatorEvidence e = Sample(text);
    if (const std::size_t most = *std::max_element(e.HeaderCounts.begin(), e.HeaderCounts.begin() + kTaken);
        most >= maxColumns)
        throw FormatError(
            fmt::format("Line 1: the header has {} columns, more than the {} that any list read here has.",
                        most + 1, maxColumns));
    auto mostFields = [&]() -> char {
        if (std::all_of(e.HeaderCounts.begin(), e.HeaderCounts.begin() + kTaken,
                        [](std::size_t n) { return n == 0; }))
            return '\0';
        std::size_t best = 0;
        for (std::size_t k = 1; k < kTaken; ++k)
            if (std::pair(e.HeaderCounts[k], e.Fits[k]) > std::pair(e.HeaderCounts[best], e.Fits[best]))
                best = k;
        return kSeparators[best];
    };
    if (layout.Known.empty()) return mostFields();
    // Cells quoted with apostrophes split wrongly at any separator, so they are looked for first. Spaces in
    // cells widen the lines of any file, so of a space, a cell holding one is no evidence.
    const bool oneColumn = std::all_of(e.HeaderCounts.begin(), e.HeaderCounts.begin() + kSpace,
                                       [](std::size_t n) { return n == 0; });
    const std::string_view sample = text.substr(0, std::min(e.SampleEnd, kApostropheLook));
    for (std::size_t k = 0; k < kSeparators.size(); ++k)
        if (const std::size_t line = ApostropheQuotedLine(sample, e.HeaderEnd, kSeparators[k],
                                                          k != kSpace && !e.Fits[k], oneColumn))
            throw DelimiterNotTaken(line);
    const std::string_view header = text.substr(0, e.HeaderEnd);
    std::vector<HeaderReading> readings;
    for (std::size_t k = 0; k <= kSeparators.size(); ++k) {
        const bool none = k == kSeparators.size();
        if (!none && e.HeaderCounts[k] == 0) continue;  // the same as none
        const char separator = none ? '\0' : kSeparators[k];
        HeaderSplit split = SplitHeader(header, separator, layout);
        const std::size_t known = KnownIn(layout, split.Names);
        if (known == 0) continue;
        // Of a space, a wider line is a line with a cell more, or a space in an unquoted cell: no evidence.
        const bool space = k == kSpace;
        readings.push_back({separator,
                            std::move(split.Names),
                            {split.Clean, none || space || !e.Spaced[k], none || space || e.Fits[k], known},
                            split.AllQuoted});
    }
    std::stable_sort(readings.begin(), readings.end(),
                     [](const HeaderReading& a, const HeaderReading& b) { return a.Weight > b.Weight; });
    // A space also parts the words of a heading ("Last Name"), so a file of one column is split at it only
    // where that reads better; one split at a list separator, where that reads no worse.
    if (const auto space = std::find_if(readings.begin(), readings.end(),
                                        [](const HeaderReading& r) { return r.Separator == ' '; });
        space != readings.end()) {
        const auto other = std::find_if(readings.begin(), readings.end(),
                                        [](const HeaderReading& r) { return r.Separator != ' '; });
        if (other == readings.end() || other->Weight < space->Weight ||
            (other->Weight == space->Weight && other->Separator != '\0'))
            throw SeparatorNotTaken(' ');
        readings.erase(space);
    }
    std::vector<std::string> names;
    char chosen = '\0';
    if (readings.empty()) {
        chosen = mostFields();
        names = SplitHeader(header, chosen, layout).Names;
    } else {
        const bool tie = readings.size() > 1 && readings[0].Weight == readings[1].Weight;
        if (readings[0].Separator == ':' || (tie && readings[1].Separator == ':'))
            throw SeparatorNotTaken(':');
        if (tie) throw FormatError(TwoReadingsText(readings[0], readings[1]), FormatFailure::ReadsTwoWays);
        chosen = readings[0].Separator;
        // Text writes a comma with a space after it ("Kovács, Anna", "Weg 2, Berlin"), so a file whose one
        // reading splits at commas that all have one, between headings that are not all quoted, is split
        // elsewhere; a semicolon or tab with spaces after it throughout is a hand's way of writing a list.
        if (readings.size() == 1 && chosen == ',' && e.Spaced[0] && !e.Unspaced[0] && !readings[0].AllQuoted)
            throw SpacedThroughout();
        names = std::move(readings[0].Names);
    }
    if (!NamesNeeded(layout, names)) {
        // Split at a colon or a space, the header names what the reader needs: the file was saved so. Of a
        // space, a quoted heading (a spreadsheet quotes a cell holding its separator), two known columns or a
        // header that names no known column otherwise tell it, not a heading of two words ("Full Name").
        if (e.HeaderCounts[kColon] > 0 && NamesNeeded(layout, SplitHeader(header, ':', layout).Names))
            throw SeparatorNotTaken(':');
        const HeaderSplit spaced = SplitHeader(header, ' ', layout);
        if (NamesNeeded(layout, spaced.Names) &&
            (spaced.Quoted || KnownIn(layout, spaced.Names) >= 2 || KnownIn(layout, names) == 0))
            throw SeparatorNotTaken(' ');
    }
    return chosen;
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
    if (std::size_t line = csv_text::UnclosedQuoteLine(bytes)) {
        // A cell quoted with apostrophes holds a quotation mark as text, which may be left open.
        for (char separator : {',', ';', '\t', ':'})
            if (const std::size_t at = csv_text::ApostropheQuotedLine(bytes, bytes.find_first_of("\n\r"),
                                                                      separator, true, false))
                throw csv_text::DelimiterNotTaken(at);
        throw FormatError(
            fmt::format("Line {}: a quotation mark opened on this line is never closed.", line));
    }
    return bytes;
}

}  // namespace tavrel::core::interchange
