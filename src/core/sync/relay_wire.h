#pragma once
// The relay's JSON conventions, shared by its three clients. Writing: camel-case names in field order, Guids in
// their 36-character lower-case form, bytes as standard Base64, 64-bit integers as numbers, nulls written.
// Reading is lenient: names match without regard to ASCII case, unknown members are skipped, missing members
// keep their empty value, and a number may also come as a string holding it. Everything else is strict, and a
// reply that does not fit fails with FormatError.
#include <cstdint>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/guid.h"
#include "core/common/http_client.h"
#include "core/common/json_text.h"
#include "core/sync/relay_client.h"

namespace tavrel::core::sync::wire {

void WriteGuid(json::Writer& w, const Guid& g);
void WriteBytes(json::Writer& w, const SharedBytes& bytes);  // null for none
void WriteText(json::Writer& w, const std::optional<std::string>& text);
void WriteRecord(json::Writer& w, const RemoteRecord& record);
void WriteTombstone(json::Writer& w, const RemoteTombstone& tombstone);

std::int64_t ReadInteger(json::Reader& r, std::int64_t min, std::int64_t max);
bool ReadBool(json::Reader& r);
Guid ReadGuid(json::Reader& r);  // the 36-character form only
SharedBytes ReadBytes(json::Reader& r);  // null gives none
std::optional<std::string> ReadText(json::Reader& r);
RemoteRecord ReadRecord(json::Reader& r);
RemoteTombstone ReadTombstone(json::Reader& r);

// Reads the members of an object: `member(index)` for the first name of `names` that matches without regard to
// case (it must read the value), unknown members skipped. The object must not be null.
template <class F>
void ReadMembers(json::Reader& r, std::initializer_list<std::string_view> names, F&& member);

// The reply body as UTF-8 bytes, decoded by the charset its content type names.
std::vector<std::uint8_t> ReplyBytes(const http::HttpResponse& response);

// Headers of one relay request: the ridedorudure-id header when an id is given, Authorization with the relay's
// scheme when the token is not empty.
std::vector<http::HttpHeader> RequestHeaders(const std::optional<Guid>& ridedorudureId, std::string_view token);

// The requests of one relay client: its own headers, on POSTs to the relay's addresses only.
class RelayTransport {
public:
    RelayTransport(http::IHttpClient& http, RelayEndpoints endpoints, std::vector<http::HttpHeader> headers)
        : http_(http), endpoints_(std::move(endpoints)), headers_(std::move(headers)) {}
    // An empty body is sent as no content.
    http::HttpResponse Post(std::string_view path, std::span<const std::uint8_t> body, std::stop_token stop) const {
        return http_.Post(endpoints_.Address(path), body, headers_, std::move(stop));
    }

private:
    http::IHttpClient& http_;
    RelayEndpoints endpoints_;
    std::vector<http::HttpHeader> headers_;
};

// ---- template ----

bool NameMatches(std::string_view name, std::string_view camel);

template <class F>
void ReadMembers(json::Reader& r, std::initializer_list<std::string_view> names, F&& member) {
    r.BeginObject();
    std::string name;
    while (r.NextMember(name)) {
        std::size_t index = 0;
        for (std::string_view candidate : names) {
            if (NameMatches(name, candidate)) break;
            ++index;
        }
        if (index < names.size()) member(index);
        else r.Skip();
    }
}

}  // namespace tavrel::core::sync::wire
