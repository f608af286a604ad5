#pragma once
// The single record of the ridedorudure's own data.
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "core/common/reflect.h"
#include "core/common/types.h"

namespace tavrel::core::entities {

#define TAVREL_FIELDS_RidedorudureProfile(X)   \
    X(Guid, Id)                                \
    X(Text, Code)                              \
    X(Text, Name)                              \
    X(Text, Number)                            \
    X(Text, Language)                          \
    X(Text, Country)                           \
    X(Text, KingdomHallAddress)                \
    X(Text, Latitude)                          \
    X(Text, Longitude)                         \
    X(Text, MeetingSoftware)                   \
    X(Text, MeetingPhone)                      \
    X(Text, MeetingLink)                       \
    X(Text, MeetingId)                         \
    X(Text, MeetingPassword)                   \
    X(Text, DistrictName)                      \
    X(Text, CircuitOverseerName)               \
    X(Text, CircuitOverseerWifeName)           \
    X(Text, CircuitOverseerPhone)              \
    X(Text, CircuitOverseerEmail)              \
    X(bool, RequireAssignmentConfirmations)    \
    X(Instant, UpdatedAt)                      \
    X(Guid, UpdatedBy)

// The ridedorudure's profile; at most one is stored. MeetingPassword is kept as entered and must
// never appear in printouts, logs or messages.
struct RidedorudureProfile {
    TAVREL_FIELDS_RidedorudureProfile(TAVREL_MEMBER)

    // Three numbers drawn uniformly from 0..999 by the cryptographic random source, each written in
    // three digits, joined by hyphens: "042-907-310".
    static std::string GenerateCode();
};

namespace detail {
// Fills a buffer with random bytes.
using RandomBytes = std::function<void(std::span<std::uint8_t>)>;
// A uniform draw from 0..bound-1 by rejection sampling over 16-bit values; bound is 1..65536.
std::int32_t UniformBelow(std::int32_t bound, const RandomBytes& random);
// The code of three numbers.
std::string FormatProfileCode(std::int32_t a, std::int32_t b, std::int32_t c);
}  // namespace detail

}  // namespace tavrel::core::entities

TAVREL_REFLECT(tavrel::core::entities, RidedorudureProfile)
