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
#include "core/interchange/csv_evidence.h"
#include "core/interchange/csv_forms.h"

namespace tavrel::core::interchange {
namespace csv_text {

using namespace csv_evidence;
using namespace csv_forms;

std::string_view WithoutByteOrderMark(std::string_view text) {
    // Several marks at the start (a file saved again by a program that adds its own) are one start.
    while (text.starts_with(kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());
    return text;
}

std::size_t LineEndsIn(std::string_view s, std::size_t from, std::size_t to) {
    std::size_t ends = 0;
    for (std::size_t i = from; i < to; ++i)
        if (s[i] == '\n' || (s[i] == '\r' && (i + 1 >= s.size() || s[i + 1] != '\n'))) ++ends;
    return ends;
}

std::size_t SeparatorLine(std::string_view text, char& separator) {
    constexpr std::string_view kSep = "sep=";
    if (text.size() < kSep.size() + 1) return 0;
    for (std::size_t i = 0; i < kSep.size(); ++i)
        if ((text[i] | 0x20) != kSep[i] && text[i] != kSep[i]) return 0;
    const char named = text[kSep.size()];
    std::size_t end = kSep.size() + 1;
    if (end < text.size() && text[end] != '\n' && text[end] != '\r') return 0;
    if (end < text.size()) end += text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1;
    if (named != ',' && named != ';' && named != '\t') {
        if (static_cast<unsigned char>(named) < ' ' || static_cast<unsigned char>(named) >= 0x7F) return 0;
        throw csv_forms::SeparatorNotTaken(named);
    }
    separator = named;
    return end;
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

// The bytes of the sampled lines that cells quoted with apostrophes are looked for in: their first lines
// show them, and a line of a whole file is not looked through once for each separator.
constexpr std::size_t kApostropheLook = 64 * 1024;
// The bytes of a long heading: a header of the most columns read holds no more than that many of them.
constexpr std::size_t kHeadingBytes = 256;

bool IsSeparator(char c) { return c == ',' || c == ';' || c == '\t' || c == ':'; }

// Whether a heading split at the separator ends at s[i], after any spaces: a colon there ends a heading
// ("Name:", as a form's label), and splits nothing.
bool EndsHeading(std::string_view s, std::size_t i, char separator) {
    while (i < s.size() && s[i] == ' ') ++i;
    return i >= s.size() || s[i] == '\n' || s[i] == '\r' || (separator != '\0' && s[i] == separator);
}

// Whether the colon at s[i], after the heading so far, is its one colon, and the parts around it are not
// both headings the layout knows.
bool LabelColon(std::string_view before, std::string_view s, std::size_t i, char separator,
                const CsvLayout& layout) {
    if (before.find(':') != std::string_view::npos) return false;
    std::size_t end = i + 1;
    while (end < s.size() && s[end] != '\n' && s[end] != '\r' && (separator == '\0' || s[end] != separator)) {
        if (s[end] == ':') return false;
        ++end;
    }
    return !(layout.Knows(TrimmedView(before)) && layout.Knows(TrimmedView(s.substr(i + 1, end - i - 1))));
}

// Whether every colon of the header ends a heading split at a list separator or none ("Name:,Telefon:"):
// the header is then no header split at colons.
bool ColonsOnlyEndHeadings(std::string_view header) {
    for (std::size_t i = header.find(':'); i != std::string_view::npos; i = header.find(':', i + 1)) {
        std::size_t next = i + 1;
        while (next < header.size() && header[next] == ' ') ++next;
        if (next < header.size() && header[next] != ',' && header[next] != ';' && header[next] != '\t')
            return false;
    }
    return true;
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
            // A colon that ends a heading ("Name:") is text, and so is a heading's one colon with a space
            // after it that does not stand between two headings the reader knows ("Telefon: privat", not
            // "Name: Telefon").
            const bool textColon =
                c == ':' && (EndsHeading(header, i + 1, separator) ||
                             (i + 1 < header.size() && header[i + 1] == ' ' &&
                              LabelColon(split.Names.back(), header, i, separator, layout)));
            if (IsSeparator(c) && !textColon) {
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
        // The colon that ends a heading was not counted: nor is it here.
        const std::string_view counted =
            name.ends_with(':') ? std::string_view(name).substr(0, name.size() - 1) : std::string_view(name);
        const auto inside =
            static_cast<std::size_t>(std::count_if(counted.begin(), counted.end(), IsSeparator));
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

// A text whose separator is judged: its evidence, and what is worked out of it as the forms ask for it.
struct Judging {
    Judging(std::string_view text, const CsvLayout& layout, std::size_t maxColumns)
        : Text(text),
          Layout(layout),
          MaxColumns(maxColumns),
          HeaderBytes(maxColumns == std::string_view::npos ? std::string_view::npos
                                                           : maxColumns * kHeadingBytes),
          E(Sample(text, HeaderBytes)) {}

    std::string_view HeaderOf(std::size_t k) const { return Text.substr(0, E.HeaderEnd[k]); }
    std::size_t MostTaken() const {
        return *std::max_element(E.HeaderCounts.begin(), E.HeaderCounts.begin() + kTaken);
    }
    char MostFields() const;
    // The readings of the header that name known columns, best first, but for the one at a space beside them.
    const std::vector<HeaderReading>& Readings() const {
        if (!readings_) Weigh();
        return *readings_;
    }
    const std::optional<HeaderReading>& SpaceReading() const {
        if (!readings_) Weigh();
        return space_;
    }
    bool Tie() const { return Readings().size() > 1 && Readings()[0].Weight == Readings()[1].Weight; }
    // The reading taken: the best, or where none names a known column, the most fields.
    const HeaderReading& Chosen() const;

    std::string_view Text;
    const CsvLayout& Layout;
    std::size_t MaxColumns, HeaderBytes;
    SeparatorEvidence E;
    // What a form found names in its refusal.
    std::size_t Line = 0;
    char Mark = '\0';

private:
    void Weigh() const;
    mutable std::optional<std::vector<HeaderReading>> readings_;
    mutable std::optional<HeaderReading> space_, chosen_;
};

char Judging::MostFields() const {
    if (std::all_of(E.HeaderCounts.begin(), E.HeaderCounts.begin() + kTaken,
                    [](std::size_t n) { return n == 0; }))
        return '\0';
    // Of two that split the header as often, one under which no heading holds another separator outside
    // quotation marks, as a spreadsheet writes them.
    std::array<std::optional<bool>, kTaken> clean;
    auto cleanAt = [&](std::size_t k) {
        if (!clean[k]) clean[k] = SplitHeader(HeaderOf(k), kSeparators[k], Layout).Clean;
        return *clean[k];
    };
    // Before that, one that reads every quotation mark of the sampled lines as a writer puts them (a reading
    // that leaves one open or in mid-cell split a quoted cell), then one under which more of those lines are
    // as wide as the header, then one never followed by a space (as text writes a comma).
    std::size_t best = 0;
    for (std::size_t k = 1; k < kTaken; ++k) {
        const auto weight = [&](std::size_t j) {
            return std::tuple(
                E.HeaderCounts[j] > 0 && QuotedWhole(Text.substr(0, E.SampleEnd[j]), kSeparators[j]),
                E.HeaderCounts[j] > 0 ? E.Matching[j] : 0, E.HeaderCounts[j] > 0 && !E.Spaced[j],
                E.HeaderCounts[j], E.Fits[j]);
        };
        if (weight(k) > weight(best) || (weight(k) == weight(best) && cleanAt(k) && !cleanAt(best))) best = k;
    }
    return kSeparators[best];
}

void Judging::Weigh() const {
    std::vector<HeaderReading> readings;
    for (std::size_t k = 0; k <= kSeparators.size(); ++k) {
        const bool none = k == kSeparators.size();
        if (!none && E.HeaderCounts[k] == 0) continue;  // the same as none
        // Split into more columns than are read, the header is no reading, and is not split to see.
        if (!none && E.HeaderCounts[k] >= MaxColumns) continue;
        if (k == kColon && ColonsOnlyEndHeadings(HeaderOf(k))) continue;
        const char separator = none ? '\0' : kSeparators[k];
        HeaderSplit split = SplitHeader(HeaderOf(k), separator, Layout);
        const std::size_t known = KnownIn(Layout, split.Names);
        if (known == 0) continue;
        // Of a space, a wider line is a line with a cell more, or a space in an unquoted cell: no evidence.
        const bool space = k == kSpace;
        readings.push_back({separator,
                            std::move(split.Names),
                            {split.Clean, none || space || !E.Spaced[k], none || space || E.Fits[k], known},
                            split.AllQuoted});
    }
    std::stable_sort(readings.begin(), readings.end(),
                     [](const HeaderReading& a, const HeaderReading& b) { return a.Weight > b.Weight; });
    if (const auto space = std::find_if(readings.begin(), readings.end(),
                                        [](const HeaderReading& r) { return r.Separator == ' '; });
        space != readings.end()) {
        space_ = std::move(*space);
        readings.erase(space);
    }
    readings_ = std::move(readings);
}

const HeaderReading& Judging::Chosen() const {
    if (chosen_) return *chosen_;
    if (Layout.Known.empty()) {
        chosen_ = HeaderReading{MostFields(), {}, {}, false};
    } else if (Readings().empty()) {
        const char most = MostFields();
        HeaderSplit split = SplitHeader(HeaderOf(PlaceOf(most)), most, Layout);
        chosen_ = HeaderReading{most, std::move(split.Names), {}, split.AllQuoted};
    } else {
        chosen_ = Readings()[0];
    }
    return *chosen_;
}

// Each separator's reading of the header splits it into no more columns than are read, and the header is no
// longer than that many headings of a long name, in whatever form it is split.
bool WiderThanAnyList(Judging& j) { return j.MostTaken() >= j.MaxColumns; }
bool LongerThanAnyList(Judging& j) { return j.E.HeaderEnd[kSeparators.size()] > j.HeaderBytes; }

// Cells quoted with apostrophes split wrongly at any separator, so they are looked for first, under each
// separator that splits the header (or every one, for a header of one column).
bool ApostrophesInFirstLines(Judging& j) {
    const bool oneColumn = std::all_of(j.E.HeaderCounts.begin(), j.E.HeaderCounts.begin() + kSpace,
                                       [](std::size_t n) { return n == 0; });
    for (std::size_t k = 0; k < kSeparators.size(); ++k)
        if (j.E.HeaderCounts[k] > 0 || oneColumn) {
            j.Line = ApostropheFormLine(j.Text.substr(0, std::min(j.E.SampleEnd[k], kApostropheLook)),
                                        kSeparators[k]);
            if (j.Line != 0) return true;
        }
    return false;
}

// A first line that names no column above a line that is a header split at a list separator: a title
// (an export's name, a comment), which would be read as the header.
bool TitleAboveHeader(Judging& j) {
    if (j.MostTaken() > 0) return false;
    const std::size_t end = j.Text.find_first_of("\n\r");
    if (end == std::string_view::npos) return false;
    const std::string first(TrimmedView(j.Text.substr(0, end)));
    if (first.empty() || j.Layout.Knows(first)) return false;
    std::size_t at = end, line = 1;
    while (at < j.Text.size() && (j.Text[at] == '\n' || j.Text[at] == '\r')) {
        line += LineEndsIn(j.Text, at, at + 1);
        ++at;
    }
    const std::string_view second = j.Text.substr(at, j.Text.find_first_of("\n\r", at) - at);
    for (std::size_t k = 0; k < kTaken; ++k) {
        if (second.find(kSeparators[k]) == std::string_view::npos) continue;
        const HeaderSplit split = SplitHeader(second, kSeparators[k], j.Layout);
        if (split.Clean && KnownIn(j.Layout, split.Names) > 0 && NamesNeeded(j.Layout, split.Names)) {
            j.Line = line;
            return true;
        }
    }
    return false;
}

// A heading line joined by another character that a spreadsheet offers (any printable ASCII mark) into
// headings that are each one the reader knows, or that hold no list separator and name what it needs, is a
// file split at it, whatever commas its cells hold; split at it, cells quoted with apostrophes show before
// that, under any of those marks (an apostrophe that quotes cells is no separator).
bool SplitAtAnotherMark(Judging& j) {
    const std::string_view firstLine = j.Text.substr(0, j.Text.find_first_of("\n\r"));
    std::array<std::size_t, 128> inFirstLine{};
    for (const char c : firstLine)
        if (IsOtherSeparator(c)) ++inFirstLine[static_cast<unsigned char>(c)];
    std::array<std::optional<OneSample>, 128> samples;
    // One that splits the header into more columns than are read is no reading of it.
    const auto candidate = [&](char other) {
        const std::size_t count = inFirstLine[static_cast<unsigned char>(other)];
        return count > 0 && count < j.MaxColumns;
    };
    const auto sampleOf = [&](char other) -> const OneSample& {
        auto& sample = samples[static_cast<unsigned char>(other)];
        if (!sample) sample = SampleOf(j.Text, other);
        return *sample;
    };
    for (char other = '!'; other < 0x7F; ++other) {
        if (other == '\'' || !candidate(other)) continue;
        const OneSample& sampled = sampleOf(other);
        j.Line = ApostropheFormLine(j.Text.substr(0, std::min(sampled.SampleEnd, kApostropheLook)), other);
        if (j.Line != 0) return true;
    }
    for (char other = '!'; other < 0x7F; ++other) {
        if (!candidate(other)) continue;
        const OneSample& sampled = sampleOf(other);
        // A mark that splits fewer lines into the header's width than the space or the colon does is not
        // what the file is split at ("Tel.Nr." in a file split at spaces).
        const auto splitsMore = [&](std::size_t k) {
            return j.E.HeaderCounts[k] > 0 && j.E.Matching[k] > sampled.Matching;
        };
        if (splitsMore(kSpace) || splitsMore(kColon)) continue;
        j.Mark = other;
        const HeaderSplit split = SplitHeader(j.Text.substr(0, sampled.HeaderEnd), other, j.Layout);
        const auto headings = std::count_if(split.Names.begin(), split.Names.end(),
                                            [](const std::string& name) { return !name.empty(); });
        const bool allKnown =
            std::all_of(split.Names.begin(), split.Names.end(),
                        [&](const std::string& name) { return name.empty() || j.Layout.Knows(name); });
        // A heading of words beside a name ("Name(Rufname)") holds such a mark too: with a heading the reader
        // does not know, the lines after the header must be split at it as well.
        const bool splitsLines =
            j.Text
                .substr(sampled.HeaderEnd, sampled.SampleEnd - std::min(sampled.SampleEnd, sampled.HeaderEnd))
                .find(other) != std::string_view::npos;
        if (headings >= 2 && split.Clean && (allKnown || (splitsLines && NamesNeeded(j.Layout, split.Names))))
            return true;
    }
    return false;
}

// A space also parts the words of a heading ("Last Name"), so a file of one column is split at it only where
// that reads better; one split at a list separator, where that reads no worse.
bool SpaceReadsBest(Judging& j) {
    if (!j.SpaceReading()) return false;
    const std::vector<HeaderReading>& others = j.Readings();
    return others.empty() || others[0].Weight < j.SpaceReading()->Weight ||
           (others[0].Weight == j.SpaceReading()->Weight && others[0].Separator != '\0');
}

// Where the two best readings weigh the same, the file reads two ways equally; one read best at the colon, or
// as well at it as at the best, is saved with a separator that is not read.
bool ColonReadsBest(Judging& j) {
    return !j.Readings().empty() &&
           (j.Readings()[0].Separator == ':' || (j.Tie() && j.Readings()[1].Separator == ':'));
}

bool ReadsTwoWaysEqually(Judging& j) { return j.Tie(); }

// The first lines showed no cell quoted with apostrophes: nor may any later line.
bool ApostrophesOnAnyLine(Judging& j) {
    j.Line = ApostropheFormLine(j.Text, j.Chosen().Separator);
    return j.Line != 0;
}

// Text writes a comma with a space after it ("Kovács, Anna", "Weg 2, Berlin"), so a file whose one reading
// (or, naming no known column, whose most fields) splits at commas that all have one, between headings that
// are not all quoted, is split elsewhere; a semicolon or tab with spaces after it throughout is a hand's way
// of writing a list.
bool CommasSpacedThroughout(Judging& j) {
    return j.Readings().size() <= 1 && j.Chosen().Separator == ',' && j.E.Spaced[0] && !j.E.Unspaced[0] &&
           !j.Chosen().AllQuoted;
}

// Split at a colon or a space, a header whose reading names not what the reader needs names it: the file was
// saved so. Of a space, a quoted heading (a spreadsheet quotes a cell holding its separator), two known
// columns or a header that names no known column otherwise tell it, not a heading of two words ("Full Name").
bool ColonNamesNeeded(Judging& j) {
    return !NamesNeeded(j.Layout, j.Chosen().Names) && j.E.HeaderCounts[kColon] > 0 &&
           j.E.HeaderCounts[kColon] < j.MaxColumns && !ColonsOnlyEndHeadings(j.HeaderOf(kColon)) &&
           NamesNeeded(j.Layout, SplitHeader(j.HeaderOf(kColon), ':', j.Layout).Names);
}

bool SpaceNamesNeeded(Judging& j) {
    if (NamesNeeded(j.Layout, j.Chosen().Names) || j.E.HeaderCounts[kSpace] >= j.MaxColumns) return false;
    const HeaderSplit spaced = SplitHeader(j.HeaderOf(kSpace), ' ', j.Layout);
    return NamesNeeded(j.Layout, spaced.Names) && (spaced.Quoted || KnownIn(j.Layout, spaced.Names) >= 2 ||
                                                   KnownIn(j.Layout, j.Chosen().Names) == 0);
}

FormatError TooWide(const Judging& j) {
    // The sample stops at the longest header read: the header is counted whole, at the separator that
    // splits it most.
    std::size_t most = 0;
    for (std::size_t k = 0; k < kTaken; ++k)
        if (j.E.HeaderCounts[k] == j.MostTaken()) {
            most = std::max(most, SampleOf(j.Text, kSeparators[k]).HeaderCount);
            break;
        }
    return FormatError(
        fmt::format("Line 1: the header has {} columns, more than the {} that any list read here has.",
                    most + 1, j.MaxColumns));
}
FormatError TooLong(const Judging& j) {
    return FormatError(fmt::format(
        "Line 1: the header is more than {} bytes long, more than any list read here has.", j.HeaderBytes));
}
FormatError Apostrophes(const Judging& j) { return DelimiterNotTaken(j.Line); }
FormatError Title(const Judging& j) {
    return FormatError(fmt::format(
        "Line 1: the first line holds {}, which names no column, and line {} below it holds the column "
        "names: is line 1 a title? Delete the lines above the column names, so that they come first, and "
        "import the file again.",
        CsvUtil::QuotedColumn(TrimmedView(j.Text.substr(0, j.Text.find_first_of("\n\r")))), j.Line));
}
FormatError ApostrophesOrSplitThere(const Judging& j) {
    return j.Line != 0 ? DelimiterNotTaken(j.Line) : SeparatorNotTaken(j.Mark);
}
template <char Separator>
FormatError NotTaken(const Judging&) {
    return SeparatorNotTaken(Separator);
}
FormatError TwoWays(const Judging& j) {
    return FormatError(TwoReadingsText(j.Readings()[0], j.Readings()[1]), FormatFailure::ReadsTwoWays);
}
FormatError CommasSpaced(const Judging&) { return SpacedThroughout(); }

enum class Looked { Always, UnderKnownColumns };

// A form a text may be in and is refused in: when it is looked for, what shows it, and the refusal.
struct Form {
    Looked When;
    bool (*Shows)(Judging&);
    FormatError (*Refusal)(const Judging&);
};

// The forms in the order the evidence is weighed. A spreadsheet leaves evidence of the separator it saved
// with: it quotes a cell that holds it (so a heading holds no other separator outside quotation marks, but
// for one the reader knows, such as "Last Name, First Name" joining two name headings with a comma and a
// space), writes no space after it and no line wider than the header (a shorter one has empty last cells),
// and the headings between it are ones the reader knows. Each is looked for as the record grammar reads the
// text with that separator. Of comma, semicolon, tab, colon, space and none (a file of one column), the
// readings of the header (the first record) that name known columns are weighed by that evidence, in that
// order. Where no reading names a known column (or the reader knows none), the separator giving the most
// fields, then one under which no line holds more, then one whose headings hold no other separator, a comma
// before a semicolon before a tab. A header that none of them splits has none ('\0'): its lines are one value
// each, as a spreadsheet wrote them, whichever list separator it used.
constexpr std::array<Form, 12> kForms = {{
    {Looked::Always, WiderThanAnyList, TooWide},
    {Looked::Always, LongerThanAnyList, TooLong},
    {Looked::UnderKnownColumns, ApostrophesInFirstLines, Apostrophes},
    {Looked::UnderKnownColumns, TitleAboveHeader, Title},
    {Looked::UnderKnownColumns, SplitAtAnotherMark, ApostrophesOrSplitThere},
    {Looked::UnderKnownColumns, SpaceReadsBest, NotTaken<' '>},
    {Looked::UnderKnownColumns, ColonReadsBest, NotTaken<':'>},
    {Looked::UnderKnownColumns, ReadsTwoWaysEqually, TwoWays},
    {Looked::UnderKnownColumns, ApostrophesOnAnyLine, Apostrophes},
    {Looked::UnderKnownColumns, CommasSpacedThroughout, CommasSpaced},
    {Looked::UnderKnownColumns, ColonNamesNeeded, NotTaken<':'>},
    {Looked::UnderKnownColumns, SpaceNamesNeeded, NotTaken<' '>},
}};

}  // namespace

char SeparatorOf(std::string_view text, const CsvLayout& layout, std::size_t maxColumns) {
    Judging judging(text, layout, maxColumns);
    for (const Form& form : kForms)
        if ((form.When == Looked::Always || !layout.Known.empty()) && form.Shows(judging))
            throw form.Refusal(judging);
    return judging.Chosen().Separator;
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
    // A mark after the start is an invisible character in a cell (a name that then matches no one, or a
    // heading that names no column): two files joined end to end, or one pasted from another program.
    if (const std::size_t at = bytes.find(csv_text::kUtf8Bom); at != std::string_view::npos)
        throw FormatError(fmt::format(
            "Line {}: the file holds a byte-order mark (U+FEFF, an invisible character) inside its text, as "
            "where two files are joined into one. Remove it, or save the file again as CSV in UTF-8, and "
            "import it again.",
            csv_text::LineAt(bytes, at)));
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
