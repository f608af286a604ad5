#pragma once
// The relay's sync requests over HTTP: verification, push and pull, one POST each.
#include <span>
#include <stop_token>
#include <string>
#include <vector>

#include "core/common/guid.h"
#include "core/common/http_client.h"
#include "core/sync/relay_client.h"
#include "core/sync/relay_wire.h"

namespace tavrel::core::sync {

// A thin transport: it neither encrypts, batches, retries nor orders. The ridedorudure id and the token go on
// each of its own requests, to the relay's addresses only, never onto the HTTP client for others to send. The
// HTTP client is not owned and must outlive this one; its options decide the schemes (https with certificates
// checked; plain http only for loopback tests) and its body cap, which must hold the relay's largest page.
class RelayHttpClient final : public IRelayClient {
public:
    // No Authorization header is sent when the token is empty.
    RelayHttpClient(http::IHttpClient& http, RelayEndpoints endpoints, Guid ridedorudureId, std::string_view token);

    // True for a success status, false for any other; a failed exchange fails.
    bool VerifyAuth(std::stop_token stop = {}) override;
    // The status error (InvalidOperationError carrying the status) for a status outside 200 to 299.
    void Push(std::span<const RemoteRecord> records, std::span<const RemoteTombstone> tombstones,
              std::stop_token stop = {}) override;
    // As Push; FormatError for a reply that is no JSON object with both lists.
    SyncPullResult Pull(std::int64_t since, std::stop_token stop = {}) override;

private:
    wire::RelayTransport transport_;
};

}  // namespace tavrel::core::sync
