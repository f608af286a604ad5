#pragma once
// The ridedorudure's sharing identifier, its invite in the relay's sharing directory, and the directory's client.
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/guid.h"
#include "core/common/http_client.h"
#include "core/common/types.h"
#include "core/sync/relay_client.h"
#include "core/sync/relay_wire.h"

namespace tavrel::core::sync {

struct SharingCodes {
    // Unicode white space trimmed at both ends, then lower-cased code point by code point under invariant
    // rules; inner blanks and punctuation stay. None gives the empty text.
    static std::string Normalize(const Text& text);
    // SHA-256 of Normalize(second) + "|" + Normalize(first), its first 16 bytes read as a Guid (first three
    // groups little-endian); no version or variant bits are set.
    static Guid RidedorudureId(const Text& first, const Text& second);
};

// What the directory keeps of a sharing ridedorudure. It carries no key: the proof and the two salts let another
// device check a passphrase. The byte arrays compare by identity.
struct SharingInvite {
    SharingInvite(Guid ridedorudureId, Text region, SharedBytes encryptionSalt, SharedBytes authSalt,
                  SharedBytes authProof, std::int32_t keyDerivationParametersVersion,
                  std::uint8_t syncEnvelopeFormatVersion)
        : RidedorudureId(ridedorudureId), Region(std::move(region)), EncryptionSalt(std::move(encryptionSalt)),
          AuthSalt(std::move(authSalt)), AuthProof(std::move(authProof)),
          KeyDerivationParametersVersion(keyDerivationParametersVersion),
          SyncEnvelopeFormatVersion(syncEnvelopeFormatVersion) {}

    Guid RidedorudureId;
    Text Region;
    SharedBytes EncryptionSalt;
    SharedBytes AuthSalt;
    SharedBytes AuthProof;
    std::int32_t KeyDerivationParametersVersion;
    std::uint8_t SyncEnvelopeFormatVersion;

    friend bool operator==(const SharingInvite&, const SharingInvite&) = default;
    // Never shows the salts or the proof.
    std::string ToString() const;
};

// The relay's sharing directory: register, look up and unregister invites. The token goes on each of its own
// requests only (none when empty); the HTTP client is not owned and must outlive this one.
class RelayDirectoryClient {
public:
    // The body of a lookup and of an unregistration.
    struct LookupBody {
        Guid RidedorudureId;
        Text Region;
        friend bool operator==(const LookupBody&, const LookupBody&) = default;
    };

    RelayDirectoryClient(http::IHttpClient& http, RelayEndpoints endpoints, std::string_view token);

    // The status error (InvalidOperationError carrying the status) for a status outside 200 to 299.
    void Register(const SharingInvite& invite, std::stop_token stop = {});
    // None for 404 or a reply of JSON null; the status error for another status outside 200 to 299;
    // FormatError for a reply that is no invite.
    std::optional<SharingInvite> Lookup(const Guid& ridedorudureId, const Text& region, std::stop_token stop = {});
    void Unregister(const Guid& ridedorudureId, const Text& region, std::stop_token stop = {});

    // The directory's JSON forms.
    static std::vector<std::uint8_t> ToJson(const SharingInvite& invite);
    static std::vector<std::uint8_t> ToJson(const LookupBody& body);
    // Lenient as every relay reply; none for JSON null.
    static std::optional<SharingInvite> ReadInvite(std::span<const std::uint8_t> json);

private:
    wire::RelayTransport transport_;
};

}  // namespace tavrel::core::sync
