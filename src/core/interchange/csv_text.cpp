#include "core/interchange/csv_text.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "core/common/errors.h"
#include "core/common/number_text.h"
#include "core/common/utf8_text.h"
#include "core/interchange/csv_forms.h"

namespace tavrel::core::interchange {
namespace csv_text {

using namespace csv_forms;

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
// The bytes of a long heading: a header of the most columns read holds no more than that many of them.
constexpr std::size_t kHeadingBytes = 256;
// The lines after the header that the separator is checked against.
constexpr std::size_t kSampledLines = 20;

bool IsSeparator(char c) { return c == ',' || c == ';' || c == '\t' || c == ':'; }

// The place of a separator in kSeparators; of none ('\0'), their count.
std::size_t PlaceOf(char separator) {
    const auto at = std::find(kSeparators.begin(), kSeparators.end(), separator);
    return static_cast<std::size_t>(at - kSeparators.begin());
}

// What the first lines show of each separator, outside quotation marks as the record grammar reads them
// with that separator; the last place is none (a file of one column).
struct SeparatorEvidence {
    std::array<std::size_t, 5> HeaderCounts{};  // in the header
    // One is followed by a space, which a spreadsheet never writes after the separator it saves with; and one
    // is not, so that a separator with a space after it throughout, as a comma inside names is, shows.
    std::array<bool, 5> Spaced{};
    std::array<bool, 5> Unspaced{};
    // No line holds more than the header (a shorter one is a line whose last cells are empty, and counts
    // against no reading).
    std::array<bool, 5> Fits{true, true, true, true, true};
    // The sampled lines as wide as the header, as a writer writes every line of a table.
    std::array<std::size_t, 5> Matching{};
    // Where the header and the sampled lines end, read with each separator and with none.
    std::array<std::size_t, 6> HeaderEnd{};
    std::array<std::size_t, 6> SampleEnd{};
};

// What the first lines show of one separator ('\0': none), read as the record grammar reads them with it.
struct OneSample {
    std::size_t HeaderCount = 0;
    bool Spaced = false, Unspaced = false, Fits = true;
    std::size_t Matching = 0;
    std::size_t HeaderEnd = 0, SampleEnd = 0;
};

// One separator's look at the first lines as it goes.
struct Sampling {
    explicit Sampling(char separator, std::size_t size) : Separator(separator) { Seen.HeaderEnd = size; }
    void EndRecord(std::size_t at) {
        if (Records == 0) {
            Seen.HeaderCount = Count;
            Seen.HeaderEnd = at;
        } else if (!Blank) {
            Seen.Fits = Seen.Fits && Count <= Seen.HeaderCount;
            if (Count == Seen.HeaderCount) ++Seen.Matching;
        }
        Count = 0;
        Open = false;
        Blank = true;
        Opens = true;
        ++Records;
    }
    void SeparatorAt(std::string_view text, std::size_t i) {
        ++Count;
        const bool spaced = i + 1 < text.size() && text[i + 1] == ' ';
        Seen.Spaced = Seen.Spaced || spaced;
        Seen.Unspaced = Seen.Unspaced || !spaced;
        Opens = true;
    }
    bool Done() const { return Records > kSampledLines; }
    // Reads on from i to the end of the sampled lines.
    void ReadFrom(std::string_view text, std::size_t i) {
        const std::size_t n = text.size();
        while (i < n && !Done()) {
            if (Records == 0 && i > HeaderBytes) {  // refused by its length: no need to read on
                Seen.HeaderCount = Count;
                Seen.HeaderEnd = i;
                break;
            }
            const char c = text[i];
            Open = true;
            if (Quoted) {
                const std::size_t q = text.find('"', i);
                if (q == std::string_view::npos) {
                    i = n;
                } else if (q + 1 < n && text[q + 1] == '"') {
                    i = q + 2;
                } else {
                    Quoted = false;
                    i = q + 1;
                }
                continue;
            }
            if (c == '\n' || c == '\r') {
                EndRecord(i);
                i += c == '\r' && i + 1 < n && text[i + 1] == '\n' ? 2 : 1;
                continue;
            }
            Blank = false;
            if (c == '"' && Opens) {
                Quoted = true;
                Opens = false;
            } else if (c == Separator && Separator != '\0') {
                SeparatorAt(text, i);
            } else if (c != ' ') {
                Opens = false;
            }
            ++i;
        }
        if (Open && !Done()) EndRecord(n);
        Seen.SampleEnd = std::min(i, n);
    }

    char Separator;
    std::size_t HeaderBytes = std::string_view::npos;  // the longest header read
    OneSample Seen;
    std::size_t Count = 0, Records = 0;
    // A quotation mark opens a quoted part only as the first character of a cell, after any spaces.
    bool Quoted = false, Open = false, Blank = true, Opens = true;
};

OneSample SampleOf(std::string_view text, char separator) {
    Sampling s(separator, text.size());
    s.ReadFrom(text, 0);
    return s.Seen;
}

// Up to the first quotation mark, every separator reads the same lines, so they are looked at together; from
// there on, each reads as its grammar does.
SeparatorEvidence Sample(std::string_view text, std::size_t headerBytes) {
    std::vector<Sampling> each;
    for (const char separator : kSeparators) each.emplace_back(separator, text.size());
    each.emplace_back('\0', text.size());
    for (Sampling& s : each) s.HeaderBytes = headerBytes;
    Sampling& none = each.back();
    const std::size_t quote = std::min(text.find('"'), text.size());
    bool open = false, blank = true;
    auto share = [&] {
        for (Sampling& s : each) {
            s.Open = open;
            s.Blank = blank;
        }
    };
    std::size_t i = 0;
    while (i < quote && !none.Done()) {
        const char c = text[i];
        if (c == '\n' || c == '\r') {
            open = true;
            share();
            for (Sampling& s : each) s.EndRecord(i);
            open = false;
            blank = true;
            i += c == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
            continue;
        }
        const std::size_t k = kPlaceOf[static_cast<unsigned char>(c)];
        if (k < kSeparators.size()) each[k].SeparatorAt(text, i);
        open = true;
        blank = false;
        ++i;
    }
    share();
    SeparatorEvidence e;
    for (std::size_t k = 0; k < each.size(); ++k) {
        Sampling& s = each[k];
        if (i == quote && i < text.size()) {
            s.Opens = StartsCell(text, i, s.Separator);
            s.ReadFrom(text, i);
        } else {
            if (s.Open && !s.Done()) s.EndRecord(text.size());
            s.Seen.SampleEnd = i;
        }
        e.HeaderEnd[k] = s.Seen.HeaderEnd;
        e.SampleEnd[k] = s.Seen.SampleEnd;
        if (k == kSeparators.size()) break;
        e.HeaderCounts[k] = s.Seen.HeaderCount;
        e.Spaced[k] = s.Seen.Spaced;
        e.Unspaced[k] = s.Seen.Unspaced;
        e.Fits[k] = s.Seen.Fits;
        e.Matching[k] = s.Seen.Matching;
    }
    return e;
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
    std::vector<std::size_t> quotedSeparators(1);  // per heading: the separators that it quotes
    bool quoted = false;
    bool opens = true;  // a quotation mark here opens a quoted part: the heading so far is spaces
    for (std::size_t i = 0; i < header.size(); ++i) {
        const char c = header[i];
        if (quoted) {
            if (c != '"') {
                split.Names.back() += c;
                if (IsSeparator(c)) ++quotedSeparators.back();
            } else if (i + 1 < header.size() && header[i + 1] == '"') {
                split.Names.back() += '"';
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == '"' && opens) {
            quoted = split.Quoted = true;
            quotedName.back() = true;
            opens = false;
        } else if (c == separator && separator != '\0') {
            opens = true;
            split.Names.emplace_back();
            others.push_back(0);
            spacedComma.push_back(false);
            quotedName.push_back(false);
            quotedSeparators.push_back(0);
        } else {
            if (c != ' ') opens = false;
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
        // ("Name\t First", "\"Last Name, First Name\"\t") is none of it.
        const auto inside = static_cast<std::size_t>(std::count_if(name.begin(), name.end(), IsSeparator));
        if (inside >= others[j] + quotedSeparators[j] && layout.Knows(name) &&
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
// ones the reader knows. Each is looked for as the record grammar reads the text with that separator. A
// header joined by another character that a spreadsheet offers (any printable ASCII mark) into headings that
// it knows is refused as split there (SeparatorNotTaken). Of comma, semicolon, tab, colon, space and none (a
// file of one column), the readings of the header (the first record) that name known columns are weighed by
// that evidence, in that order;
// where the two best weigh the same, the file reads two ways equally and is refused (ReadsTwoWays), and one
// read best at the colon, or at a space where that reads no worse than a list separator, is refused as saved
// with a separator that is not read (SeparatorNotTaken), as is one whose only reading splits at commas that
// all have a space after them. Where no reading names a known column (or the reader knows none), the
// separator giving the most fields, then one under which no line holds more, then one whose headings hold
// no other separator, a comma before a semicolon before a tab (refused as above, under known columns, where
// that is a comma with a space after each). A header that none of them splits has none ('\0'): its lines are
// one value each, as a spreadsheet wrote them, whichever list separator it used. A header that then names no
// column that the reader needs, but does split at a colon or a space, is refused as saved so; a file whose
// cells are quoted with apostrophes in its first lines, before any of that, and on any later line, once the
// separator is known (DelimiterNotTaken).
}  // namespace

char SeparatorOf(std::string_view text, const CsvLayout& layout, std::size_t maxColumns) {
    const std::size_t headerBytes =
        maxColumns == std::string_view::npos ? std::string_view::npos : maxColumns * kHeadingBytes;
    const SeparatorEvidence e = Sample(text, headerBytes);
    if (const std::size_t most = *std::max_element(e.HeaderCounts.begin(), e.HeaderCounts.begin() + kTaken);
        most >= maxColumns)
        throw FormatError(
            fmt::format("Line 1: the header has {} columns, more than the {} that any list read here has.",
                        most + 1, maxColumns));
    // Nor is a header longer than that many headings of a long name, in whatever form it is split.
    if (e.HeaderEnd[kSeparators.size()] > headerBytes)
        throw FormatError(fmt::format(
            "Line 1: the header is more than {} bytes long, more than any list read here has.", headerBytes));
    auto mostFields = [&]() -> char {
        if (std::all_of(e.HeaderCounts.begin(), e.HeaderCounts.begin() + kTaken,
                        [](std::size_t n) { return n == 0; }))
            return '\0';
        // Of two that split the header as often, one under which no heading holds another separator outside
        // quotation marks, as a spreadsheet writes them.
        std::array<std::optional<bool>, kTaken> clean;
        auto cleanAt = [&](std::size_t k) {
            if (!clean[k])
                clean[k] = SplitHeader(text.substr(0, e.HeaderEnd[k]), kSeparators[k], layout).Clean;
            return *clean[k];
        };
        // Before that, one that reads every quotation mark of the sampled lines as a writer puts them (a
        // reading that leaves one open or in mid-cell split a quoted cell), then one under which more of
        // those lines are as wide as the header, then one never followed by a space (as text writes a comma).
        std::size_t best = 0;
        for (std::size_t k = 1; k < kTaken; ++k) {
            const auto weight = [&](std::size_t j) {
                return std::tuple(
                    e.HeaderCounts[j] > 0 && QuotedWhole(text.substr(0, e.SampleEnd[j]), kSeparators[j]),
                    e.HeaderCounts[j] > 0 ? e.Matching[j] : 0, e.HeaderCounts[j] > 0 && !e.Spaced[j],
                    e.HeaderCounts[j], e.Fits[j]);
            };
            if (weight(k) > weight(best) || (weight(k) == weight(best) && cleanAt(k) && !cleanAt(best)))
                best = k;
        }
        return kSeparators[best];
    };
    if (layout.Known.empty()) return mostFields();
    // Cells quoted with apostrophes split wrongly at any separator, so they are looked for first, under each
    // separator that splits the header (or every one, for a header of one column).
    const bool oneColumn = std::all_of(e.HeaderCounts.begin(), e.HeaderCounts.begin() + kSpace,
                                       [](std::size_t n) { return n == 0; });
    auto apostropheLook = [&](char separator, std::string_view look) {
        if (const std::size_t line = ApostropheFormLine(look, separator)) throw DelimiterNotTaken(line);
    };
    for (std::size_t k = 0; k < kSeparators.size(); ++k)
        if (e.HeaderCounts[k] > 0 || oneColumn)
            apostropheLook(kSeparators[k], text.substr(0, std::min(e.SampleEnd[k], kApostropheLook)));
    auto headerOf = [&](std::size_t k) { return text.substr(0, e.HeaderEnd[k]); };
    // A heading line joined by another character into headings that are each one the reader knows, or that
    // hold no list separator and name what it needs, is a file split at it, whatever commas its cells hold.
    const std::string_view firstLine = text.substr(0, text.find_first_of("\n\r"));
    std::array<std::size_t, 128> inFirstLine{};
    for (const char c : firstLine)
        if (IsOtherSeparator(c)) ++inFirstLine[static_cast<unsigned char>(c)];
    for (char other = '!'; other < 0x7F; ++other) {
        // One that splits the header into more columns than are read is no reading of it.
        const std::size_t count = inFirstLine[static_cast<unsigned char>(other)];
        if (count == 0 || count >= maxColumns) continue;
        const OneSample sampled = SampleOf(text, other);
        if (other != '\'')
            apostropheLook(other, text.substr(0, std::min(sampled.SampleEnd, kApostropheLook)));
        const HeaderSplit split = SplitHeader(text.substr(0, sampled.HeaderEnd), other, layout);
        const auto headings = std::count_if(split.Names.begin(), split.Names.end(),
                                            [](const std::string& name) { return !name.empty(); });
        const bool allKnown =
            std::all_of(split.Names.begin(), split.Names.end(),
                        [&](const std::string& name) { return name.empty() || layout.Knows(name); });
        // A heading of words beside a name ("Name(Rufname)") holds such a mark too: with a heading the
        // reader does not know, the lines after the header must be split at it as well.
        const bool splitsLines =
            text.substr(sampled.HeaderEnd, sampled.SampleEnd - std::min(sampled.SampleEnd, sampled.HeaderEnd))
                .find(other) != std::string_view::npos;
        if (headings >= 2 && split.Clean && (allKnown || (splitsLines && NamesNeeded(layout, split.Names))))
            throw SeparatorNotTaken(other);
    }
    std::vector<HeaderReading> readings;
    for (std::size_t k = 0; k <= kSeparators.size(); ++k) {
        const bool none = k == kSeparators.size();
        if (!none && e.HeaderCounts[k] == 0) continue;  // the same as none
        // Split into more columns than are read, the header is no reading, and is not split to see.
        if (!none && e.HeaderCounts[k] >= maxColumns) continue;
        const char separator = none ? '\0' : kSeparators[k];
        HeaderSplit split = SplitHeader(headerOf(k), separator, layout);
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
    bool allQuoted = false;
    if (readings.empty()) {
        chosen = mostFields();
        HeaderSplit split = SplitHeader(headerOf(PlaceOf(chosen)), chosen, layout);
        names = std::move(split.Names);
        allQuoted = split.AllQuoted;
    } else {
        const bool tie = readings.size() > 1 && readings[0].Weight == readings[1].Weight;
        if (readings[0].Separator == ':' || (tie && readings[1].Separator == ':'))
            throw SeparatorNotTaken(':');
        if (tie) throw FormatError(TwoReadingsText(readings[0], readings[1]), FormatFailure::ReadsTwoWays);
        chosen = readings[0].Separator;
        allQuoted = readings[0].AllQuoted;
        names = std::move(readings[0].Names);
    }
    // The first lines showed no cell quoted with apostrophes: nor may any later line.
    apostropheLook(chosen, text);
    // Text writes a comma with a space after it ("Kovács, Anna", "Weg 2, Berlin"), so a file whose one
    // reading (or, naming no known column, whose most fields) splits at commas that all have one, between
    // headings that are not all quoted, is split elsewhere; a semicolon or tab with spaces after it
    // throughout is a hand's way of writing a list.
    if (readings.size() <= 1 && chosen == ',' && e.Spaced[0] && !e.Unspaced[0] && !allQuoted)
        throw SpacedThroughout();
    if (!NamesNeeded(layout, names)) {
        // Split at a colon or a space, the header names what the reader needs: the file was saved so. Of a
        // space, a quoted heading (a spreadsheet quotes a cell holding its separator), two known columns or a
        // header that names no known column otherwise tell it, not a heading of two words ("Full Name").
        if (e.HeaderCounts[kColon] > 0 && e.HeaderCounts[kColon] < maxColumns &&
            NamesNeeded(layout, SplitHeader(headerOf(kColon), ':', layout).Names))
            throw SeparatorNotTaken(':');
        if (e.HeaderCounts[kSpace] >= maxColumns) return chosen;
        const HeaderSplit spaced = SplitHeader(headerOf(kSpace), ' ', layout);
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
    return CheckEncoding(bytes);
}

}  // namespace tavrel::core::interchange
