/*
 * Seals payloads with AES-256-GCM through OpenSSL and converts the sealed result to and from one
 * flat byte array. On the way out, Encrypt makes an AeadEnvelope and Encode lays it out as bytes;
 * on the way in, Decode splits the bytes and Decrypt opens them. Decode checks only size and
 * version, so the content is unproven until Decrypt has verified the tag. The envelope object does
 * not carry the version byte; ReadFormatVersion gets it from the bytes.
 */
#include "crypto/aead.h"

#include <fmt/format.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>

#include "core/common/errors.h"

namespace tavrel::crypto {
namespace {

// Owns one OpenSSL context and frees it on every way out, including a throw from Check. Copying is
// deleted because two owners would free the same context twice.
struct CipherContext {
    CipherContext() : ctx(EVP_CIPHER_CTX_new()) {
        if (ctx == nullptr) throw InvalidOperationError("cannot open an AES-GCM context");
    }
    ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
    CipherContext(const CipherContext&) = delete;
    CipherContext& operator=(const CipherContext&) = delete;
    EVP_CIPHER_CTX* ctx;
};

int Length(std::size_t size) {
    // OpenSSL takes lengths as int, so a larger size would not survive the cast.
    if (size > static_cast<std::size_t>(INT32_MAX)) throw ArgumentError("input too long for AES-GCM");
    return static_cast<int>(size);
}

void Check(int ok, const char* what) {
    // OpenSSL reports success as 1 and failure as 0 or a negative value, so testing for nonzero
    // would not do.
    if (ok != 1) throw InvalidOperationError(fmt::format("AES-GCM {} failed", what));
}

// The reference points into the shared array, so the envelope must outlive its use.
const Bytes& Part(const std::shared_ptr<const Bytes>& part, const char* name) {
    if (!part) throw ArgumentError(fmt::format("envelope: the {} is missing", name));
    return *part;
}

}  // namespace

void AesGcmCipher::RequireKeySize(ByteView key) {
    // OpenSSL gets only a pointer to the key and reads 32 bytes from it, so a shorter key would be
    // read past its end.
    if (key.size() != kKeySize)
        throw ArgumentError(fmt::format("key: expected {} bytes, got {}", kKeySize, key.size()));
}

AeadEnvelope AesGcmCipher::Encrypt(ByteView key, ByteView plaintext, ByteView associatedData) const {
    RequireKeySize(key);
    // GCM breaks down when a nonce repeats under one key, so each call draws a new one and gives
    // up if no random bytes are available.
    auto nonce = std::make_shared<Bytes>(kNonceSize);
    if (RAND_bytes(nonce->data(), static_cast<int>(kNonceSize)) != 1)
        throw InvalidOperationError("no random nonce available");
    // GCM adds no padding: the ciphertext is as long as the plaintext, and an empty plaintext
    // still gets a tag.
    auto ciphertext = std::make_shared<Bytes>(plaintext.size());
    auto tag = std::make_shared<Bytes>(kTagSize);

    CipherContext c;
    int len = 0;
    // The order is fixed: choose the cipher, set the nonce length, then hand over key and nonce,
    // which are read according to those settings.
    Check(EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr), "init");
    Check(EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceSize), nullptr), "nonce");
    Check(EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, key.data(), nonce->data()), "key");
    // A null output marks the input as associated data, which the tag covers but which is not
    // encrypted. It has to go in before the payload.
    if (!associatedData.empty())
        Check(EVP_EncryptUpdate(c.ctx, nullptr, &len, associatedData.data(), Length(associatedData.size())),
              "aad");
    if (!plaintext.empty())
        Check(EVP_EncryptUpdate(c.ctx, ciphertext->data(), &len, plaintext.data(), Length(plaintext.size())),
              "encrypt");
    Check(EVP_EncryptFinal_ex(c.ctx, ciphertext->data() + ciphertext->size(), &len), "final");
    // The tag exists only once the final call has succeeded.
    Check(EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize), tag->data()), "tag");
    return AeadEnvelope(std::move(nonce), std::move(ciphertext), std::move(tag));
}

Bytes AesGcmCipher::Decrypt(ByteView key, const AeadEnvelope& envelope, ByteView associatedData) const {
    RequireKeySize(key);
    const Bytes& nonce = Part(envelope.Nonce, "nonce");
    const Bytes& ciphertext = Part(envelope.Ciphertext, "ciphertext");
    const Bytes& tag = Part(envelope.Tag, "tag");
    // OpenSSL would take other nonce lengths and a shortened tag; both weaken the seal.
    if (nonce.size() != kNonceSize)
        throw ArgumentError(
            fmt::format("envelope: expected a {}-byte nonce, got {}", kNonceSize, nonce.size()));
    if (tag.size() != kTagSize)
        throw ArgumentError(fmt::format("envelope: expected a {}-byte tag, got {}", kTagSize, tag.size()));

    Bytes plaintext(ciphertext.size());
    CipherContext c;
    int len = 0;
    // Mirrors the steps in Encrypt; the same key, nonce and associated data are needed for the tag
    // to match.
    Check(EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr), "init");
    Check(EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceSize), nullptr), "nonce");
    Check(EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, key.data(), nonce.data()), "key");
    if (!associatedData.empty())
        Check(EVP_DecryptUpdate(c.ctx, nullptr, &len, associatedData.data(), Length(associatedData.size())),
              "aad");
    if (!ciphertext.empty())
        Check(EVP_DecryptUpdate(c.ctx, plaintext.data(), &len, ciphertext.data(), Length(ciphertext.size())),
              "decrypt");
    // The expected tag must be set before the final call, which compares it. The cast is there
    // because the control function takes a non-const pointer; setting the tag only reads from it.
    Check(EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize),
                              const_cast<std::uint8_t*>(tag.data())),
          "tag");
    // The update above has already written plaintext that is not yet verified, so it is zeroed on
    // a mismatch and never returned. A wrong key, different associated data or a changed byte all
    // end here, as FormatError rather than the error Check throws.
    if (EVP_DecryptFinal_ex(c.ctx, plaintext.data() + plaintext.size(), &len) != 1) {
        std::fill(plaintext.begin(), plaintext.end(), std::uint8_t{0});
        throw FormatError("the sealed payload does not verify");
    }
    return plaintext;
}

std::uint8_t SyncEnvelopeCodecV1::ReadFormatVersion(ByteView bytes) {
    if (bytes.size() < kHeaderSize)
        throw FormatError(fmt::format("envelope of {} bytes is shorter than {}", bytes.size(), kHeaderSize));
    return bytes[0];
}

Bytes SyncEnvelopeCodecV1::Encode(const AeadEnvelope& envelope) const {
    const Bytes& nonce = Part(envelope.Nonce, "nonce");
    const Bytes& ciphertext = Part(envelope.Ciphertext, "ciphertext");
    const Bytes& tag = Part(envelope.Tag, "tag");
    // These two size checks keep the copies below inside their fixed slots; a longer nonce would
    // run into the tag.
    if (nonce.size() != AesGcmCipher::kNonceSize)
        throw ArgumentError(
            fmt::format("envelope: nonce must be {} bytes, got {}", AesGcmCipher::kNonceSize, nonce.size()));
    if (tag.size() != AesGcmCipher::kTagSize)
        throw ArgumentError(
            fmt::format("envelope: tag must be {} bytes, got {}", AesGcmCipher::kTagSize, tag.size()));
    // Byte 0 is the version, 1 to 12 the nonce, 13 to 28 the tag, and the ciphertext starts at 29.
    // Five bytes of ciphertext make 34 bytes.
    Bytes out(ciphertext.size() + kHeaderSize);
    out[0] = 1;
    std::copy(nonce.begin(), nonce.end(), out.begin() + 1);
    std::copy(tag.begin(), tag.end(), out.begin() + 13);
    std::copy(ciphertext.begin(), ciphertext.end(), out.begin() + kHeaderSize);
    return out;
}

AeadEnvelope SyncEnvelopeCodecV1::Decode(ByteView bytes) const {
    if (bytes.size() < kHeaderSize)
        throw FormatError(fmt::format("envelope of {} bytes is shorter than {}", bytes.size(), kHeaderSize));
    // The limit includes the header and is itself accepted: 16777216 bytes in all, 16777187 of
    // them ciphertext.
    if (bytes.size() > kMaxEnvelopeSize)
        throw FormatError(
            fmt::format("envelope of {} bytes is longer than {}", bytes.size(), kMaxEnvelopeSize));
    // Both versions are split at the same offsets below.
    if (bytes[0] != 1 && bytes[0] != 2)
        throw NotSupportedError(
            fmt::format("envelope versions {} and {} are read, found {}. The sender runs a newer version.", 1,
                        2, bytes[0]));
    // The constructor takes nonce, ciphertext, tag, while the bytes hold the tag before the
    // ciphertext. Each part is copied, so the input may go away afterwards; 29 bytes exactly give
    // an empty ciphertext.
    return AeadEnvelope(std::make_shared<Bytes>(bytes.begin() + 1, bytes.begin() + 13),
                        std::make_shared<Bytes>(bytes.begin() + kHeaderSize, bytes.end()),
                        std::make_shared<Bytes>(bytes.begin() + 13, bytes.begin() + kHeaderSize));
}

}  // namespace tavrel::crypto
