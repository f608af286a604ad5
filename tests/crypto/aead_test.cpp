/*
 * Covers the path of a sync payload: AesGcmCipher seals plain bytes into an envelope of nonce,
 * ciphertext and tag, and SyncEnvelopeCodecV1 lays that envelope out as bytes and reads it back.
 * The codec checks only length and version; whether the content is genuine shows first in Decrypt,
 * which needs the same key and the same associated data as the seal. The kind of exception matters
 * to callers: ArgumentError for a part or key of the wrong size, FormatError for wire bytes of the
 * wrong length or a failed authentication, NotSupportedError for an unknown version.
 */
#include "crypto/aead.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "core/common/errors.h"

namespace tavrel::crypto {
namespace {

// Equal arguments give equal keys, so separate Key() calls can seal and open the same envelope,
// while Key(8) is a different key of valid size.
Bytes Key(std::uint8_t fill = 7, std::size_t size = 32) { return Bytes(size, fill); }
Bytes Text(std::string_view s) { return Bytes(s.begin(), s.end()); }

TEST(AesGcmCipherTest, SealsAndOpensWithTheSameAssociatedData) {
    const AesGcmCipher cipher;
    for (const Bytes& plain : {Bytes{}, Text("{\"Name\":\"Ada\"}"), Bytes(100000, 0x5a)}) {
        const AeadEnvelope env = cipher.Encrypt(Key(), plain, Text("1|Person|id"));
        EXPECT_EQ(env.Nonce->size(), 12u);
        EXPECT_EQ(env.Tag->size(), 16u);
        // GCM does not pad, so the ciphertext is as long as the payload. An empty payload still
        // gets a nonce and a tag, and its associated data is authenticated.
        EXPECT_EQ(env.Ciphertext->size(), plain.size());
        EXPECT_EQ(cipher.Decrypt(Key(), env, Text("1|Person|id")), plain);
    }
}

TEST(AesGcmCipherTest, TwoSealsOfOnePayloadDifferAndBothOpen) {
    const AesGcmCipher cipher;
    const Bytes plain = Text("same payload");
    const AeadEnvelope a = cipher.Encrypt(Key(), plain, {});
    const AeadEnvelope b = cipher.Encrypt(Key(), plain, {});
    // Each seal needs a fresh nonce: repeating one under the same key would repeat the keystream
    // and break GCM's guarantees. The differing ciphertexts follow from it.
    EXPECT_NE(*a.Nonce, *b.Nonce);
    EXPECT_NE(*a.Ciphertext, *b.Ciphertext);
    EXPECT_EQ(cipher.Decrypt(Key(), a, {}), plain);
    EXPECT_EQ(cipher.Decrypt(Key(), b, {}), plain);
}

// Each case alters one thing of a sealed envelope; none may open.
TEST(AesGcmCipherTest, RefusesAlteredOrMisshapenEnvelopes) {
    const AesGcmCipher cipher;
    const Bytes aad = Text("2|Person|3f1c|1700000000000|9a2b");
    const AeadEnvelope good = cipher.Encrypt(Key(), Text("payload"), aad);
    // The envelope holds its parts through shared pointers, so the change is made to copies.
    // Editing the parts in place would spoil the good envelope for the cases that follow.
    auto with = [&](auto change) {
        Bytes n = *good.Nonce, c = *good.Ciphertext, t = *good.Tag;
        change(n, c, t);
        return AeadEnvelope(std::make_shared<Bytes>(n), std::make_shared<Bytes>(c),
                            std::make_shared<Bytes>(t));
    };
    Bytes changedAad = aad;
    // Turns the "P" of "Person" into "Q", leaving the length alone.
    changedAad[2] ^= 1;
    EXPECT_THROW(cipher.Decrypt(Key(), good, changedAad), FormatError) << "one changed associated-data byte";
    EXPECT_THROW(cipher.Decrypt(Key(), good, {}), FormatError) << "missing associated data";
    EXPECT_THROW(cipher.Decrypt(Key(8), good, aad), FormatError) << "another key";
    EXPECT_THROW(cipher.Decrypt(Key(), with([](Bytes&, Bytes& c, Bytes&) { c[0] ^= 1; }), aad), FormatError);
    EXPECT_THROW(cipher.Decrypt(Key(), with([](Bytes&, Bytes&, Bytes& t) { t[15] ^= 1; }), aad), FormatError);
    // OpenSSL itself would accept a truncated tag and another nonce length.
    EXPECT_THROW(cipher.Decrypt(Key(), with([](Bytes&, Bytes&, Bytes& t) { t.resize(12); }), aad),
                 ArgumentError);
    EXPECT_THROW(cipher.Decrypt(Key(), with([](Bytes& n, Bytes&, Bytes&) { n.resize(11); }), aad),
                 ArgumentError);
    EXPECT_THROW(cipher.Decrypt(Key(), with([](Bytes& n, Bytes&, Bytes&) { n.push_back(0); }), aad),
                 ArgumentError);
}

TEST(AesGcmCipherTest, KeyMustHave32Bytes) {
    const AesGcmCipher cipher;
    // Sealed under a valid key, so that Decrypt below has nothing but the key size to object to.
    const AeadEnvelope env = cipher.Encrypt(Key(), Text("x"), {});
    for (std::size_t size : {0u, 31u, 33u}) {
        EXPECT_THROW(cipher.Encrypt(Key(7, size), Text("x"), {}), ArgumentError) << size;
        EXPECT_THROW(cipher.Decrypt(Key(7, size), env, {}), ArgumentError) << size;
    }
}

// Filler with a chosen first byte, not a real seal. Decode does no authentication and accepts it;
// Decrypt would not. A total of zero has no room for the version and stays empty.
Bytes EnvelopeBytes(std::size_t total, std::uint8_t version) {
    Bytes b(total, 0xab);
    if (!b.empty()) b[0] = version;
    return b;
}

// Format stands for a FormatError and NotSupported for a NotSupportedError.
struct DecodeCase {
    const char* name;
    std::size_t size;
    std::uint8_t version;
    enum { Ok, Format, NotSupported } outcome;
};

TEST(SyncEnvelopeCodecTest, DecodeChecksLengthThenVersion) {
    const SyncEnvelopeCodecV1 codec;
    const std::size_t max = std::size_t{1} << 24;
    // The smallest envelope is 1 version byte + 12 nonce + 16 tag = 29 bytes, and the largest is
    // 2^24 bytes inclusive. Where both length and version are bad, the length decides, so 28 bytes
    // with version 3 is a format error.
    const DecodeCase cases[] = {
        {"28 bytes", 28, 1, DecodeCase::Format},
        {"29 bytes, empty ciphertext", 29, 1, DecodeCase::Ok},
        {"2^24 bytes", max, 1, DecodeCase::Ok},
        {"2^24 + 1 bytes", max + 1, 1, DecodeCase::Format},
        {"version 0", 40, 0, DecodeCase::NotSupported},
        {"version 2", 40, 2, DecodeCase::Ok},
        {"version 3", 40, 3, DecodeCase::NotSupported},
        {"too short before version", 28, 3, DecodeCase::Format},
        {"too long before version", max + 1, 3, DecodeCase::Format},
    };
    for (const auto& c : cases) {
        const Bytes bytes = EnvelopeBytes(c.size, c.version);
        switch (c.outcome) {
            case DecodeCase::Ok: {
                const AeadEnvelope env = codec.Decode(bytes);
                EXPECT_EQ(env.Ciphertext->size(), c.size - 29) << c.name;
                Bytes again = codec.Encode(env);
                EXPECT_EQ(again[0], 1) << c.name;
                // Encode writes version 1 whatever was decoded, so the case's own version is put
                // back before the whole buffers are compared. For a version 2 envelope only this
                // byte differs.
                again[0] = c.version;
                EXPECT_EQ(again, bytes) << c.name;
                break;
            }
            case DecodeCase::Format:
                EXPECT_THROW(codec.Decode(bytes), FormatError) << c.name;
                break;
            case DecodeCase::NotSupported:
                EXPECT_THROW(codec.Decode(bytes), NotSupportedError) << c.name;
                break;
        }
        // ReadFormatVersion checks just the minimum length. It returns 0 or 3 without complaint
        // and has no upper limit, so a caller still needs Decode to learn whether the envelope is
        // acceptable.
        if (c.size >= 29)
            EXPECT_EQ(SyncEnvelopeCodecV1::ReadFormatVersion(bytes), c.version) << c.name;
        else
            EXPECT_THROW(SyncEnvelopeCodecV1::ReadFormatVersion(bytes), FormatError) << c.name;
    }
}

TEST(SyncEnvelopeCodecTest, WireOrderIsNonceTagCiphertextAndDecodeCopies) {
    const SyncEnvelopeCodecV1 codec;
    // The constructor takes nonce, ciphertext, tag, but on the wire the tag comes before the
    // ciphertext. Offsets are 0 for the version, 1 to 12 nonce, 13 to 28 tag, and 29 onwards
    // ciphertext; three letters make 32 bytes.
    const AeadEnvelope env(std::make_shared<Bytes>(12, 0x11), std::make_shared<Bytes>(Text("abc")),
                           std::make_shared<Bytes>(16, 0x22));
    Bytes wire = codec.Encode(env);
    ASSERT_EQ(wire.size(), 32u);
    EXPECT_EQ(wire[0], 1);
    EXPECT_EQ(wire[1], 0x11);
    EXPECT_EQ(wire[13], 0x22);
    EXPECT_EQ(wire[29], 'a');
    const AeadEnvelope back = codec.Decode(wire);
    // Overwriting the wire after decoding shows that the envelope owns its bytes, so the caller
    // may reuse or free the buffer.
    wire[29] = 'z';
    EXPECT_EQ(*back.Ciphertext, Text("abc"));
    EXPECT_EQ(*back.Nonce, *env.Nonce);
    EXPECT_EQ(*back.Tag, *env.Tag);
}

TEST(SyncEnvelopeCodecTest, EncodeRefusesAShortNonceOrTagButNotALongCiphertext) {
    const SyncEnvelopeCodecV1 codec;
    auto env = [](std::size_t nonce, std::size_t tag, std::size_t text = 1) {
        return AeadEnvelope(std::make_shared<Bytes>(nonce), std::make_shared<Bytes>(text),
                            std::make_shared<Bytes>(tag));
    };
    EXPECT_THROW(codec.Encode(env(11, 16)), ArgumentError);
    EXPECT_THROW(codec.Encode(env(12, 15)), ArgumentError);
    // 2^24 - 28 bytes of ciphertext plus the 29 others make 2^24 + 1, one more than Decode takes.
    // The longest ciphertext that survives a round trip is therefore 2^24 - 29 bytes.
    const Bytes big = codec.Encode(env(12, 16, (std::size_t{1} << 24) - 28));
    EXPECT_EQ(big.size(), (std::size_t{1} << 24) + 1);
    EXPECT_THROW(codec.Decode(big), FormatError);
}

// The call must throw; a null absent skips the check for a value that must not appear.
struct MessageCase {
    const char* name;
    std::function<void()> call;
    std::vector<std::string> values;  // in the order the message gives them
    const char* absent = nullptr;     // a value of a later check, which must not speak
};

// Each failure names what it expected and what it found, in that order; where two checks fail, the first one
// in order speaks.
TEST(SyncEnvelopeCodecTest, FailuresCarryTheirValuesInOrder) {
    const AesGcmCipher cipher;
    const SyncEnvelopeCodecV1 codec;
    const AeadEnvelope sealed = cipher.Encrypt(Key(), Text("x"), {});
    auto env = [](std::size_t nonce, std::size_t tag) {
        return AeadEnvelope(std::make_shared<Bytes>(nonce), std::make_shared<Bytes>(1),
                            std::make_shared<Bytes>(tag));
    };
    const std::size_t max = std::size_t{1} << 24;
    // The lambdas hold the cipher, codec and envelope by reference, so the table may not outlive
    // this test. In "nonce before tag" both sizes are wrong, and 15, the tag's size, must stay out
    // of the message.
    const MessageCase cases[] = {
        {"short key, encrypt", [&] { cipher.Encrypt(Key(7, 31), Text("x"), {}); }, {"key", "32", "31"}},
        {"long key, decrypt", [&] { cipher.Decrypt(Key(7, 33), sealed, {}); }, {"key", "32", "33"}},
        {"short nonce", [&] { codec.Encode(env(11, 16)); }, {"envelope", "12", "11"}},
        {"short tag", [&] { codec.Encode(env(12, 15)); }, {"envelope", "16", "15"}},
        {"nonce before tag", [&] { codec.Encode(env(11, 15)); }, {"envelope", "12", "11"}, "15"},
        {"short input, version", [&] { SyncEnvelopeCodecV1::ReadFormatVersion(EnvelopeBytes(28, 1)); }, {"28", "29"}},
        {"short input, decode", [&] { codec.Decode(EnvelopeBytes(28, 1)); }, {"28", "29"}},
        {"long input", [&] { codec.Decode(EnvelopeBytes(max + 1, 1)); }, {"16777217", "16777216"}},
        {"version 3", [&] { codec.Decode(EnvelopeBytes(40, 3)); }, {"1", "2", "3"}},
    };
    for (const MessageCase& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.name << ": no failure";
        } catch (const std::exception& e) {
            const std::string message = e.what();
            std::size_t at = 0;
            for (const std::string& value : c.values) {
                // Each search starts behind the previous match, which is what enforces the order:
                // "29 ... 28" would fail for the values 28, 29. The check for npos has to come
                // before the addition, which would otherwise wrap round to a small index.
                at = message.find(value, at);
                ASSERT_NE(at, std::string::npos) << c.name << ": " << message << " lacks " << value;
                at += value.size();
            }
            if (c.absent) {
                EXPECT_EQ(message.find(c.absent), std::string::npos) << c.name << ": " << message;
            }
        }
    }
}

TEST(SyncEnvelopeCodecTest, SealedEnvelopeSurvivesTheWire) {
    const AesGcmCipher cipher;
    const SyncEnvelopeCodecV1 codec;
    const Bytes aad = Text("1|Person|id");
    // With no ciphertext the wire is just the 29 fixed bytes, and opening it still verifies the
    // tag.
    const Bytes wire = codec.Encode(cipher.Encrypt(Key(), Text(""), aad));
    EXPECT_EQ(wire.size(), 29u);
    EXPECT_TRUE(cipher.Decrypt(Key(), codec.Decode(wire), aad).empty());
}

// The two associated-data forms: version 1 binds type and id, version 2 also the clock value and the author.
// A payload opens only under the exact form it was sealed with.
TEST(SyncEnvelopeCodecTest, EachVersionOpensOnlyUnderItsOwnAssociatedData) {
    const AesGcmCipher cipher;
    const SyncEnvelopeCodecV1 codec;
    const char* id = "3f2504e0-4f89-11d3-9a0c-0305e82c3301";
    // The fields are joined by "|" and begin with the version number. The last two variants change
    // one field each, the clock by one and the author to zeros, so a refusal can be traced to that
    // field.
    const Bytes v1 = Text(std::string("1|Person|") + id);
    const Bytes v2 = Text(std::string("2|Person|") + id + "|112233445566778899|7c9e6679-7425-40de-944b-e07fc1f90ae7");
    const Bytes v2OtherClock =
        Text(std::string("2|Person|") + id + "|112233445566778900|7c9e6679-7425-40de-944b-e07fc1f90ae7");
    const Bytes v2OtherAuthor =
        Text(std::string("2|Person|") + id + "|112233445566778899|00000000-0000-0000-0000-000000000000");
    for (std::uint8_t version : {1, 2}) {
        const Bytes& bound = version == 1 ? v1 : v2;
        Bytes wire = codec.Encode(cipher.Encrypt(Key(), Text("{}"), bound));
        // Done after sealing, because Encode writes 1. Decrypt never sees this byte; the version
        // is bound only through the number that opens the associated data, so a reader has to
        // build that text from the version it read.
        wire[0] = version;
        ASSERT_EQ(SyncEnvelopeCodecV1::ReadFormatVersion(wire), version);
        const AeadEnvelope env = codec.Decode(wire);
        EXPECT_EQ(cipher.Decrypt(Key(), env, bound), Text("{}"));
        for (const Bytes* other : {&v1, &v2, &v2OtherClock, &v2OtherAuthor}) {
            // Compares addresses, to skip the one form the payload was sealed with.
            if (other != &bound) {
                EXPECT_THROW(cipher.Decrypt(Key(), env, *other), FormatError) << int(version);
            }
        }
    }
}

}  // namespace
}  // namespace tavrel::crypto
