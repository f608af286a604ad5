#include "core/sync/relay_wire.h"

#include <fmt/format.h>

#include <limits>

#include "core/common/errors.h"
#include "core/common/text_scan.h"

namespace tavrel::core::sync::wire {
namespace {

constexpr std::int64_t kMinInt = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMaxInt = std::numeric_limits<std::int64_t>::max();

std::span<const std::uint8_t> BytesOf(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

}  // namespace

bool NameMatches(std::string_view name, std::string_view camel) { return EqualsAsciiIgnoreCase(name, camel); }

void WriteGuid(json::Writer& w, const Guid& g) { w.FormattedString(json::GuidText(g)); }

void WriteBytes(json::Writer& w, const SharedBytes& bytes) {
    if (bytes) w.FormattedString(json::Base64Text(*bytes));
    else w.Null();
}

void WriteText(json::Writer& w, const std::optional<std::string>& text) {
    if (text) w.String(*text);
    else w.Null();
}

namespace {

// The members a record and a tombstone share, in their order.
void WriteChange(json::Writer& w, const std::string& type, const std::string& id, std::int64_t hlc,
                 std::string_view actorName, const Guid& actor) {
    w.Name("entityType");
    w.String(type);
    w.Name("entityId");
    w.String(id);
    w.Name("hlcTimestamp");
    w.Integer(hlc);
    w.Name(actorName);
    WriteGuid(w, actor);
}

}  // namespace

void WriteRecord(json::Writer& w, const RemoteRecord& record) {
    w.BeginObject();
    WriteChange(w, record.EntityType, record.EntityId, record.HlcTimestamp, "updatedBy", record.UpdatedBy);
    w.Name("ciphertext");
    WriteBytes(w, record.Ciphertext);
    w.EndObject();
}

void WriteTombstone(json::Writer& w, const RemoteTombstone& tombstone) {
    w.BeginObject();
    WriteChange(w, tombstone.EntityType, tombstone.EntityId, tombstone.HlcTimestamp, "deletedBy", tombstone.DeletedBy);
    w.EndObject();
}

std::int64_t ReadInteger(json::Reader& r, std::int64_t min, std::int64_t max) {
    if (r.Peek() != json::Reader::Kind::String) return r.Integer(min, max);
    const std::size_t at = r.Offset();
    const std::string text = r.String();
    // The string must hold a JSON number and nothing else.
    if (text.empty() || IsAsciiSpace(text.front()) || IsAsciiSpace(text.back())) {
        throw FormatError(fmt::format("The JSON text at byte {} holds no number.", at));
    }
    json::Reader inner(BytesOf(text));
    std::int64_t value = inner.Integer(min, max);
    inner.End();
    return value;
}

bool ReadBool(json::Reader& r) { return r.Bool(); }

Guid ReadGuid(json::Reader& r) {
    const std::size_t at = r.Offset();
    Guid g;
    if (!json::ParseGuidText(r.String(), g)) throw FormatError(fmt::format("The JSON text at byte {} holds no Guid.", at));
    return g;
}

SharedBytes ReadBytes(json::Reader& r) {
    if (r.TryNull()) return nullptr;
    const std::size_t at = r.Offset();
    std::vector<std::uint8_t> bytes;
    if (!json::ParseBase64Text(r.String(), bytes))
        throw FormatError(fmt::format("The JSON text at byte {} holds no Base64.", at));
    return MakeSharedBytes(std::move(bytes));
}

std::optional<std::string> ReadText(json::Reader& r) {
    if (r.TryNull()) return std::nullopt;
    return r.String();
}

RemoteRecord ReadRecord(json::Reader& r) {
    RemoteRecord record({}, {}, 0, Guid(), nullptr);
    ReadMembers(r, {"entityType", "entityId", "hlcTimestamp", "updatedBy", "ciphertext"}, [&](std::size_t i) {
        switch (i) {
            case 0: record.EntityType = ReadText(r).value_or(""); break;
            case 1: record.EntityId = ReadText(r).value_or(""); break;
            case 2: record.HlcTimestamp = ReadInteger(r, kMinInt, kMaxInt); break;
            case 3: record.UpdatedBy = ReadGuid(r); break;
            default: record.Ciphertext = ReadBytes(r); break;
        }
    });
    return record;
}

RemoteTombstone ReadTombstone(json::Reader& r) {
    RemoteTombstone tombstone({}, {}, 0, Guid());
    ReadMembers(r, {"entityType", "entityId", "hlcTimestamp", "deletedBy"}, [&](std::size_t i) {
        switch (i) {
            case 0: tombstone.EntityType = ReadText(r).value_or(""); break;
            case 1: tombstone.EntityId = ReadText(r).value_or(""); break;
            case 2: tombstone.HlcTimestamp = ReadInteger(r, kMinInt, kMaxInt); break;
            default: tombstone.DeletedBy = ReadGuid(r); break;
        }
    });
    return tombstone;
}

std::vector<std::uint8_t> ReplyBytes(const http::HttpResponse& response) {
    std::string text = http::BodyText(response);
    return {text.begin(), text.end()};
}

std::vector<http::HttpHeader> RequestHeaders(const std::optional<Guid>& ridedorudureId, std::string_view token) {
    std::vector<http::HttpHeader> headers;
    if (ridedorudureId)
        headers.push_back({std::string(RelayEndpoints::RidedorudureIdHeader), json::GuidText(*ridedorudureId)});
    if (!token.empty())
        headers.push_back({std::string(RelayEndpoints::AuthorizationHeader),
                           std::string(RelayEndpoints::AuthScheme) + " " + std::string(token)});
    return headers;
}

}  // namespace tavrel::core::sync::wire
