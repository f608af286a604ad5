#include "core/sync/sharing_codes.h"

#include <fmt/format.h>

#include <array>
#include <limits>

#include "core/changes/change_keys.h"
#include "core/common/culture.h"
#include "core/common/deterministic_guid.h"
#include "core/common/errors.h"
#include "core/sync/relay_wire.h"

namespace tavrel::core::sync {

std::string SharingCodes::Normalize(const Text& text) { return text ? ToLowerInvariant(Trim(*text)) : std::string(); }

Guid SharingCodes::RidedorudureId(const Text& first, const Text& second) {
    const std::string hashed = Normalize(second) + changes::kKeySeparator + Normalize(first);
    return Guid::FromBytes(DeterministicGuid::DigestPrefix("SHA256", hashed));
}

std::string SharingInvite::ToString() const {
    return fmt::format(
        "SharingInvite {{ RidedorudureId = {}, Region = {}, EncryptionSalt = {}, AuthSalt = {}, AuthProof = {}, "
        "KeyDerivationParametersVersion = {}, SyncEnvelopeFormatVersion = {} }}",
        RidedorudureId.ToString(), Region.value_or(""), EncryptionSalt ? "byte[]" : "", AuthSalt ? "byte[]" : "",
        AuthProof ? "byte[]" : "", KeyDerivationParametersVersion, SyncEnvelopeFormatVersion);
}

RelayDirectoryClient::RelayDirectoryClient(http::IHttpClient& http, RelayEndpoints endpoints, std::string_view token)
    : transport_(http, std::move(endpoints), wire::RequestHeaders(std::nullopt, token)) {}

namespace {

// The directory key, the first members of an invite and the whole of a lookup body.
void WriteDirectoryKey(json::Writer& w, const Guid& ridedorudureId, const Text& region) {
    w.Name("ridedorudureId");
    wire::WriteGuid(w, ridedorudureId);
    w.Name("region");
    wire::WriteText(w, region);
}

}  // namespace

std::vector<std::uint8_t> RelayDirectoryClient::ToJson(const SharingInvite& invite) {
    std::vector<std::uint8_t> out;
    json::Writer w(out);
    w.BeginObject();
    WriteDirectoryKey(w, invite.RidedorudureId, invite.Region);
    w.Name("encryptionSalt");
    wire::WriteBytes(w, invite.EncryptionSalt);
    w.Name("authSalt");
    wire::WriteBytes(w, invite.AuthSalt);
    w.Name("authProof");
    wire::WriteBytes(w, invite.AuthProof);
    w.Name("keyDerivationParametersVersion");
    w.Integer(invite.KeyDerivationParametersVersion);
    w.Name("syncEnvelopeFormatVersion");
    w.Integer(invite.SyncEnvelopeFormatVersion);
    w.EndObject();
    return out;
}

std::vector<std::uint8_t> RelayDirectoryClient::ToJson(const LookupBody& body) {
    std::vector<std::uint8_t> out;
    json::Writer w(out);
    w.BeginObject();
    WriteDirectoryKey(w, body.RidedorudureId, body.Region);
    w.EndObject();
    return out;
}

std::optional<SharingInvite> RelayDirectoryClient::ReadInvite(std::span<const std::uint8_t> json) {
    json::Reader r(json);
    if (r.TryNull()) {
        r.End();
        return std::nullopt;
    }
    SharingInvite invite(Guid(), std::nullopt, nullptr, nullptr, nullptr, 0, 0);
    wire::ReadMembers(r,
                      {"ridedorudureId", "region", "encryptionSalt", "authSalt", "authProof",
                       "keyDerivationParametersVersion", "syncEnvelopeFormatVersion"},
                      [&](std::size_t i) {
                          switch (i) {
                              case 0: invite.RidedorudureId = wire::ReadGuid(r); break;
                              case 1: invite.Region = wire::ReadText(r); break;
                              case 2: invite.EncryptionSalt = wire::ReadBytes(r); break;
                              case 3: invite.AuthSalt = wire::ReadBytes(r); break;
                              case 4: invite.AuthProof = wire::ReadBytes(r); break;
                              case 5:
                                  invite.KeyDerivationParametersVersion = static_cast<std::int32_t>(
                                      wire::ReadInteger(r, std::numeric_limits<std::int32_t>::min(),
                                                        std::numeric_limits<std::int32_t>::max()));
                                  break;
                              default:
                                  invite.SyncEnvelopeFormatVersion =
                                      static_cast<std::uint8_t>(wire::ReadInteger(r, 0, 255));
                                  break;
                          }
                      });
    r.End();
    return invite;
}

void RelayDirectoryClient::Register(const SharingInvite& invite, std::stop_token stop) {
    http::RequireSuccess(transport_.Post(RelayEndpoints::RegisterPath, ToJson(invite), std::move(stop)));
}

std::optional<SharingInvite> RelayDirectoryClient::Lookup(const Guid& ridedorudureId, const Text& region,
                                                          std::stop_token stop) {
    const http::HttpResponse response =
        transport_.Post(RelayEndpoints::LookupPath, ToJson(LookupBody{ridedorudureId, region}), std::move(stop));
    if (response.Status == 404) return std::nullopt;
    http::RequireSuccess(response);
    return ReadInvite(wire::ReplyBytes(response));
}

void RelayDirectoryClient::Unregister(const Guid& ridedorudureId, const Text& region, std::stop_token stop) {
    http::RequireSuccess(
        transport_.Post(RelayEndpoints::UnregisterPath, ToJson(LookupBody{ridedorudureId, region}), std::move(stop)));
}

}  // namespace tavrel::core::sync
