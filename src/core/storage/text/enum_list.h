#pragma once
// The enumeration-set text: the decimal codes of the values in list order, joined by single commas with no
// spaces ("2,0,2"); the empty set is the empty text. Codes that name no member survive unchanged.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/common/errors.h"
#include "core/common/types.h"

namespace tavrel::core::storage {

std::string EncodeEnumCodes(std::span<const std::int32_t> codes);
// Splits at every comma, keeping empty parts. A part that is empty or not an integer (optional white space,
// an optional sign, ASCII digits, optional white space) is a FormatError; an integer outside the 32-bit range is
// an ArgumentError. The first failing part decides.
std::vector<std::int32_t> DecodeEnumCodes(std::string_view text);
// One part of the text as DecodeEnumCodes reads it.
std::int32_t ParseInvariantInt32(std::string_view text);

template <class E>
std::string EncodeEnumList(std::span<const E> values) {
    static_assert(std::is_enum_v<E> && sizeof(E) == sizeof(std::int32_t));
    std::vector<std::int32_t> codes;
    codes.reserve(values.size());
    for (E v : values) codes.push_back(static_cast<std::int32_t>(v));
    return EncodeEnumCodes(codes);
}

// ArgumentError for an absent list.
template <class E>
std::string EncodeEnumList(const List<E>& values) {
    if (values.IsNull()) throw ArgumentError("The list of values is absent.");
    return EncodeEnumList<E>(std::span<const E>(values.data(), values.size()));
}

template <class E>
std::string EncodeEnumList(const std::vector<E>& values) {
    return EncodeEnumList<E>(std::span<const E>(values.data(), values.size()));
}

// A new list; an absent or empty text gives an empty one.
template <class E>
List<E> DecodeEnumList(const Text& text) {
    static_assert(std::is_enum_v<E> && sizeof(E) == sizeof(std::int32_t));
    List<E> out;
    if (!text || text->empty()) return out;
    for (std::int32_t code : DecodeEnumCodes(*text)) out.push_back(static_cast<E>(code));
    return out;
}

}  // namespace tavrel::core::storage
