/*
 * Checks how a passphrase becomes two secrets through Argon2id: an encryption key from the first
 * salt and an authentication proof from the second. Derive is the single computation,
 * DeriveSharingSecrets runs it for both salts, and DeriveAndWipe also clears the caller's
 * passphrase buffer. Fixed vectors tie the results to the reference tool; the other tests compare
 * derived values with each other.
 */
#include "crypto/key_derivation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/common/errors.h"

namespace tavrel::crypto {
namespace {

using Bytes = std::vector<std::uint8_t>;
Bytes Text(std::string_view s) { return Bytes(s.begin(), s.end()); }
// Reads two digits per byte, "ec" giving 236, and so expects an even number of digits.
Bytes Hex(std::string_view hex) {
    Bytes out;
    for (std::size_t i = 0; i < hex.size(); i += 2)
        out.push_back(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    return out;
}

// Small costs keep the tests quick; the vectors come from the reference argon2 tool (-id -t 2 -m 10 -p 1 -l
// 32).
const Argon2idParameters kSmall{1024, 2, 1};

TEST(Argon2idTest, MatchesTheReferenceVectors) {
    EXPECT_EQ(Argon2idKeyDerivation::Derive(Text("password"), Text("somesalt"), kSmall),
              Hex("ec57ec9c0eaf51eeea2e92ffdcaa9cdee478f1927215b515b7b8d66657f41ed9"));
    const SharingSecrets s = Argon2idKeyDerivation().DeriveSharingSecrets(
        "correct horse", Text("saltsaltsalt1234"), Text("somesalt"), kSmall);
    EXPECT_EQ(s.EncryptionKey, Hex("fa59a662ddb3e1932b2ca21a8989b1d67ff2bfbea6883b3cf4387c333e0b0724"));
    // Shows which salt serves which secret: the proof equals a plain derivation with the second
    // salt.
    EXPECT_EQ(s.AuthProof, Argon2idKeyDerivation::Derive(Text("correct horse"), Text("somesalt"), kSmall));
}

TEST(Argon2idTest, DefaultParameters) {
    // The fields are memory in KiB, passes and lanes, so the default is 19 MiB, two passes and one
    // lane. Changing it changes every secret derived with it.
    EXPECT_EQ(Argon2idParameters::Default, (Argon2idParameters{19456, 2, 1}));
}

TEST(Argon2idTest, EqualSaltsAreRefused) {
    const Argon2idKeyDerivation kdf;
    // With equal salts both secrets would be the same bytes, and handing over the proof would hand
    // over the encryption key. Two empty salts are equal too, while a difference in length alone
    // is enough to pass.
    EXPECT_THROW(kdf.DeriveSharingSecrets("pass", Bytes(16, 3), Bytes(16, 3), kSmall), ArgumentError);
    EXPECT_THROW(kdf.DeriveSharingSecrets("pass", {}, {}, kSmall), ArgumentError);
    EXPECT_NO_THROW(kdf.DeriveSharingSecrets("pass", Bytes(16, 3), Bytes(17, 3), kSmall));
}

TEST(Argon2idTest, EachSecretDependsOnlyOnItsSalt) {
    const Argon2idKeyDerivation kdf;
    const SharingSecrets base = kdf.DeriveSharingSecrets("pass", Bytes(16, 1), Bytes(16, 2), kSmall);
    // One salt changes at a time, so a mix-up of the two would show in the secret that should have
    // stayed the same.
    const SharingSecrets otherAuth = kdf.DeriveSharingSecrets("pass", Bytes(16, 1), Bytes(16, 9), kSmall);
    const SharingSecrets otherEnc = kdf.DeriveSharingSecrets("pass", Bytes(16, 9), Bytes(16, 2), kSmall);
    EXPECT_EQ(otherAuth.EncryptionKey, base.EncryptionKey);
    EXPECT_NE(otherAuth.AuthProof, base.AuthProof);
    EXPECT_NE(otherEnc.EncryptionKey, base.EncryptionKey);
    EXPECT_EQ(otherEnc.AuthProof, base.AuthProof);
    EXPECT_NE(base.EncryptionKey, base.AuthProof);
}

TEST(Argon2idTest, PassphraseIsTakenUnchanged) {
    const Argon2idKeyDerivation kdf;
    auto key = [&](std::string_view p) {
        return kdf.DeriveSharingSecrets(p, Bytes(16, 1), Bytes(16, 2), kSmall).EncryptionKey;
    };
    const Bytes base = key("Caf\xC3\xA9");
    EXPECT_EQ(key("Caf\xC3\xA9"), base);
    // No trimming, case folding or Unicode normalisation takes place: the last variant looks the
    // same on screen but spells the accent as a separate combining character.
    for (std::string_view other : {" Caf\xC3\xA9", "Caf\xC3\xA9 ", "caf\xC3\xA9", "Cafe\xCC\x81"})
        EXPECT_NE(key(other), base);
}

TEST(Argon2idTest, PassphraseBufferIsZeroedOnSuccessAndFailure) {
    Bytes buffer = Text("secret passphrase");
    Argon2idKeyDerivation::DeriveAndWipe(buffer, Bytes(16, 1), Bytes(16, 2), kSmall);
    EXPECT_TRUE(std::ranges::all_of(buffer, [](std::uint8_t b) { return b == 0; }));

    // The buffer is filled again because the call before has zeroed it. Zero passes and, further
    // down, equal salts make the call throw, and the wipe has to happen on those paths as well.
    buffer = Text("secret passphrase");
    EXPECT_THROW(Argon2idKeyDerivation::DeriveAndWipe(buffer, Bytes(16, 1), Bytes(16, 2), {1024, 0, 1}),
                 ArgumentError);
    EXPECT_TRUE(std::ranges::all_of(buffer, [](std::uint8_t b) { return b == 0; }));

    buffer = Text("secret passphrase");
    EXPECT_THROW(Argon2idKeyDerivation::DeriveAndWipe(buffer, Bytes(16, 1), Bytes(16, 1), kSmall),
                 ArgumentError);
    EXPECT_TRUE(std::ranges::all_of(buffer, [](std::uint8_t b) { return b == 0; }));
}

}  // namespace
}  // namespace tavrel::crypto
