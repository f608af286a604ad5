#pragma once
// AES-256-GCM sealing of sync payloads and the byte format of the sealed envelope.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace tavrel::crypto {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

// A sealed value: nonce, ciphertext and tag, held as given (shared, not copied).
struct AeadEnvelope {
    AeadEnvelope(std::shared_ptr<const Bytes> nonce, std::shared_ptr<const Bytes> ciphertext,
                 std::shared_ptr<const Bytes> tag)
        : Nonce(std::move(nonce)), Ciphertext(std::move(ciphertext)), Tag(std::move(tag)) {}
    std::shared_ptr<const Bytes> Nonce;
    std::shared_ptr<const Bytes> Ciphertext;
    std::shared_ptr<const Bytes> Tag;
    // Compares the arrays by identity, never by content.
    bool operator==(const AeadEnvelope&) const = default;
};

// Authenticated encryption of a payload under a 32-byte key.
class IAeadCipher {
public:
    virtual ~IAeadCipher() = default;
    virtual AeadEnvelope Encrypt(ByteView key, ByteView plaintext, ByteView associatedData) const = 0;
    virtual Bytes Decrypt(ByteView key, const AeadEnvelope& envelope, ByteView associatedData) const = 0;
};

// AES-256-GCM on OpenSSL, a fresh 12-byte nonce per call and a 16-byte tag. Stateless.
class AesGcmCipher : public IAeadCipher {
public:
    static constexpr std::size_t kKeySize = 32;
    static constexpr std::size_t kNonceSize = 12;
    static constexpr std::size_t kTagSize = 16;

    // ArgumentError unless the key has exactly 32 bytes.
    static void RequireKeySize(ByteView key);
    AeadEnvelope Encrypt(ByteView key, ByteView plaintext, ByteView associatedData) const override;
    // ArgumentError for a nonce other than 12 bytes or a tag other than 16; FormatError when the tag
    // does not verify (no plaintext is returned).
    Bytes Decrypt(ByteView key, const AeadEnvelope& envelope, ByteView associatedData) const override;
};

// The envelope's byte form.
class ISyncEnvelopeCodec {
public:
    virtual ~ISyncEnvelopeCodec() = default;
    virtual Bytes Encode(const AeadEnvelope& envelope) const = 0;
    virtual AeadEnvelope Decode(ByteView bytes) const = 0;
};

// Version byte, 12-byte nonce, 16-byte tag, ciphertext. Writes version 1, reads versions 1 and 2.
class SyncEnvelopeCodecV1 : public ISyncEnvelopeCodec {
public:
    static constexpr std::size_t kHeaderSize = 29;
    static constexpr std::size_t kMaxEnvelopeSize = std::size_t{1} << 24;

    // FormatError below 29 bytes; the version byte is returned unchecked.
    static std::uint8_t ReadFormatVersion(ByteView bytes);
    Bytes Encode(const AeadEnvelope& envelope) const override;
    AeadEnvelope Decode(ByteView bytes) const override;
};

}  // namespace tavrel::crypto
