/*
 * Turns one passphrase into two 32-byte secrets by running Argon2id twice, once per salt.
 * DeriveSharingSecrets copies the passphrase into a writable buffer and hands it to DeriveAndWipe,
 * which calls Derive for each salt and erases the buffer on the way out. Failures surface as
 * ArgumentError, and no state is kept between calls.
 */
#include "crypto/key_derivation.h"

#include <argon2.h>
#include <fmt/format.h>
#include <openssl/crypto.h>

#include <algorithm>

#include "core/common/errors.h"

namespace tavrel::crypto {

// 19456 KiB is 19 * 1024, so 19 MiB; the values follow the field order: memory, passes, lanes.
const Argon2idParameters Argon2idParameters::Default{19456, 2, 1};

namespace {

// Erases a borrowed buffer at scope exit, on return and on throw alike; the buffer must outlive
// it.
struct Wipe {
    std::span<std::uint8_t> bytes;
    ~Wipe() {
        // Unlike a plain memset, OPENSSL_cleanse is not optimised away when the buffer is about to
        // die.
        if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
    }
};

// With equal salts the proof would equal the key.
void RequireDistinctSalts(std::span<const std::uint8_t> encryptionSalt, std::span<const std::uint8_t> authSalt) {
    // Compares length and content, so two empty salts also count as equal and are refused.
    if (std::ranges::equal(encryptionSalt, authSalt))
        throw ArgumentError("The encryption salt and the auth salt must differ.");
}

}  // namespace

std::vector<std::uint8_t> Argon2idKeyDerivation::Derive(std::span<const std::uint8_t> password,
                                                        std::span<const std::uint8_t> salt,
                                                        const Argon2idParameters& parameters) {
    // Checked while still signed: cast to uint32_t, -1 would become 4294967295.
    if (parameters.Iterations < 1 || parameters.MemorySizeKiB < 1 || parameters.DegreeOfParallelism < 1)
        throw ArgumentError(fmt::format("Argon2id cannot run with memory {} KiB, {} iterations, {} lanes",
                                        parameters.MemorySizeKiB, parameters.Iterations,
                                        parameters.DegreeOfParallelism));
    std::vector<std::uint8_t> out(32);
    const int rc =
        argon2id_hash_raw(static_cast<std::uint32_t>(parameters.Iterations),
                          static_cast<std::uint32_t>(parameters.MemorySizeKiB),
                          static_cast<std::uint32_t>(parameters.DegreeOfParallelism), password.data(),
                          password.size(), salt.data(), salt.size(), out.data(), out.size());
    // The library has limits of its own, such as a salt of at least 8 bytes.
    if (rc != ARGON2_OK) throw ArgumentError(fmt::format("Argon2id failed: {}", argon2_error_message(rc)));
    return out;
}

SharingSecrets Argon2idKeyDerivation::DeriveAndWipe(std::span<std::uint8_t> passphraseBytes,
                                                    std::span<const std::uint8_t> encryptionSalt,
                                                    std::span<const std::uint8_t> authSalt,
                                                    const Argon2idParameters& parameters) {
    // Declared before anything that can throw, so refused salts or a failed derivation still wipe
    // the passphrase.
    Wipe wipe{passphraseBytes};
    RequireDistinctSalts(encryptionSalt, authSalt);
    SharingSecrets secrets;
    secrets.EncryptionKey = Derive(passphraseBytes, encryptionSalt, parameters);
    secrets.AuthProof = Derive(passphraseBytes, authSalt, parameters);
    return secrets;
}

SharingSecrets Argon2idKeyDerivation::DeriveSharingSecrets(std::string_view passphrase,
                                                           std::span<const std::uint8_t> encryptionSalt,
                                                           std::span<const std::uint8_t> authSalt,
                                                           const Argon2idParameters& parameters) const {
    // Equal salts are refused before any passphrase bytes are copied.
    RequireDistinctSalts(encryptionSalt, authSalt);
    std::vector<std::uint8_t> bytes(passphrase.begin(), passphrase.end());
    return DeriveAndWipe(bytes, encryptionSalt, authSalt, parameters);
}

}  // namespace tavrel::crypto
