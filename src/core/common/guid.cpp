/*
 * Makes, reads and prints 16-byte identifiers. Each accepted text form is reduced to 32 hex digits
 * in reading order, and FromDigits alone swaps them into the stored layout, whose first three
 * fields are little-endian; ToString applies the same swap the other way. Malformed text travels
 * up as an empty optional, and Parse is where it turns into an exception.
 */
#include "core/common/guid.h"

#include <openssl/rand.h>

#include "core/common/errors.h"
#include "core/common/text_scan.h"

namespace tavrel {
namespace {

// Reads 32 hex digits in text order (the D form's digit order) into the mixed-endian layout.
std::optional<Guid> FromDigits(std::string_view digits) {
    if (digits.size() != 32) return std::nullopt;
    std::array<std::uint8_t, 16> text{};
    for (int i = 0; i < 16; ++i) {
        int hi = HexDigitValue(digits[2 * i]), lo = HexDigitValue(digits[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        text[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    // Text starting 00112233-4455-6677 is stored as 33 22 11 00 55 44 77 66; the last eight bytes
    // keep their order.
    std::array<std::uint8_t, 16> b{};
    b[0] = text[3]; b[1] = text[2]; b[2] = text[1]; b[3] = text[0];
    b[4] = text[5]; b[5] = text[4];
    b[6] = text[7]; b[7] = text[6];
    for (int i = 8; i < 16; ++i) b[i] = text[i];
    return Guid::FromBytes(b);
}

std::optional<Guid> FromDForm(std::string_view s) {
    // Dashes are checked by position here; one elsewhere ends up among the digits and FromDigits
    // refuses it.
    if (s.size() != 36 || s[8] != '-' || s[13] != '-' || s[18] != '-' || s[23] != '-') return std::nullopt;
    std::array<char, 32> digits;
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (i != 8 && i != 13 && i != 18 && i != 23) digits[n++] = s[i];
    return FromDigits(std::string_view(digits.data(), digits.size()));
}

// {0x00000000,0x0000,0x0000,{0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00}}
std::optional<Guid> FromXForm(std::string_view s) {
    std::string compact;
    for (char c : s)
        if (!IsAsciiSpace(c)) compact.push_back(c);
    std::string_view v = compact;
    // Consumes the literal only on a match, so a failed try leaves v in place for the next
    // alternative, as hex needs for 0x and 0X.
    auto expect = [&](std::string_view lit) {
        if (v.substr(0, lit.size()) != lit) return false;
        v.remove_prefix(lit.size());
        return true;
    };
    auto hex = [&](std::size_t maxDigits, std::string& out) {
        if (!(expect("0x") || expect("0X"))) return false;
        std::size_t n = 0;
        while (n < v.size() && HexDigitValue(v[n]) >= 0) ++n;
        // The whole run of digits is counted first, so an overlong number fails instead of being
        // cut. Shorter ones are padded on the left: 0x1f in the first field becomes 0000001f.
        if (n == 0 || n > maxDigits) return false;
        out.append(maxDigits - n, '0');
        out.append(v.substr(0, n));
        v.remove_prefix(n);
        return true;
    };
    std::string digits;
    if (!expect("{") || !hex(8, digits) || !expect(",") || !hex(4, digits) || !expect(",") || !hex(4, digits) ||
        !expect(",{"))
        return std::nullopt;
    for (int i = 0; i < 8; ++i) {
        if (!hex(2, digits)) return std::nullopt;
        if (i < 7 && !expect(",")) return std::nullopt;
    }
    if (!expect("}}") || !v.empty()) return std::nullopt;
    return FromDigits(digits);
}

}  // namespace

Guid Guid::NewGuid() {
    std::array<std::uint8_t, 16> b{};
    if (RAND_bytes(b.data(), static_cast<int>(b.size())) != 1) throw Error("The random source failed.");
    // b[7] is the high byte of the little-endian third field, so the version digit 4 is printed
    // first in the third group.
    b[7] = static_cast<std::uint8_t>((b[7] & 0x0F) | 0x40);
    b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);
    return Guid(b);
}

std::optional<Guid> Guid::TryParseExact(std::string_view text) { return FromDForm(text); }

std::optional<Guid> Guid::TryParse(std::string_view text) {
    text = TrimAsciiSpace(text);
    if (text.size() == 32) return FromDigits(text);
    if (text.size() == 36) return FromDForm(text);
    if (text.size() == 38 && ((text.front() == '{' && text.back() == '}') || (text.front() == '(' && text.back() == ')')))
        return FromDForm(text.substr(1, 36));
    // The shortest X form has 47 characters, so the length tests above never take one away.
    if (!text.empty() && text.front() == '{') return FromXForm(text);
    return std::nullopt;
}

Guid Guid::Parse(std::string_view text) {
    if (auto g = TryParse(text)) return *g;
    throw FormatError("The text is not a valid identifier.");
}

std::string Guid::ToString() const {
    static constexpr char kHex[] = "0123456789abcdef";
    const auto& b = bytes_;
    const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    std::string s;
    s.reserve(36);
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) s.push_back('-');
        s.push_back(kHex[b[order[i]] >> 4]);
        s.push_back(kHex[b[order[i]] & 0x0F]);
    }
    return s;
}

}  // namespace tavrel
