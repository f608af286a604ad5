#pragma once
#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tavrel {

// A 16-byte identifier laid out like the platform Guid: three little-endian fields, then eight bytes.
class Guid {
public:
    Guid() = default;
    // Bytes in the platform's mixed order: b[0..3], b[4..5], b[6..7] little-endian, b[8..15] as they are.
    static Guid FromBytes(const std::array<std::uint8_t, 16>& bytes) { return Guid(bytes); }
    static Guid Empty() { return Guid(); }
    static Guid NewGuid();  // random, version 4

    // Parses the N, D, B, P and X forms, either case, surrounding white space ignored.
    static std::optional<Guid> TryParse(std::string_view text);
    static Guid Parse(std::string_view text);  // FormatError when TryParse fails
    // Exactly the 36-character D form, digits of either case.
    static std::optional<Guid> TryParseExact(std::string_view text);

    const std::array<std::uint8_t, 16>& Bytes() const { return bytes_; }
    bool IsEmpty() const { return *this == Guid(); }
    std::string ToString() const;  // lower-case D form

    friend bool operator==(const Guid&, const Guid&) = default;
    friend auto operator<=>(const Guid& a, const Guid& b) { return a.bytes_ <=> b.bytes_; }

private:
    explicit Guid(const std::array<std::uint8_t, 16>& bytes) : bytes_(bytes) {}
    std::array<std::uint8_t, 16> bytes_{};
};

}  // namespace tavrel

template <>
struct std::hash<tavrel::Guid> {
    std::size_t operator()(const tavrel::Guid& g) const noexcept {
        std::size_t h = 1469598103934665603ull;
        for (auto b : g.Bytes()) h = (h ^ b) * 1099511628211ull;
        return h;
    }
};
