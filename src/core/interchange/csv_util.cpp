#include "core/interchange/csv_util.h"

#include <fmt/format.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

#include "core/common/errors.h"

namespace tavrel::core::interchange {
namespace {

constexpr std::string_view kSpecial = ",\"\n\r";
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

// One pass of the record grammar; calls onRecord(line, record) for every finished record.
template <class OnRecord>
void Scan(std::string_view text, OnRecord&& onRecord) {
    std::string field;
    CsvRecord record;
    bool quoted = false;
    bool recordHasQuote = false;  // tells a last record of one quoted empty field from nothing at all
    std::size_t line = 1, recordLine = 1;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        if (quoted) {
            std::size_t q = text.find('"', i);
            std::size_t stop = q == std::string_view::npos ? n : q;
            line += static_cast<std::size_t>(std::count(text.begin() + i, text.begin() + stop, '\n'));
            field.append(text, i, stop - i);
            i = stop;
            if (i == n) break;
            if (i + 1 < n && text[i + 1] == '"') {
                field += '"';
                i += 2;
            } else {
                quoted = false;
                ++i;
            }
            continue;
        }
        std::size_t stop = text.find_first_of(kSpecial, i);
        if (stop == std::string_view::npos) stop = n;
        field.append(text, i, stop - i);
        i = stop;
        if (i == n) break;
        switch (text[i]) {
            case '\n':
                record.push_back(std::move(field));
                field.clear();
                onRecord(recordLine, std::move(record));
                record.clear();
                recordHasQuote = false;
                recordLine = ++line;
                break;
            case '"':
                quoted = true;
                recordHasQuote = true;
                break;
            case ',':
                record.push_back(std::move(field));
                field.clear();
                break;
            default:  // CR is dropped wherever it stands outside quotes
                break;
        }
        ++i;
    }
    record.push_back(std::move(field));
    if (recordHasQuote || !(record.size() == 1 && record[0].empty())) onRecord(recordLine, std::move(record));
}

// The line of the first byte that is not part of a well-formed UTF-8 sequence, or 0 when all are.
std::size_t FirstInvalidUtf8Line(std::string_view s) {
    std::size_t line = 1, i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            if (b == '\n') ++line;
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
            return line;
        }
        if (i + length > s.size()) return line;
        for (std::size_t k = 1; k < length; ++k) {
            auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) return line;
            cp = (cp << 6) | (c & 0x3Fu);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return line;
        i += length;
    }
    return 0;
}

// The line on which a quotation mark opens a quoted part that runs to the end of the text, or 0.
std::size_t UnclosedQuoteLine(std::string_view s) {
    bool quoted = false;
    std::size_t line = 1, openedOn = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '\n') {
            ++line;
        } else if (c == '"') {
            if (!quoted) {
                quoted = true;
                openedOn = line;
            } else if (i + 1 < s.size() && s[i + 1] == '"') {
                ++i;
            } else {
                quoted = false;
            }
        }
    }
    return quoted ? openedOn : 0;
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
    state->Records = CsvUtil::ParseNumberedRecords(text_);
    if (!state->Records.empty())
        for (const auto& name : state->Records[0].Fields) state->Columns.push_back(Trim(name));
    Iterator it(std::move(state));
    it.next_ = 1;
    it.Advance();
    return it;
}

std::vector<CsvRecord> CsvUtil::ParseRecords(std::string_view text) {
    std::vector<CsvRecord> records;
    Scan(text, [&](std::size_t, CsvRecord&& record) { records.push_back(std::move(record)); });
    return records;
}

std::vector<CsvNumberedRecord> CsvUtil::ParseNumberedRecords(std::string_view text) {
    std::vector<CsvNumberedRecord> records;
    Scan(text, [&](std::size_t line, CsvRecord&& record) { records.push_back({line, std::move(record)}); });
    return records;
}

std::string CsvUtil::Get(const CsvRow& row, CsvAliases aliases) {
    for (std::string_view alias : aliases) {
        auto it = row.find(alias);
        if (it == row.end()) continue;
        std::string value = Trim(it->second);
        if (!value.empty()) return value;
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
    std::string text;
    if (NeedsGuard(*value)) text = kGuardPrefix;
    text += *value;
    if (text.find_first_of(kSpecial) == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string CsvUtil::Unguard(std::string value) {
    std::string_view view(value);
    if (view.starts_with(kGuardPrefix) && NeedsGuard(view.substr(kGuardPrefix.size())))
        return Trim(view.substr(kGuardPrefix.size()));
    return value;
}

std::string_view CsvUtil::CheckText(std::string_view bytes, std::size_t maxBytes) {
    if (bytes.size() > maxBytes)
        throw FormatError(fmt::format("The file is too large to read: {} bytes, at most {} bytes are accepted.",
                                      bytes.size(), maxBytes));
    if (bytes.starts_with(kUtf8Bom)) bytes.remove_prefix(kUtf8Bom.size());
    if (std::size_t line = FirstInvalidUtf8Line(bytes))
        throw FormatError(fmt::format("Line {}: the file is not UTF-8 text.", line));
    if (std::size_t line = UnclosedQuoteLine(bytes))
        throw FormatError(fmt::format("Line {}: a quotation mark opened on this line is never closed.", line));
    return bytes;
}

}  // namespace tavrel::core::interchange
