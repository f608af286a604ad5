#include "core/entities/profile.h"

#include <openssl/rand.h>

#include <fmt/format.h>

#include "core/common/errors.h"

namespace tavrel::core::entities {

namespace detail {

std::int32_t UniformBelow(std::int32_t bound, const RandomBytes& random) {
    if (bound < 1 || bound > 65536) throw ArgumentError("The bound is out of range.");
    // Values at or above the largest multiple of bound would favour the small results; draw again.
    const std::uint32_t limit = 65536u - 65536u % static_cast<std::uint32_t>(bound);
    for (;;) {
        std::uint8_t bytes[2];
        random(bytes);
        std::uint32_t value = static_cast<std::uint32_t>(bytes[0]) << 8 | bytes[1];
        if (value < limit) return static_cast<std::int32_t>(value % static_cast<std::uint32_t>(bound));
    }
}

std::string FormatProfileCode(std::int32_t a, std::int32_t b, std::int32_t c) {
    return fmt::format("{:03d}-{:03d}-{:03d}", a, b, c);
}

}  // namespace detail

std::string RidedorudureProfile::GenerateCode() {
    detail::RandomBytes random = [](std::span<std::uint8_t> buffer) {
        // A failing random source would give a guessable code; report it rather than fall back.
        if (RAND_bytes(buffer.data(), static_cast<int>(buffer.size())) != 1)
            throw InvalidOperationError("The random source failed.");
    };
    std::int32_t a = detail::UniformBelow(1000, random);
    std::int32_t b = detail::UniformBelow(1000, random);
    std::int32_t c = detail::UniformBelow(1000, random);
    return detail::FormatProfileCode(a, b, c);
}

}  // namespace tavrel::core::entities
