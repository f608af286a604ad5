#include "core/interchange/csv_util.h"

#include <fmt/format.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <type_traits>
#include <utility>

#include "core/common/errors.h"
#include "core/common/number_text.h"
#include "core/common/utf8_text.h"
#include "core/interchange/csv_text.h"

namespace tavrel::core::interchange {
namespace {

using csv_text::LineEndsIn;
using csv_text::ListedNames;
using csv_text::SeparatorLine;
using csv_text::SeparatorOf;
using csv_text::SplitWords;
using csv_text::WithoutByteOrderMark;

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

// Whether the name is the joined heading: two parts around its one comma, each naming its list.
bool IsJoined(const CsvJoinedHeading& joined, std::string_view name) {
    const std::size_t comma = name.find(',');
    if (comma == std::string_view::npos || name.find(',', comma + 1) != std::string_view::npos) return false;
    return CsvUtil::Names(TrimmedView(name.substr(0, comma)), joined.First) &&
           CsvUtil::Names(TrimmedView(name.substr(comma + 1)), joined.Second);
}

// The next code point of s at i, simply case-folded; an invalid byte gets a value of its own above Unicode.
UChar32 NextFolded(std::string_view s, std::size_t& i) {
    auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
        ++i;
        return (b >= 'A' && b <= 'Z') ? b + ('a' - 'A') : b;
    }
    const UChar32 c = NextCodePoint(s, i);
    return c < 0 ? 0x110000 + b : u_foldCase(c, U_FOLD_CASE_DEFAULT);
}

// The refusal of a record that goes on past the most fields any list read here has, made at the first field
// past it, so that a line of a million separators costs no more than one of a thousand.
[[noreturn]] void TooWide(std::size_t line, std::size_t maxFields) {
    throw FormatError(fmt::format(
        "Line {}: the line has more than {} cells, more than any list read here has.", line, maxFields));
}

// The fields of a record as strings of their own. A record that the callback leaves in place lends its
// strings to the next one, so a reader that does not keep records allocates nothing per record once the
// widths are known.
class StringFields {
public:
    explicit StringFields(std::string_view text) : text_(text) {}
    void Next() {
        if (used_ == record_.size()) record_.emplace_back();
        field_ = &record_[used_++];
        field_->clear();
    }
    void Append(std::size_t at, std::size_t length) { field_->append(text_, at, length); }
    std::size_t Used() const { return used_; }
    bool FieldEmpty() const { return field_->empty(); }
    template <class OnRecord>
    void Finish(const CsvRecordPlace& place, OnRecord& onRecord) {
        const std::size_t width = used_;
        record_.resize(width);
        onRecord(place, record_);
        used_ = 0;
        record_.reserve(width);  // a record moved away leaves none
    }

private:
    std::string_view text_;
    CsvRecord record_;
    std::size_t used_ = 0;
    std::string* field_ = nullptr;
};

// The fields of a record as views: into the text where a field stands there as it reads (plain, or quoted
// without a doubled quotation mark), else into a copy that lives until the callback returns.
class ViewFields {
public:
    explicit ViewFields(std::string_view text) : text_(text) {}
    void Next() {
        if (used_ > 0) Close();
        if (used_ == record_.size()) record_.emplace_back();
        ++used_;
        begin_ = end_ = std::string_view::npos;
        copy_ = nullptr;
    }
    void Append(std::size_t at, std::size_t length) {
        if (copy_) {
            copy_->append(text_, at, length);
        } else if (begin_ == std::string_view::npos) {
            begin_ = at;
            end_ = at + length;
        } else if (end_ == at) {
            end_ += length;
        } else {  // a doubled quotation mark, or a quoted part after plain text: not as the text holds it
            if (copies_ == owned_.size()) owned_.emplace_back();
            copy_ = &owned_[copies_++];
            copy_->assign(text_, begin_, end_ - begin_);
            copy_->append(text_, at, length);
        }
    }
    std::size_t Used() const { return used_; }
    bool FieldEmpty() const { return copy_ ? copy_->empty() : begin_ == end_; }
    template <class OnRecord>
    void Finish(const CsvRecordPlace& place, OnRecord& onRecord) {
        Close();
        onRecord(place, std::span<const std::string_view>(record_.data(), used_));
        used_ = 0;
        copies_ = 0;
    }

private:
    void Close() {
        record_[used_ - 1] = copy_                              ? std::string_view(*copy_)
                             : begin_ == std::string_view::npos ? std::string_view()
                                                                : text_.substr(begin_, end_ - begin_);
    }

    std::string_view text_;
    std::vector<std::string_view> record_;
    std::size_t used_ = 0;
    std::size_t begin_ = std::string_view::npos, end_ = std::string_view::npos;
    std::string* copy_ = nullptr;
    std::deque<std::string> owned_;  // a deque: a copy stays where it is while later ones are made
    std::size_t copies_ = 0;
};

// One pass of the record grammar over a text without its byte-order mark, with the given separator; calls
// onRecord for every finished record with its place and its fields as Fields keeps them. A record of more
// than maxFields fields is refused at the first field past them; when `closed`, a quoted part that runs to
// the text's end (which would run the rest of the file into one cell) is refused at the end, before its
// record is told, naming the line it opens on.
template <class Fields, class OnRecord>
void Scan(std::string_view text, char separator, OnRecord&& onRecord,
          std::size_t maxFields = std::string_view::npos, bool closed = false) {
    static constexpr SpecialTable kComma = SpecialsFor(','), kSemicolon = SpecialsFor(';'),
                                  kTab = SpecialsFor('\t'), kNone = SpecialsFor('\0');
    const SpecialTable& specials = separator == ','    ? kComma
                                   : separator == ';'  ? kSemicolon
                                   : separator == '\t' ? kTab
                                                       : kNone;
    Fields fields(text);
    bool quoted = false;
    bool recordHasQuote = false;  // tells a last record of one quoted empty field from nothing at all
    std::size_t line = 1, recordLine = 1, recordStart = 0, quoteLine = 0;
    auto next = [&] {
        if (fields.Used() >= maxFields) TooWide(recordLine, maxFields);
        fields.Next();
    };
    next();
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        if (quoted) {
            std::size_t q = text.find('"', i);
            std::size_t stop = q == std::string_view::npos ? n : q;
            line += LineEndsIn(text, i, stop);
            fields.Append(i, stop - i);
            i = stop;
            if (i == n) break;
            if (i + 1 < n && text[i + 1] == '"') {
                fields.Append(i, 1);  // the first of the two is the quotation mark the field holds
                i += 2;
            } else {
                quoted = false;
                ++i;
            }
            continue;
        }
        std::size_t stop = NextSpecial(specials, text, i);
        // A quotation mark opens a quoted part only as the first character of a field, after any spaces (so
        // not after a quoted part either); one anywhere else is text.
        if (stop < n && text[stop] == '"') [[unlikely]] {
            std::size_t before = stop;
            while (before > i && text[before - 1] == ' ') --before;
            if (before > i || (before > 0 && text[before - 1] != separator && text[before - 1] != '\n' &&
                               text[before - 1] != '\r')) {
                fields.Append(i, stop + 1 - i);  // the mark is text, as is what follows it
                i = stop + 1;
                continue;
            }
        }
        fields.Append(i, stop - i);
        i = stop;
        if (i == n) break;
        const std::size_t end = i;
        switch (text[i]) {
            case '\r':  // a line end of its own, or the first half of CR LF
                if (i + 1 < n && text[i + 1] == '\n') ++i;
                [[fallthrough]];
            case '\n':
                fields.Finish({recordLine, recordStart, end}, onRecord);
                recordHasQuote = false;
                recordLine = ++line;
                recordStart = i + 1;
                next();
                break;
            case '"':
                quoted = true;
                recordHasQuote = true;
                quoteLine = line;
                break;
            default:  // the separator (never a '\0', which is no special)
                next();
                break;
        }
        ++i;
    }
    if (quoted && closed)
        throw FormatError(
            fmt::format("Line {}: a quotation mark opened on this line is never closed.", quoteLine));
    if (recordHasQuote || !(fields.Used() == 1 && fields.FieldEmpty()))
        fields.Finish({recordLine, recordStart, n}, onRecord);
}

// The refusal of a header that names no column of a needed value: what it looks for, how the header was
// split and the columns it holds, so that a user sees whether the file was split at the wrong character.
std::string MissingColumnText(const CsvNeededColumn& needed, char separator,
                              std::span<const std::string> header, std::size_t line) {
    std::vector<std::string> examples;
    for (CsvAliases aliases : needed.Lists) {
        if (aliases.empty()) continue;
        examples.emplace_back(aliases[0]);
        if (needed.Lists.size() == 1 && aliases.size() > 1) examples.emplace_back(aliases[1]);
    }
    std::string text = fmt::format("Line {}: the header has no {} column (such as {}).", line, needed.What,
                                   OrList(examples));
    const std::string names = ListedNames(header);
    if (names.empty()) return text + " The first line holds no column names.";
    return text + fmt::format(" Read {}, it holds {}.", SplitWords(separator), names);
}

// Refuses a header that lacks a column the layout needs.
void CheckHeader(const CsvLayout& layout, char separator, std::span<const std::string> header,
                 std::size_t line) {
    for (const CsvNeededColumn& needed : layout.Needed) {
        const bool found = std::any_of(needed.Lists.begin(), needed.Lists.end(), [&](CsvAliases aliases) {
            return std::any_of(header.begin(), header.end(),
                               [&](const std::string& name) { return layout.Names(name, aliases); });
        });
        if (!found) throw FormatError(MissingColumnText(needed, separator, header, line));
    }
}

}  // namespace

namespace {

// A column name as it is compared: without a colon at its end, which a heading written as a form's label
// has ("Name:").
std::string_view Compared(std::string_view name) {
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    if (name.ends_with(':')) name.remove_suffix(1);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    return name;
}

}  // namespace

bool CsvKeyLess::operator()(std::string_view a, std::string_view b) const {
    a = Compared(a);
    b = Compared(b);
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        UChar32 x = NextFolded(a, i), y = NextFolded(b, j);
        if (x != y) return x < y;
    }
    return i == a.size() && j < b.size();
}

// The records after the header that are not blank, kept as their places in the text and read again into a
// row when the enumeration reaches them: a few bytes per record whatever its cells hold.
struct CsvRows::Iterator::State {
    struct Place {
        std::uint32_t At = 0;
        std::uint32_t End = 0;
    };
    std::shared_ptr<const std::string> Text;
    std::string_view Body;  // the text without its byte-order mark
    char Separator = '\0';
    std::vector<Place> Records;
    std::vector<std::string> Columns;
};

CsvRows::Iterator::Iterator(std::shared_ptr<const State> state) : state_(std::move(state)) {}

bool CsvRows::Iterator::AtEnd() const { return !state_ || current_ >= state_->Records.size(); }

void CsvRows::Iterator::Advance() {
    const auto& records = state_->Records;
    row_.clear();
    if (next_ >= records.size()) {
        current_ = records.size();
        return;
    }
    current_ = next_++;
    const State::Place place = records[current_];
    line_ += LineEndsIn(state_->Body, from_, place.At);
    from_ = place.At;
    const auto& columns = state_->Columns;
    CsvUtil::ReadRecord(state_->Body.substr(place.At, place.End - place.At), state_->Separator,
                        [&](std::span<const std::string_view> fields) {
                            const std::size_t count = std::min(columns.size(), fields.size());
                            for (std::size_t j = 0; j < count; ++j)
                                row_.insert_or_assign(columns[j], std::string(fields[j]));
                        });
}

CsvRows::Iterator& CsvRows::Iterator::operator++() {
    Advance();
    return *this;
}

std::size_t CsvRows::Iterator::Line() const { return AtEnd() ? 0 : line_; }

const std::vector<std::string>& CsvRows::Iterator::Columns() const {
    static const std::vector<std::string> none;
    return state_ ? state_->Columns : none;
}

std::vector<CsvRecord> CsvUtil::ParseRecords(std::string_view text, CsvKnownColumns known) {
    text = WithoutByteOrderMark(text);
    std::vector<CsvRecord> records;
    Scan<StringFields>(
        text, SeparatorOf(text, CsvLayout{known, {}, {}}),
        [&](const CsvRecordPlace&, CsvRecord& record) { records.push_back(std::move(record)); });
    return records;
}

std::vector<CsvNumberedRecord> CsvUtil::ParseNumberedRecords(std::string_view text, CsvKnownColumns known) {
    text = WithoutByteOrderMark(text);
    std::vector<CsvNumberedRecord> records;
    Scan<StringFields>(text, SeparatorOf(text, CsvLayout{known, {}, {}}),
                       [&](const CsvRecordPlace& place, CsvRecord& record) {
                           records.push_back({place.Line, std::move(record)});
                       });
    return records;
}

CsvRows CsvUtil::ReadCsv(std::string text, const CsvLayout& layout, const CsvLimits& limits) {
    CheckText(text, limits.Bytes);
    return CsvRows(std::move(text), layout, limits);
}

namespace {

// Consecutive lines shorter than the header whose cells, joined where one line ends and the next begins, make
// one line of the header's width: a cell broken over lines by a line break outside quotation marks (a file
// saved without quoting), which would make a record of each piece. A file whose every short line is such a
// piece is refused once read, before any record is used; else the last line of each such run is told.
class BrokenLines {
public:
    void Line(std::string_view text, const CsvRecordPlace& place, std::size_t cells, std::size_t width) {
        if (cells >= width) {
            lines_ = 0;
            return;
        }
        ++short_;
        if (lines_ > 0 && joined_ + cells - 1 <= width) {
            joined_ += cells - 1;
            ++lines_;
        } else {
            first_ = place.Line;
            joined_ = cells;
            lines_ = 1;
            backslash_ = TrimmedView(text.substr(place.At, place.End - place.At)).ends_with('\\');
        }
        if (lines_ >= 2 && joined_ == width) {
            if (runs_.empty()) refusal_ = {first_, place.Line, backslash_};
            runs_.push_back(place.Line);
            pieces_ += lines_;
            lines_ = 0;
        }
    }
    // Refuses a file whose every short line is a piece of a broken cell; else the last lines of the runs.
    std::vector<std::size_t> Finish(std::size_t width) && {
        if (!runs_.empty() && pieces_ == short_)
            throw FormatError(fmt::format(
                "Line {}: the line holds fewer cells than the header, and so does line {} before it: "
                "together they make one line of the header\u2019s {} cells, so a cell seems broken over two "
                "lines by a line break outside quotation marks{}. Save the file again with text cells quoted "
                "(LibreOffice Calc: \u201CQuote all text cells\u201D), or remove the line breaks inside its "
                "cells, and import it again.",
                refusal_.Last, refusal_.First, width,
                refusal_.Backslash ? ", after a backslash (\\), which the import does not read as an escape"
                                   : ""));
        return std::move(runs_);
    }

private:
    struct Run {
        std::size_t First = 0, Last = 0;
        bool Backslash = false;  // its first line ends with a backslash, as an escaping writer puts it
    };
    std::size_t first_ = 0, joined_ = 0, lines_ = 0, short_ = 0, pieces_ = 0;
    bool backslash_ = false;
    Run refusal_;
    std::vector<std::size_t> runs_;
};

// ForEachRow over the fields as Fields keeps them: the separator it read the text with, and the broken lines.
template <class Fields, class Record, class OnRow>
CsvRead EachRow(std::string_view bytes, const CsvLayout& layout,
                const std::function<void(std::vector<std::string>&&)>& onHeader, const OnRow& onRow,
                const CsvLimits& limits, bool checkText = true) {
    std::string_view text = checkText ? CsvUtil::CheckText(bytes, limits.Bytes) : WithoutByteOrderMark(bytes);
    // A first line "sep=;" names the separator, as a spreadsheet reads it; the header follows it.
    char separator = '\0';
    const std::size_t named = SeparatorLine(text, separator);
    text.remove_prefix(named);
    const std::size_t lineOffset = named > 0 ? 1 : 0;
    const std::size_t mark = bytes.size() - text.size();  // places are told in the bytes given
    if (named == 0) separator = SeparatorOf(text, layout, limits.Columns);
    bool header = true;
    std::size_t records = 0, width = 0;
    BrokenLines broken;
    auto onRecord = [&](const CsvRecordPlace& place, const Record& fields) {
        const std::size_t line = place.Line + lineOffset;
        if (header) {
            header = false;
            std::vector<std::string> names;
            names.reserve(fields.size());
            for (const auto& name : fields) names.emplace_back(TrimmedView(name));
            CheckHeader(layout, separator, names, line);
            width = names.size();
            onHeader(std::move(names));
        } else if (!(fields.size() == 1 && fields[0].empty())) {
            if (++records > limits.Records)
                throw FormatError(fmt::format(
                    "Line {}: the file has more than {} lines after its header, more than any list read "
                    "here holds. Split it into files of at most {} lines and import them one after "
                    "another.",
                    line, limits.Records, limits.Records));
            broken.Line(text, {line, place.At, place.End}, fields.size(), width);
            if constexpr (std::is_same_v<Record, CsvRecord>)
                onRow(line, fields);
            else
                onRow(CsvRecordPlace{line, place.At + mark, place.End + mark}, fields);
        }
    };
    Scan<Fields>(text, separator, onRecord, limits.Columns, true);
    return {separator, std::move(broken).Finish(width)};
}

}  // namespace

CsvRows::Iterator CsvRows::begin() const {
    auto state = std::make_shared<Iterator::State>();
    state->Text = text_;
    state->Body = WithoutByteOrderMark(*text_);
    // ReadCsv checked the text's bytes.
    state->Separator = EachRow<ViewFields, std::span<const std::string_view>>(
                           state->Body, layout_,
                           [&](std::vector<std::string>&& names) { state->Columns = std::move(names); },
                           [&](const CsvRecordPlace& place, std::span<const std::string_view>) {
                               state->Records.push_back({static_cast<std::uint32_t>(place.At),
                                                         static_cast<std::uint32_t>(place.End)});
                           },
                           limits_, false)
                           .Separator;
    Iterator it(std::move(state));
    it.Advance();
    return it;
}

void CsvUtil::ForEachRow(std::string_view text, const CsvLayout& layout,
                         const std::function<void(std::vector<std::string>&&)>& onHeader,
                         const std::function<void(std::size_t, const CsvRecord&)>& onRow,
                         const CsvLimits& limits) {
    (void)EachRow<StringFields, CsvRecord>(text, layout, onHeader, onRow, limits);
}

CsvRead CsvUtil::ForEachRowView(
    std::string_view text, const CsvLayout& layout,
    const std::function<void(std::vector<std::string>&&)>& onHeader,
    const std::function<void(const CsvRecordPlace&, std::span<const std::string_view>)>& onRow,
    const CsvLimits& limits) {
    return EachRow<ViewFields, std::span<const std::string_view>>(text, layout, onHeader, onRow, limits);
}

void CsvUtil::ReadRecord(std::string_view record, char separator,
                         const std::function<void(std::span<const std::string_view>)>& onFields) {
    bool first = true;  // the record that starts at the place, and nothing after it
    Scan<ViewFields>(record, separator, [&](const CsvRecordPlace&, std::span<const std::string_view> fields) {
        if (std::exchange(first, false)) onFields(fields);
    });
}

std::string CsvUtil::QuotedColumn(std::string_view name) {
    constexpr std::size_t kShown = 40;  // characters
    std::size_t end = 0, characters = 0;
    for (; end < name.size() && characters < kShown; ++characters) NextCodePoint(name, end);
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

namespace {

template <class Field>
std::string_view ColumnValue(const std::vector<std::vector<std::size_t>>& placesOfAliases,
                             std::span<const Field> fields) {
    for (const auto& places : placesOfAliases)
        for (std::size_t j : places) {
            if (j >= fields.size()) continue;  // a row that ends early reaches an earlier column of the name
            std::string_view value = TrimmedView(fields[j]);
            if (!value.empty()) return value;
            break;
        }
    return {};
}

}  // namespace

std::string_view CsvColumn::Get(std::span<const std::string> fields) const {
    return ColumnValue(places_, fields);
}

std::string_view CsvColumn::Get(std::span<const std::string_view> fields) const {
    return ColumnValue(places_, fields);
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

}  // namespace tavrel::core::interchange
