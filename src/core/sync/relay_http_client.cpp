#include "core/sync/relay_http_client.h"

#include <limits>

#include "core/common/errors.h"
#include "core/sync/relay_wire.h"

namespace tavrel::core::sync {

RelayHttpClient::RelayHttpClient(http::IHttpClient& http, RelayEndpoints endpoints, Guid ridedorudureId,
                                 std::string_view token)
    : transport_(http, std::move(endpoints), wire::RequestHeaders(ridedorudureId, token)) {}

bool RelayHttpClient::VerifyAuth(std::stop_token stop) {
    return http::IsSuccess(transport_.Post(RelayEndpoints::VerifyPath, {}, std::move(stop)).Status);
}

void RelayHttpClient::Push(std::span<const RemoteRecord> records, std::span<const RemoteTombstone> tombstones,
                           std::stop_token stop) {
    std::vector<std::uint8_t> body;
    json::Writer w(body);
    w.BeginObject();
    w.Name("records");
    w.BeginArray();
    for (const RemoteRecord& record : records) wire::WriteRecord(w, record);
    w.EndArray();
    w.Name("tombstones");
    w.BeginArray();
    for (const RemoteTombstone& tombstone : tombstones) wire::WriteTombstone(w, tombstone);
    w.EndArray();
    w.EndObject();
    http::RequireSuccess(transport_.Post(RelayEndpoints::PushPath, body, std::move(stop)));
}

SyncPullResult RelayHttpClient::Pull(std::int64_t since, std::stop_token stop) {
    std::vector<std::uint8_t> body;
    json::Writer w(body);
    w.BeginObject();
    w.Name("since");
    w.Integer(since);
    w.EndObject();
    const http::HttpResponse response = transport_.Post(RelayEndpoints::PullPath, body, std::move(stop));
    http::RequireSuccess(response);

    const std::vector<std::uint8_t> text = wire::ReplyBytes(response);
    json::Reader r(text);
    if (r.Peek() != json::Reader::Kind::Object) r.Fail("a pull reply object");
    std::vector<RemoteRecord> records;
    std::vector<RemoteTombstone> tombstones;
    bool hasRecords = false, hasTombstones = false;  // a list was given, not null
    std::int64_t max = 0;
    bool hasMore = false;
    auto readList = [&r](auto& list, bool& given, auto readItem) {
        list.clear();
        given = !r.TryNull();
        if (!given) return;
        r.BeginArray();
        while (r.NextElement()) list.push_back(readItem(r));
    };
    wire::ReadMembers(r, {"records", "tombstones", "max", "hasMore"}, [&](std::size_t i) {
        switch (i) {
            case 0: readList(records, hasRecords, wire::ReadRecord); break;
            case 1: readList(tombstones, hasTombstones, wire::ReadTombstone); break;
            case 2: max = wire::ReadInteger(r, std::numeric_limits<std::int64_t>::min(),
                                            std::numeric_limits<std::int64_t>::max()); break;
            default: hasMore = wire::ReadBool(r); break;
        }
    });
    r.End();
    if (!hasRecords || !hasTombstones) throw FormatError("The pull reply lacks its records or tombstones.");
    return SyncPullResult(std::make_shared<const std::vector<RemoteRecord>>(std::move(records)),
                          std::make_shared<const std::vector<RemoteTombstone>>(std::move(tombstones)), max,
                          hasMore);
}

}  // namespace tavrel::core::sync
