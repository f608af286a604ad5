#pragma once
// A relay of our own on 127.0.0.1 for tests: sync (an append-only log per ridedorudure, pulled in pages),
// sharing directory and presence, at the addresses of RelayEndpoints. It reads request bodies strictly (exact
// member names), records every request, and has knobs and hooks for the faults a client must survive.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/common/http_client.h"
#include "core/sync/relay_client.h"
#include "support/loopback_server.h"

namespace tavrel::test {

struct RecordedRequest {
    std::string Method;
    std::string Path;
    std::multimap<std::string, std::string> Headers;  // names as sent
    std::string Body;

    // The first value of a header, matched without regard to case; none when absent.
    std::optional<std::string> Header(std::string_view name) const;
};

// One entry of a ridedorudure's log, kept as the push sent it.
struct RelayLogItem {
    std::int64_t Seq = 0;
    bool IsTombstone = false;
    std::string EntityType;
    std::string EntityId;
    std::int64_t HlcTimestamp = 0;
    std::string Actor;                      // updatedBy or deletedBy, the text as sent
    std::optional<std::string> Ciphertext;  // records: the Base64 text as sent, none for null
};

// One pull reply before it is written; a page hook may change it.
struct RelayPage {
    std::string RidedorudureId;
    std::int64_t Since = 0;
    std::vector<RelayLogItem> Items;  // written split by kind, each kind in this order
    std::int64_t Max = 0;
    bool HasMore = false;
    bool LoseReply = false;  // answer 504 instead: the client never sees the page
};

// How a pull reply is written; the default is the plain wire form.
struct PullReplyShape {
    bool PascalCaseNames = false;   // Records, HasMore, EntityType, ...
    bool NumbersAsStrings = false;  // "max":"12", "hlcTimestamp":"..."
    bool OmitMax = false;
    bool OmitHasMore = false;
    bool NullRecords = false;
    bool NullTombstones = false;
    bool OmitRecords = false;
    bool ExtraMembers = false;      // members no reader knows, at top level and in items
    bool NoContent = false;         // 204 with an empty body
};

struct TestRelayKnobs {
    std::size_t PageSize = 100;                                        // items per pull page at most
    std::size_t MaxPushItems = std::numeric_limits<std::size_t>::max();  // larger pushes get 413
    std::string RequiredToken;  // when set, a request without "Bearer <token>" gets 401
    std::map<std::string, int> StatusByPath;  // answered with this status, nothing done
    PullReplyShape PullShape;
    std::int64_t NowUnixMs = 1'700'000'000'000;  // presence's clock
};

// Options of an HTTP client that may reach the relay's plain-http loopback address.
http::HttpClientOptions LoopbackHttpOptions();

// Start binds a free port of 127.0.0.1; Stop and Base come with the listener.
class TestRelay : public LoopbackListener {
public:
    TestRelay();
    ~TestRelay() override;

    core::sync::RelayEndpoints Endpoints() const { return {Base()}; }

    void SetKnobs(TestRelayKnobs knobs);
    TestRelayKnobs Knobs();
    // Sees every pull page before it is written (reorder, repeat or drop items, lose the reply).
    void SetPageHook(std::function<void(RelayPage&)> hook);
    // Called after a push was stored, with the items it added; true loses the reply (504 after storing).
    void SetPushHook(std::function<bool(const std::vector<RelayLogItem>&)> hook);
    // Runs before any handler; true means it answered the request itself.
    void SetInterceptor(std::function<bool(const httplib::Request&, httplib::Response&)> hook);
    // Every request answered with this status and JSON body (none when empty), until the interceptor is reset.
    void AnswerAll(int status, std::string body);

    std::vector<RecordedRequest> Requests();
    std::vector<RecordedRequest> RequestsTo(std::string_view path);
    void ClearRequests();
    std::vector<RelayLogItem> Log(const std::string& ridedorudureId);
    // A registered invite as the body that registered it; none when none.
    std::optional<std::string> Invite(const std::string& ridedorudureId, const std::string& region);

private:
    bool Authorized(const httplib::Request& req, const TestRelayKnobs& knobs) const;
    void HandlePush(const httplib::Request& req, httplib::Response& res);
    void HandlePull(const httplib::Request& req, httplib::Response& res);
    void HandleRegister(const httplib::Request& req, httplib::Response& res);
    void HandleLookup(const httplib::Request& req, httplib::Response& res);
    void HandleUnregister(const httplib::Request& req, httplib::Response& res);
    void HandleHeartbeat(const httplib::Request& req, httplib::Response& res);
    void HandleList(const httplib::Request& req, httplib::Response& res);

    struct Presence {
        std::optional<std::string> Payload;  // Base64 text as sent; none for null
        std::int64_t LastSeenUnixMs = 0;
    };

    std::mutex mutex_;
    TestRelayKnobs knobs_;
    std::function<void(RelayPage&)> pageHook_;
    std::function<bool(const std::vector<RelayLogItem>&)> pushHook_;
    std::function<bool(const httplib::Request&, httplib::Response&)> interceptor_;
    std::vector<RecordedRequest> requests_;
    std::map<std::string, std::vector<RelayLogItem>> logs_;
    std::map<std::pair<std::string, std::string>, std::string> invites_;
    std::map<std::string, std::vector<std::pair<std::string, Presence>>> presence_;  // devices in first-seen order
};

}  // namespace tavrel::test
