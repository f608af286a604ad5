#include "core/common/json_text.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <ctime>

#include "core/common/errors.h"
#include "core/common/number_text.h"
#include "core/common/text_scan.h"
#include "core/common/utf8_text.h"

namespace tavrel::json {
namespace {

constexpr char kUpperHex[] = "0123456789ABCDEF";

void AppendUnitEscape(std::vector<std::uint8_t>& out, std::uint32_t unit) {
    const char e[6] = {'\\', 'u', kUpperHex[(unit >> 12) & 0xF], kUpperHex[(unit >> 8) & 0xF],
                       kUpperHex[(unit >> 4) & 0xF], kUpperHex[unit & 0xF]};
    out.insert(out.end(), e, e + 6);
}

void AppendAscii(std::vector<std::uint8_t>& out, std::string_view s) { out.insert(out.end(), s.begin(), s.end()); }

// Reads :ss and .f(1-7) after HH:mm; advances pos.
bool SecondsAndFraction(std::string_view s, std::size_t& pos, int& second, std::int64_t& fraction) {
    second = 0, fraction = 0;
    if (pos >= s.size() || s[pos] != ':') return true;
    if (!ReadDigits(s, pos + 1, 2, second) || second > 59) return false;
    pos += 3;
    if (pos >= s.size() || s[pos] != '.') return true;
    std::size_t start = ++pos;
    while (pos < s.size() && IsAsciiDigit(s[pos]) && pos - start < 7)
        fraction = fraction * 10 + (s[pos++] - '0');
    std::size_t n = pos - start;
    if (n == 0 || (pos < s.size() && IsAsciiDigit(s[pos]))) return false;
    for (std::size_t k = n; k < 7; ++k) fraction *= 10;
    return true;
}

std::int32_t LocalOffsetMinutes(Date date, int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = date.Year() - 1900;
    tm.tm_mon = date.Month() - 1;
    tm.tm_mday = date.Day();
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    if (std::mktime(&tm) == static_cast<std::time_t>(-1) && tm.tm_gmtoff == 0) return 0;
    return static_cast<std::int32_t>(tm.tm_gmtoff / 60);
}

int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

void AppendEscaped(std::vector<std::uint8_t>& out, std::string_view utf8) {
    for (std::size_t i = 0; i < utf8.size();) {
        std::int32_t cp = NextCodePoint(utf8, i);
        if (cp < 0) cp = 0xFFFD;
        switch (cp) {
            case '"': case '&': case '\'': case '+': case '<': case '>': case '`': case 0x7F:
                AppendUnitEscape(out, static_cast<std::uint32_t>(cp));
                continue;
            case '\\': AppendAscii(out, "\\\\"); continue;
            case '\b': AppendAscii(out, "\\b"); continue;
            case '\f': AppendAscii(out, "\\f"); continue;
            case '\n': AppendAscii(out, "\\n"); continue;
            case '\r': AppendAscii(out, "\\r"); continue;
            case '\t': AppendAscii(out, "\\t"); continue;
            default: break;
        }
        if (cp >= 0x20 && cp < 0x7F) {
            out.push_back(static_cast<std::uint8_t>(cp));
        } else if (cp < 0x10000) {
            AppendUnitEscape(out, static_cast<std::uint32_t>(cp));
        } else {
            std::uint32_t v = static_cast<std::uint32_t>(cp) - 0x10000;
            AppendUnitEscape(out, 0xD800 + (v >> 10));
            AppendUnitEscape(out, 0xDC00 + (v & 0x3FF));
        }
    }
}

// ---- Writer ----

void Writer::BeforeValue() {
    if (afterName_) {
        afterName_ = false;
        return;
    }
    if (!first_.empty()) {
        if (!first_.back()) out_.push_back(',');
        first_.back() = false;
    }
}

void Writer::BeginObject() {
    BeforeValue();
    if (static_cast<int>(first_.size()) >= maxDepth_)
        throw InvalidOperationError(fmt::format("The JSON nesting exceeds {} levels.", maxDepth_));
    out_.push_back('{');
    first_.push_back(true);
}

void Writer::EndObject() {
    out_.push_back('}');
    first_.pop_back();
}

void Writer::BeginArray() {
    BeforeValue();
    if (static_cast<int>(first_.size()) >= maxDepth_)
        throw InvalidOperationError(fmt::format("The JSON nesting exceeds {} levels.", maxDepth_));
    out_.push_back('[');
    first_.push_back(true);
}

void Writer::EndArray() {
    out_.push_back(']');
    first_.pop_back();
}

void Writer::RawName(std::string_view quotedNameWithColon) {
    BeforeValue();
    AppendAscii(out_, quotedNameWithColon);
    afterName_ = true;
}

void Writer::Name(std::string_view name) { RawName(EscapedName(name)); }

std::string Writer::EscapedName(std::string_view name) {
    std::vector<std::uint8_t> b{'"'};
    AppendEscaped(b, name);
    b.push_back('"');
    b.push_back(':');
    return std::string(b.begin(), b.end());
}

void Writer::Null() {
    BeforeValue();
    AppendAscii(out_, "null");
}

void Writer::Bool(bool value) {
    BeforeValue();
    AppendAscii(out_, value ? "true" : "false");
}

void Writer::Integer(std::int64_t value) {
    BeforeValue();
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    out_.insert(out_.end(), buf, res.ptr);
}

void Writer::Double(double value) {
    if (!std::isfinite(value)) throw ArgumentError("A number that is not finite cannot be written as JSON.");
    std::string text = FormatRoundTripDouble(value);
    BeforeValue();
    AppendAscii(out_, text);
}

void Writer::String(std::string_view utf8) {
    BeforeValue();
    out_.push_back('"');
    AppendEscaped(out_, utf8);
    out_.push_back('"');
}

void Writer::FormattedString(std::string_view ascii) {
    BeforeValue();
    out_.push_back('"');
    AppendAscii(out_, ascii);
    out_.push_back('"');
}

// ---- Reader ----

Reader::Reader(std::span<const std::uint8_t> bytes, int maxDepth) : bytes_(bytes), maxDepth_(maxDepth) {
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) Fail("a byte-order mark");
}

void Reader::Fail(std::string_view what) const {
    throw FormatError(fmt::format("Invalid JSON at byte {}: {}.", pos_, what));
}

void Reader::SkipSpace() {
    while (!AtEnd() && (Byte() == ' ' || Byte() == '\t' || Byte() == '\n' || Byte() == '\r')) ++pos_;
}

void Reader::Expect(char c) {
    if (AtEnd() || Byte() != static_cast<std::uint8_t>(c)) Fail(fmt::format("expected '{}'", c));
    ++pos_;
}

Reader::Kind Reader::Peek() {
    SkipSpace();
    if (AtEnd()) Fail("expected a value");
    switch (Byte()) {
        case '{': return Kind::Object;
        case '[': return Kind::Array;
        case '"': return Kind::String;
        case 't': return Kind::True;
        case 'f': return Kind::False;
        case 'n': return Kind::Null;
        default:
            if (Byte() == '-' || (Byte() >= '0' && Byte() <= '9')) return Kind::Number;
            Fail("expected a value");
    }
}

bool Reader::TryNull() {
    if (Peek() != Kind::Null) return false;
    if (bytes_.size() - pos_ < 4 || std::string_view(reinterpret_cast<const char*>(&bytes_[pos_]), 4) != "null")
        Fail("expected null");
    pos_ += 4;
    return true;
}

bool Reader::Bool() {
    Kind k = Peek();
    std::string_view lit = k == Kind::True ? "true" : k == Kind::False ? "false" : "";
    if (lit.empty()) Fail("expected true or false");
    if (bytes_.size() - pos_ < lit.size() ||
        std::string_view(reinterpret_cast<const char*>(&bytes_[pos_]), lit.size()) != lit)
        Fail("expected true or false");
    pos_ += lit.size();
    return k == Kind::True;
}

void Reader::Enter() {
    if (static_cast<int>(first_.size()) >= maxDepth_) Fail(fmt::format("nesting deeper than {} levels", maxDepth_));
    ++pos_;
    first_.push_back(true);
}

void Reader::BeginObject() {
    if (Peek() != Kind::Object) Fail("expected an object");
    Enter();
}

bool Reader::NextItem(char close, std::string_view unterminated) {
    SkipSpace();
    if (AtEnd()) Fail(unterminated);
    if (Byte() == close) {
        ++pos_;
        first_.pop_back();
        return false;
    }
    if (first_.back()) {
        first_.back() = false;
    } else {
        Expect(',');
        SkipSpace();
    }
    return true;
}

bool Reader::NextMember(std::string& name) {
    if (!NextItem('}', "unterminated object")) return false;
    if (AtEnd() || Byte() != '"') Fail("expected a member name");
    name = String();
    SkipSpace();
    Expect(':');
    return true;
}

void Reader::BeginArray() {
    if (Peek() != Kind::Array) Fail("expected an array");
    Enter();
}

bool Reader::NextElement() {
    if (!NextItem(']', "unterminated array")) return false;
    // A closing bracket here follows a separator: the one of an empty array was consumed above.
    if (!AtEnd() && Byte() == ']') Fail("a trailing comma");
    return true;
}

std::uint32_t Reader::Hex4() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i, ++pos_) {
        if (AtEnd()) Fail("unterminated escape");
        int d = HexDigitValue(static_cast<char>(Byte()));
        if (d < 0) Fail("a bad \\u escape");
        v = v * 16 + static_cast<std::uint32_t>(d);
    }
    return v;
}

std::string Reader::String() {
    if (Peek() != Kind::String) Fail("expected a string");
    ++pos_;
    std::string out;
    for (;;) {
        if (AtEnd()) Fail("unterminated string");
        std::uint8_t b = Byte();
        if (b == '"') {
            ++pos_;
            return out;
        }
        if (b < 0x20) Fail("a control character in a string");
        if (b == '\\') {
            ++pos_;
            if (AtEnd()) Fail("unterminated escape");
            char e = static_cast<char>(Byte());
            ++pos_;
            switch (e) {
                case '"': out.push_back('"'); break;
                case '\\': out.push_back('\\'); break;
                case '/': out.push_back('/'); break;
                case 'b': out.push_back('\b'); break;
                case 'f': out.push_back('\f'); break;
                case 'n': out.push_back('\n'); break;
                case 'r': out.push_back('\r'); break;
                case 't': out.push_back('\t'); break;
                case 'u': {
                    std::uint32_t cp = Hex4();
                    if (cp >= 0xDC00 && cp <= 0xDFFF) Fail("a lone surrogate escape");
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        if (bytes_.size() - pos_ < 2 || bytes_[pos_] != '\\' || bytes_[pos_ + 1] != 'u')
                            Fail("a lone surrogate escape");
                        pos_ += 2;
                        std::uint32_t low = Hex4();
                        if (low < 0xDC00 || low > 0xDFFF) Fail("a lone surrogate escape");
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    }
                    AppendCodePoint(out, cp);
                    break;
                }
                default: --pos_; Fail("a bad escape");
            }
            continue;
        }
        const std::string_view rest(reinterpret_cast<const char*>(bytes_.data()), bytes_.size());
        std::size_t next = pos_;
        if (NextCodePoint(rest, next) < 0) Fail("invalid UTF-8");
        out.append(rest.substr(pos_, next - pos_));
        pos_ = next;
    }
}

std::string_view Reader::Number() {
    if (Peek() != Kind::Number) Fail("expected a number");
    std::size_t start = pos_;
    auto digits = [&] {
        std::size_t n = 0;
        while (!AtEnd() && Byte() >= '0' && Byte() <= '9') ++pos_, ++n;
        return n;
    };
    if (Byte() == '-') ++pos_;
    if (!AtEnd() && Byte() == '0') {
        ++pos_;
        if (!AtEnd() && Byte() >= '0' && Byte() <= '9') Fail("a leading zero");
    } else if (digits() == 0) {
        Fail("a bad number");
    }
    if (!AtEnd() && Byte() == '.') {
        ++pos_;
        if (digits() == 0) Fail("a bad number");
    }
    if (!AtEnd() && (Byte() == 'e' || Byte() == 'E')) {
        ++pos_;
        if (!AtEnd() && (Byte() == '+' || Byte() == '-')) ++pos_;
        if (digits() == 0) Fail("a bad number");
    }
    return std::string_view(reinterpret_cast<const char*>(&bytes_[start]), pos_ - start);
}

std::int64_t Reader::Integer(std::int64_t min, std::int64_t max) {
    std::size_t start = (SkipSpace(), pos_);
    std::string_view tok = Number();
    if (tok.find_first_of(".eE") != std::string_view::npos) {
        pos_ = start;
        Fail("expected a whole number");
    }
    std::int64_t v = 0;
    auto res = std::from_chars(tok.data(), tok.data() + tok.size(), v);
    if (res.ec != std::errc() || v < min || v > max) {
        pos_ = start;
        Fail("a number out of range");
    }
    return v;
}

double Reader::Double() {
    std::size_t start = (SkipSpace(), pos_);
    auto v = TryParseInvariantDouble(Number());
    if (!v) {
        pos_ = start;
        Fail("a number out of range");
    }
    return *v;
}

void Reader::Skip() {
    std::string name;
    switch (Peek()) {
        case Kind::Object:
            BeginObject();
            while (NextMember(name)) Skip();
            break;
        case Kind::Array:
            BeginArray();
            while (NextElement()) Skip();
            break;
        case Kind::String: String(); break;
        case Kind::Number: Number(); break;
        case Kind::True:
        case Kind::False: Bool(); break;
        case Kind::Null: TryNull(); break;
    }
}

void Reader::End() {
    SkipSpace();
    if (!AtEnd()) Fail("data after the value");
}

// ---- Value texts ----

std::string GuidText(const Guid& g) { return g.ToString(); }
std::string DateText(Date d) { return d.ToIsoString(); }
std::string TimeText(TimeOfDay t) { return t.ToString(); }
std::string InstantText(const Instant& i) { return i.ToIsoString(); }

std::string Base64Text(std::span<const std::uint8_t> b) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((b.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < b.size(); i += 3) {
        std::uint32_t v = static_cast<std::uint32_t>(b[i]) << 16;
        if (i + 1 < b.size()) v |= static_cast<std::uint32_t>(b[i + 1]) << 8;
        if (i + 2 < b.size()) v |= b[i + 2];
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(i + 1 < b.size() ? kAlphabet[(v >> 6) & 63] : '=');
        out.push_back(i + 2 < b.size() ? kAlphabet[v & 63] : '=');
    }
    return out;
}

bool ParseBase64Text(std::string_view s, std::vector<std::uint8_t>& out) {
    out.clear();
    if (s.size() % 4 != 0) return false;
    for (std::size_t i = 0; i < s.size(); i += 4) {
        bool last = i + 4 == s.size();
        int pad = 0;
        if (last && s[i + 3] == '=') pad = s[i + 2] == '=' ? 2 : 1;
        std::uint32_t v = 0;
        for (int k = 0; k < 4; ++k) {
            int d = k >= 4 - pad ? 0 : Base64Value(s[i + static_cast<std::size_t>(k)]);
            if (d < 0) return false;
            v = (v << 6) | static_cast<std::uint32_t>(d);
        }
        out.push_back(static_cast<std::uint8_t>(v >> 16));
        if (pad < 2) out.push_back(static_cast<std::uint8_t>(v >> 8));
        if (pad < 1) out.push_back(static_cast<std::uint8_t>(v));
    }
    return true;
}

bool ParseGuidText(std::string_view s, Guid& out) {
    if (s.size() != 36) return false;
    auto g = Guid::TryParseExact(s);
    if (!g) return false;
    out = *g;
    return true;
}

bool ParseDateText(std::string_view s, Date& out) {
    int y, m, d;
    if (s.size() != 10 || s[4] != '-' || s[7] != '-' || !ReadDigits(s, 0, 4, y) || !ReadDigits(s, 5, 2, m) ||
        !ReadDigits(s, 8, 2, d) || !Date::IsValid(y, m, d))
        return false;
    out = Date(y, m, d);
    return true;
}

bool ParseTimeText(std::string_view s, TimeOfDay& out) {
    std::size_t hourDigits = s.size() > 1 && s[1] == ':' ? 1 : 2;
    int h, m, sec;
    std::int64_t fraction;
    if (!ReadDigits(s, 0, hourDigits, h) || h > 23 || s.size() <= hourDigits || s[hourDigits] != ':' ||
        !ReadDigits(s, hourDigits + 1, 2, m) || m > 59)
        return false;
    std::size_t pos = hourDigits + 3;
    if (!SecondsAndFraction(s, pos, sec, fraction) || pos != s.size()) return false;
    out = TimeOfDay(h, m, sec, fraction);
    return true;
}

bool ParseInstantText(std::string_view s, Instant& out) {
    Date date;
    if (s.size() < 10 || !ParseDateText(s.substr(0, 10), date)) return false;
    int h = 0, m = 0, sec = 0;
    std::int64_t fraction = 0;
    std::size_t pos = 10;
    if (pos < s.size()) {
        if (s[pos] != 'T' || !ReadDigits(s, pos + 1, 2, h) || h > 23 || pos + 3 >= s.size() ||
            s[pos + 3] != ':' || !ReadDigits(s, pos + 4, 2, m) || m > 59)
            return false;
        pos += 6;
        if (!SecondsAndFraction(s, pos, sec, fraction)) return false;
    }
    std::int32_t offset;
    if (pos == s.size()) {
        offset = LocalOffsetMinutes(date, h, m, sec);
    } else if (s[pos] == 'Z' && pos + 1 == s.size() && pos > 10) {
        offset = 0;
    } else if ((s[pos] == '+' || s[pos] == '-') && pos > 10 && s.size() == pos + 6 && s[pos + 3] == ':') {
        int oh, om;
        if (!ReadDigits(s, pos + 1, 2, oh) || !ReadDigits(s, pos + 4, 2, om) || oh > 14 || om > 59)
            return false;
        offset = (oh * 60 + om) * (s[pos] == '-' ? -1 : 1);
    } else {
        return false;
    }
    try {
        out = Instant(date, TimeOfDay(h, m, sec, fraction), offset);
    } catch (const ArgumentError&) {
        return false;  // an offset beyond 14 hours, or a UTC reading outside years 1 to 9999
    }
    return true;
}

}  // namespace tavrel::json
