#pragma once
// Argon2id derivation of the sync key and the authentication proof from the shared passphrase.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tavrel::crypto {

// Argon2id costs: memory in KiB, passes, lanes. Checks nothing.
struct Argon2idParameters {
    std::int32_t MemorySizeKiB = 19456;
    std::int32_t Iterations = 2;
    std::int32_t DegreeOfParallelism = 1;
    bool operator==(const Argon2idParameters&) const = default;
    static const Argon2idParameters Default;
};

// The two 32-byte values derived from one passphrase under two salts.
struct SharingSecrets {
    std::vector<std::uint8_t> EncryptionKey;
    std::vector<std::uint8_t> AuthProof;
};

// Argon2id (version 0x13) over libargon2. Stateless.
class Argon2idKeyDerivation {
public:
    // ArgumentError when the two salts are equal (the proof would equal the key). The passphrase's UTF-8
    // bytes are taken unchanged and wiped before returning or failing.
    SharingSecrets DeriveSharingSecrets(
        std::string_view passphrase, std::span<const std::uint8_t> encryptionSalt,
        std::span<const std::uint8_t> authSalt,
        const Argon2idParameters& parameters = Argon2idParameters::Default) const;
    // As above over a passphrase buffer of the caller's, which is wiped in every case.
    static SharingSecrets DeriveAndWipe(std::span<std::uint8_t> passphraseBytes,
                                        std::span<const std::uint8_t> encryptionSalt,
                                        std::span<const std::uint8_t> authSalt,
                                        const Argon2idParameters& parameters);
    // One 32-byte Argon2id output; ArgumentError with the library's message when it cannot run.
    static std::vector<std::uint8_t> Derive(std::span<const std::uint8_t> password,
                                            std::span<const std::uint8_t> salt,
                                            const Argon2idParameters& parameters);
};

}  // namespace tavrel::crypto
