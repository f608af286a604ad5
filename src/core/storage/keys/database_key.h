#pragma once
// The 32-byte database key and the passphrase SQLCipher gets from it: its 64 upper-case hexadecimal
// characters, first byte first, high half of each byte first. Both wipe their memory when they go; neither is
// ever put into a message.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace tavrel::core::storage {

class KeyPassphrase {
public:
    explicit KeyPassphrase(std::span<const std::uint8_t, 32> key);
    ~KeyPassphrase();
    KeyPassphrase(const KeyPassphrase&) = delete;
    KeyPassphrase& operator=(const KeyPassphrase&) = delete;
    std::string_view View() const { return {text_.data(), text_.size()}; }

private:
    std::array<char, 64> text_{};
};

class DatabaseKey {
public:
    static constexpr std::size_t kLength = 32;
    // ArgumentError naming 32 and the actual length unless the key has exactly 32 bytes.
    explicit DatabaseKey(std::span<const std::uint8_t> key);
    ~DatabaseKey();
    DatabaseKey(const DatabaseKey&) = delete;
    DatabaseKey& operator=(const DatabaseKey&) = delete;

    KeyPassphrase Passphrase() const { return KeyPassphrase(std::span<const std::uint8_t, 32>(bytes_)); }

private:
    std::array<std::uint8_t, kLength> bytes_{};
};

}  // namespace tavrel::core::storage
