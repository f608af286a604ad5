#pragma once
// Byte values kept under a name in the platform's secure storage (the database key's home).
#include <cstdint>
#include <optional>
#include <span>
#include <stop_token>
#include <string_view>
#include <vector>

namespace tavrel::core::storage {

class ISecureKeyStore {
public:
    virtual ~ISecureKeyStore() = default;
    // Replaces any earlier value; InvalidOperationError when the secure storage fails.
    virtual void Store(std::string_view name, std::span<const std::uint8_t> value, std::stop_token stop = {}) = 0;
    // nullopt when nothing (or an empty text) is stored. A failure of the secure storage is an
    // InvalidOperationError, never taken for a missing value; a stored text that is not base64 is a
    // FormatError.
    virtual std::optional<std::vector<std::uint8_t>> Retrieve(std::string_view name, std::stop_token stop = {}) = 0;
    // Removing a name that holds nothing succeeds; InvalidOperationError when the secure storage fails.
    virtual void Remove(std::string_view name, std::stop_token stop = {}) = 0;
};

}  // namespace tavrel::core::storage
