#include "core/interchange/csv_util.h"

#include <fmt/format.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

#include "core/common/errors.h"
#include "core/common/number_text.h"

namespace tavrel::core::interchange {
namespace {

// What a written value is quoted for: the writers separate with commas, but a spreadsheet in a
// decimal-comma locale splits at semicolons and one opening a text file at tabs.
constexpr std::string_view kSpecial = ",;\t\"\n\r";
// The place at or after i of the first character after which a spreadsheet may start a cell inside a
// written value, or npos: a list separator that it may split at although the writers do not (a comma in a
// value is always quoted at a cell's start) and a line end.
std::size_t FindCellEnd(std::string_view v, std::size_t i) {
    for (; i < v.size(); ++i)
        if (v[i] == ';' || v[i] == '\t' || v[i] == '\r' || v[i] == '\n') return i;
    return std::string_view::npos;
}

// The characters that end a stretch of plain field text for a separator (none: '\0').
using SpecialTable = std::array<bool, 256>;
constexpr SpecialTable SpecialsFor(char separator) {
    SpecialTable table{};
    for (char c : {'"', '\n', '\r'}) table[static_cast<unsigned char>(c)] = true;
    if (separator != '\0') table[static_cast<unsigned char>(separator)] = true;
    return table;
}

// The place of the first special character at or after i, or the text's size.
std::size_t NextSpecial(const SpecialTable& specials, std::string_view text, std::size_t i) {
    while (i < text.size() && !specials[static_cast<unsigned char>(text[i])]) ++i;
    return i;
}

// The line ends in [from, to): LF, CR LF (one) and a CR alone.
std::size_t LineEndsIn(std::string_view s, std::size_t from, std::size_t to) {
    std::size_t ends = 0;
    for (std::size_t i = from; i < to; ++i)
        if (s[i] == '\n' || (s[i] == '\r' && (i + 1 >= s.size() || s[i + 1] != '\n'))) ++ends;
    return ends;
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

// How a message says that a header was split.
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

// The header's names that are not blank as a message lists them, the first six and how many more; empty
// when all are blank.
std::string ListedNames(std::span<const std::string> header) {
    std::vector<std::string> names;
    for (const std::string& name : header)
        if (!name.empty()) names.push_back(CsvUtil::QuotedColumn(name));
    constexpr std::size_t kListed = 6;
    if (names.size() > kListed + 1) {
        const std::size_t more = names.size() - kListed;
        names.resize(kListed);
        names.push_back(fmt::format("{} more", more));
    }
    return AndList(names);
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
char SeparatorOf(std::string_view text, const CsvLayout& layout,
                 std::size_t maxColumns = std::string_view::npos) {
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

// Whether the name is the joined heading: two parts around its one comma, each naming its list.
bool IsJoined(const CsvJoinedHeading& joined, std::string_view name) {
    const std::size_t comma = name.find(',');
    if (comma == std::string_view::npos || name.find(',', comma + 1) != std::string_view::npos) return false;
    return CsvUtil::Names(TrimmedView(name.substr(0, comma)), joined.First) &&
           CsvUtil::Names(TrimmedView(name.substr(comma + 1)), joined.Second);
}

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The next code point of s at i, simply case-folded; an invalid byte gets a value of its own above Unicode.
UChar32 NextFolded(std::string_view s, std::size_t& i) {
    auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
        ++i;
        return (b >= 'A' && b <= 'Z') ? b + ('a' - 'A') : b;
    }
    UChar32 c;
    auto next = static_cast<std::int32_t>(i);
    U8_NEXT(s.data(), next, static_cast<std::int32_t>(s.size()), c);
    i = static_cast<std::size_t>(next);
    return c < 0 ? 0x110000 + b : u_foldCase(c, U_FOLD_CASE_DEFAULT);
}

// One pass of the record grammar over a text without its byte-order mark, with the given separator; calls
// onRecord(line, record) for every finished record. A record that the callback leaves in place lends its
// strings to the next one, so a reader that does not keep records allocates nothing per record once the
// widths are known.
template <class OnRecord>
void Scan(std::string_view text, char separator, OnRecord&& onRecord) {
    static constexpr SpecialTable kComma = SpecialsFor(','), kSemicolon = SpecialsFor(';'),
                                  kTab = SpecialsFor('\t'), kNone = SpecialsFor('\0');
    const SpecialTable& specials = separator == ','    ? kComma
                                   : separator == ';'  ? kSemicolon
                                   : separator == '\t' ? kTab
                                                       : kNone;
    CsvRecord record;
    std::size_t used = 0;  // fields of the current record
    auto next = [&]() -> std::string& {
        if (used == record.size()) record.emplace_back();
        std::string& f = record[used++];
        f.clear();
        return f;
    };
    auto finish = [&](std::size_t line) {
        const std::size_t width = used;
        record.resize(width);
        onRecord(line, record);
        used = 0;
        record.reserve(width);  // a record moved away leaves none
    };
    std::string* field = &next();
    bool quoted = false;
    bool recordHasQuote = false;  // tells a last record of one quoted empty field from nothing at all
    std::size_t line = 1, recordLine = 1;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        if (quoted) {
            std::size_t q = text.find('"', i);
            std::size_t stop = q == std::string_view::npos ? n : q;
            line += LineEndsIn(text, i, stop);
            field->append(text, i, stop - i);
            i = stop;
            if (i == n) break;
            if (i + 1 < n && text[i + 1] == '"') {
                *field += '"';
                i += 2;
            } else {
                quoted = false;
                ++i;
            }
            continue;
        }
        std::size_t stop = NextSpecial(specials, text, i);
        field->append(text, i, stop - i);
        i = stop;
        if (i == n) break;
        switch (text[i]) {
            case '\r':  // a line end of its own, or the first half of CR LF
                if (i + 1 < n && text[i + 1] == '\n') ++i;
                [[fallthrough]];
            case '\n':
                finish(recordLine);
                field = &next();
                recordHasQuote = false;
                recordLine = ++line;
                break;
            case '"':
                quoted = true;
                recordHasQuote = true;
                break;
            default:  // the separator (never a '\0', which is no special)
                field = &next();
                break;
        }
        ++i;
    }
    if (recordHasQuote || !(used == 1 && field->empty())) finish(recordLine);
}

std::string_view WithoutByteOrderMark(std::string_view text) {
    if (text.starts_with(kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());
    return text;
}

// The line on which the byte at `at` stands.
std::size_t LineAt(std::string_view s, std::size_t at) { return 1 + LineEndsIn(s, 0, at); }

// The line of the first byte that is a NUL or not part of a well-formed UTF-8 sequence, or 0 when none is.
std::size_t FirstInvalidUtf8Line(std::string_view s) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
    std::size_t i = 0;
    while (i < s.size()) {
        std::uint64_t eight;
        if (i + sizeof eight <= s.size()) {
            std::memcpy(&eight, s.data() + i, sizeof eight);
            // Eight ASCII bytes, none of them a NUL.
            if ((eight & kHighs) == 0 && ((eight - kOnes) & ~eight & kHighs) == 0) {
                i += sizeof eight;
                continue;
            }
        }
        auto b = static_cast<unsigned char>(s[i]);
        if (b == 0) return LineAt(s, i);
        if (b < 0x80) {
            ++i;
            continue;
        }
        std::size_t length;
        std::uint32_t cp, min;
        if ((b & 0xE0) == 0xC0) {
            length = 2, cp = b & 0x1Fu, min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            length = 3, cp = b & 0x0Fu, min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            length = 4, cp = b & 0x07u, min = 0x10000;
        } else {
            return LineAt(s, i);
        }
        if (i + length > s.size()) return LineAt(s, i);
        for (std::size_t k = 1; k < length; ++k) {
            auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) return LineAt(s, i);
            cp = (cp << 6) | (c & 0x3Fu);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return LineAt(s, i);
        i += length;
    }
    return 0;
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

// "a", "a or b", "a, b or c".
std::string OrList(const std::vector<std::string>& items) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) text += i + 1 == items.size() ? " or " : ", ";
        text += items[i];
    }
    return text;
}

// The refusal of a header that names no column of a needed value: what it looks for, how the header was
// split and the columns it holds, so that a user sees whether the file was split at the wrong character.
std::string MissingColumnText(const CsvNeededColumn& needed, char separator,
                              std::span<const std::string> header) {
    std::vector<std::string> examples;
    for (CsvAliases aliases : needed.Lists) {
        if (aliases.empty()) continue;
        examples.emplace_back(aliases[0]);
        if (needed.Lists.size() == 1 && aliases.size() > 1) examples.emplace_back(aliases[1]);
    }
    std::string text =
        fmt::format("Line 1: the header has no {} column (such as {}).", needed.What, OrList(examples));
    const std::string names = ListedNames(header);
    if (names.empty()) return text + " The first line holds no column names.";
    return text + fmt::format(" Read {}, it holds {}.", SplitWords(separator), names);
}

// Refuses a header that lacks a column the layout needs.
void CheckHeader(const CsvLayout& layout, char separator, std::span<const std::string> header) {
    for (const CsvNeededColumn& needed : layout.Needed) {
        const bool found = std::any_of(needed.Lists.begin(), needed.Lists.end(), [&](CsvAliases aliases) {
            return std::any_of(header.begin(), header.end(),
                               [&](const std::string& name) { return layout.Names(name, aliases); });
        });
        if (!found) throw FormatError(MissingColumnText(needed, separator, header));
    }
}

}  // namespace

bool CsvKeyLess::operator()(std::string_view a, std::string_view b) const {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        UChar32 x = NextFolded(a, i), y = NextFolded(b, j);
        if (x != y) return x < y;
    }
    return i == a.size() && j < b.size();
}

struct CsvRows::Iterator::State {
    std::vector<CsvNumberedRecord> Records;
    std::vector<std::string> Columns;
};

CsvRows::Iterator::Iterator(std::shared_ptr<const State> state) : state_(std::move(state)) {}

bool CsvRows::Iterator::AtEnd() const { return !state_ || current_ >= state_->Records.size(); }

void CsvRows::Iterator::Advance() {
    const auto& records = state_->Records;
    while (next_ < records.size()) {
        const CsvRecord& fields = records[next_].Fields;
        if (fields.size() == 1 && fields[0].empty()) {
            ++next_;
            continue;
        }
        current_ = next_++;
        row_.clear();
        const auto& columns = state_->Columns;
        std::size_t count = std::min(columns.size(), fields.size());
        for (std::size_t j = 0; j < count; ++j) row_.insert_or_assign(columns[j], fields[j]);
        return;
    }
    current_ = records.size();
    row_.clear();
}

CsvRows::Iterator& CsvRows::Iterator::operator++() {
    Advance();
    return *this;
}

std::size_t CsvRows::Iterator::Line() const { return AtEnd() ? 0 : state_->Records[current_].Line; }

const std::vector<std::string>& CsvRows::Iterator::Columns() const {
    static const std::vector<std::string> none;
    return state_ ? state_->Columns : none;
}

CsvRows::Iterator CsvRows::begin() const {
    auto state = std::make_shared<Iterator::State>();
    const std::string_view text = WithoutByteOrderMark(text_);
    const char separator = SeparatorOf(text, layout_);
    Scan(text, separator, [&](std::size_t line, CsvRecord& record) {
        state->Records.push_back({line, std::move(record)});
    });
    if (!state->Records.empty()) {
        for (const auto& name : state->Records[0].Fields) state->Columns.push_back(Trim(name));
        CheckHeader(layout_, separator, state->Columns);
    }
    Iterator it(std::move(state));
    it.next_ = 1;
    it.Advance();
    return it;
}

std::vector<CsvRecord> CsvUtil::ParseRecords(std::string_view text, CsvKnownColumns known) {
    text = WithoutByteOrderMark(text);
    std::vector<CsvRecord> records;
    Scan(text, SeparatorOf(text, CsvLayout{known, {}, {}}),
         [&](std::size_t, CsvRecord& record) { records.push_back(std::move(record)); });
    return records;
}

std::vector<CsvNumberedRecord> CsvUtil::ParseNumberedRecords(std::string_view text, CsvKnownColumns known) {
    text = WithoutByteOrderMark(text);
    std::vector<CsvNumberedRecord> records;
    Scan(text, SeparatorOf(text, CsvLayout{known, {}, {}}), [&](std::size_t line, CsvRecord& record) {
        records.push_back({line, std::move(record)});
    });
    return records;
}

CsvRows CsvUtil::ReadCsv(std::string text, const CsvLayout& layout) {
    CheckText(text, std::string_view::npos);
    return CsvRows(std::move(text), layout);
}

void CsvUtil::ForEachRow(std::string_view text, const CsvLayout& layout,
                         const std::function<void(std::vector<std::string>&&)>& onHeader,
                         const std::function<void(std::size_t, const CsvRecord&)>& onRow,
                         const CsvLimits& limits) {
    text = CheckText(text, limits.Bytes);
    const char separator = SeparatorOf(text, layout, limits.Columns);
    bool header = true;
    std::size_t records = 0;
    Scan(text, separator, [&](std::size_t line, CsvRecord& fields) {
        if (fields.size() > limits.Columns)
            throw FormatError(
                fmt::format("Line {}: the line has {} cells, more than the {} columns that any "
                            "list read here has.",
                            line, fields.size(), limits.Columns));
        if (header) {
            header = false;
            std::vector<std::string> names;
            names.reserve(fields.size());
            for (const auto& name : fields) names.emplace_back(TrimmedView(name));
            CheckHeader(layout, separator, names);
            onHeader(std::move(names));
        } else if (!(fields.size() == 1 && fields[0].empty())) {
            if (++records > limits.Records)
                throw FormatError(fmt::format(
                    "Line {}: the file has more than {} lines after its header, more than any list read here "
                    "holds. Split it into files of at most {} lines and import them one after another.",
                    line, limits.Records, limits.Records));
            onRow(line, fields);
        }
    });
}

std::string CsvUtil::QuotedColumn(std::string_view name) {
    constexpr std::size_t kShown = 40;  // characters
    std::size_t end = 0, characters = 0;
    while (end < name.size() && characters < kShown) {
        ++end;
        while (end < name.size() && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) ++end;
        ++characters;
    }
    return fmt::format("\u201C{}{}\u201D", name.substr(0, end), end < name.size() ? "\u2026" : "");
}

bool CsvUtil::Names(std::string_view name, CsvAliases aliases) {
    const CsvKeyLess less;
    return std::any_of(aliases.begin(), aliases.end(),
                       [&](std::string_view alias) { return !less(alias, name) && !less(name, alias); });
}

bool CsvLayout::Names(std::string_view name, CsvAliases aliases) const {
    return CsvUtil::Names(name, aliases) ||
           std::any_of(Joined.begin(), Joined.end(), [&](const CsvJoinedHeading& joined) {
               return joined.Column.data() == aliases.data() && IsJoined(joined, name);
           });
}

bool CsvLayout::Knows(std::string_view name) const {
    return std::any_of(Known.begin(), Known.end(),
                       [&](CsvAliases aliases) { return CsvUtil::Names(name, aliases); }) ||
           std::any_of(Joined.begin(), Joined.end(),
                       [&](const CsvJoinedHeading& joined) { return IsJoined(joined, name); });
}

CsvColumn::CsvColumn(std::span<const std::string> header, CsvAliases aliases, const CsvLayout& layout) {
    const CsvKeyLess less;
    for (std::string_view alias : aliases) {
        std::vector<std::size_t> places;
        for (std::size_t j = header.size(); j-- > 0;)
            if (!less(alias, header[j]) && !less(header[j], alias)) places.push_back(j);
        if (!places.empty()) places_.push_back(std::move(places));
    }
    for (const CsvJoinedHeading& joined : layout.Joined) {
        if (joined.Column.data() != aliases.data()) continue;
        std::vector<std::size_t> places;
        for (std::size_t j = header.size(); j-- > 0;)
            if (IsJoined(joined, header[j])) places.push_back(j);
        if (!places.empty()) places_.push_back(std::move(places));
    }
}

std::string_view CsvColumn::Get(std::span<const std::string> fields) const {
    for (const auto& places : places_)
        for (std::size_t j : places) {
            if (j >= fields.size()) continue;  // a row that ends early reaches an earlier column of the name
            std::string_view value = TrimmedView(fields[j]);
            if (!value.empty()) return value;
            break;
        }
    return {};
}

std::string CsvUtil::Get(const CsvRow& row, CsvAliases aliases) {
    for (std::string_view alias : aliases) {
        auto it = row.find(alias);
        if (it == row.end()) continue;
        std::string_view value = TrimmedView(it->second);
        if (!value.empty()) return std::string(value);
    }
    return {};
}

Text CsvUtil::NullIf(const Text& text) {
    if (IsBlank(text)) return std::nullopt;
    return text;
}

bool CsvUtil::StartsWithTrigger(std::string_view value) {
    if (value.empty()) return false;
    switch (value.front()) {
        case '=':
        case '+':
        case '-':
        case '@':
        case '\t':
        case '\r':
            return true;
        default:
            return false;
    }
}

bool CsvUtil::NeedsGuard(std::string_view value) {
    while (value.starts_with(kGuardPrefix)) value.remove_prefix(kGuardPrefix.size());
    return StartsWithTrigger(value);
}

std::string CsvUtil::Field(const Text& value) {
    if (!value) return {};
    // Every reader trims a value before it undoes the guards, so the guards go where it finds them.
    const std::string_view v = TrimmedView(*value);
    std::string text;
    text.reserve(v.size() + kGuardPrefix.size());
    for (std::size_t i = 0;;) {  // i: where a spreadsheet may start a cell
        if (NeedsGuard(v.substr(i))) text += kGuardPrefix;
        const std::size_t end = FindCellEnd(v, i);
        if (end == std::string_view::npos) {
            text += v.substr(i);
            break;
        }
        text += v.substr(i, end + 1 - i);
        i = end + 1;
    }
    if (text.find_first_of(kSpecial) == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string CsvUtil::Unguard(std::string_view value) {
    std::string_view rest = value;
    if (rest.starts_with(kGuardPrefix) && NeedsGuard(rest.substr(kGuardPrefix.size())))
        rest = TrimmedView(rest.substr(kGuardPrefix.size()));
    if (rest.find(kGuardPrefix) == std::string_view::npos) return std::string(rest);
    std::string out;
    bool inner = false;  // whether a guard inside the value was dropped
    for (std::size_t i = 0;;) {
        const std::size_t end = FindCellEnd(rest, i);
        if (end == std::string_view::npos) {
            if (inner) out += rest.substr(i);
            break;
        }
        std::size_t next = end + 1;
        const std::string_view after = rest.substr(next);
        const bool guarded = after.starts_with(kGuardPrefix) && NeedsGuard(after.substr(kGuardPrefix.size()));
        if (guarded && !inner) {
            inner = true;
            out.reserve(rest.size());
            out += rest.substr(0, i);
        }
        if (inner) out += rest.substr(i, next - i);
        i = guarded ? next + kGuardPrefix.size() : next;
    }
    return inner ? out : std::string(rest);
}

std::string_view CsvUtil::CheckEncoding(std::string_view bytes) {
    bytes = WithoutByteOrderMark(bytes);
    auto notUtf8 = [](std::size_t line) {
        return FormatError(
            fmt::format("Line {}: the file is not UTF-8 text. Save it as CSV in UTF-8 (spreadsheets "
                        "offer \u201CCSV UTF-8\u201D) and import it again.",
                        line));
    };
    if (std::size_t line = FirstInvalidUtf8Line(bytes)) throw notUtf8(line);
    if (const std::size_t at = FirstControl(bytes); at != std::string_view::npos) {
        if (bytes[at] == '\0') throw notUtf8(LineAt(bytes, at));
        throw FormatError(fmt::format(
            "Line {}: the file holds a control character (U+{:04X}), which no cell of a list holds. Remove "
            "it, or save the file again as CSV in UTF-8, and import it again.",
            LineAt(bytes, at), static_cast<unsigned>(bytes[at])));
    }
    return bytes;
}

std::string_view CsvUtil::CheckText(std::string_view bytes, std::size_t maxBytes) {
    if (bytes.size() > maxBytes)
        throw FormatError(
            fmt::format("The file is too large to read: {} bytes, at most {} bytes are accepted.",
                        bytes.size(), maxBytes));
    bytes = CheckEncoding(bytes);
    if (std::size_t line = UnclosedQuoteLine(bytes))
        throw FormatError(
            fmt::format("Line {}: a quotation mark opened on this line is never closed.", line));
    return bytes;
}

}  // namespace tavrel::core::interchange
