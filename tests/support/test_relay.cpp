/*
 * Plays the sync relay for tests: an HTTP server that keeps logs, invitations and presence in
 * memory. The constructor wraps every route in the same steps: record the request, offer it to the
 * interceptor, apply a forced status, check token and id, then call the handler. Handlers read
 * bodies strictly, and a malformed one becomes status 400. Server threads and the test share the
 * state under one mutex; hooks are copied under it and called after it is released, so they may
 * call back into the relay.
 */
#include "support/test_relay.h"

#include <algorithm>
#include <chrono>
#include <span>
#include <utility>

#include "core/common/errors.h"
#include "core/common/json_text.h"
#include "core/common/text_scan.h"

namespace tavrel::test {
namespace {

using core::sync::RelayEndpoints;

// A view, not a copy: the string must outlive the reader made from it.
std::span<const std::uint8_t> BytesOf(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

std::string TextOf(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

void Reply(httplib::Response& res, int status, const std::string& json) {
    res.status = status;
    res.set_content(json, "application/json; charset=utf-8");
}

// The strict side: a Guid in the wire form exactly (36 characters, lower case).
std::string WireGuid(json::Reader& r) {
    // The parsed value is written out again and must give the same text, which refuses any other
    // spelling the parser may accept.
    std::string text = r.String();
    Guid g;
    if (!json::ParseGuidText(text, g) || g.ToString() != text) r.Fail("a lower-case Guid text");
    return text;
}

std::optional<std::string> WireBase64(json::Reader& r) {
    // Null is a legal value and comes back as no value. Otherwise the decoded bytes serve only as
    // a check and the text itself is returned, so the relay gives back exactly what it was sent.
    if (r.TryNull()) return std::nullopt;
    std::string text = r.String();
    std::vector<std::uint8_t> bytes;
    if (!json::ParseBase64Text(text, bytes)) r.Fail("Base64");
    return text;
}

std::optional<std::string> WireText(json::Reader& r) {
    if (r.TryNull()) return std::nullopt;
    return r.String();
}

// The full 64-bit range, so the relay puts no limit of its own on a timestamp or a `since`.
constexpr std::int64_t kMinInt = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMaxInt = std::numeric_limits<std::int64_t>::max();

// Reads one object whose members must be exactly `names`, each once, in any order; `member` reads the value of
// the member with the given index.
template <class F>
void ReadExactObject(json::Reader& r, std::initializer_list<std::string_view> names, F member) {
    // The index passed to `member` is the position in `names`, not in the text, so each caller's
    // list order must agree with its own choice by index. `member` has to consume exactly the one
    // value.
    r.BeginObject();
    std::vector<bool> seen(names.size());
    std::string name;
    while (r.NextMember(name)) {
        auto at = std::find(names.begin(), names.end(), name);
        // The lines after this count on Fail not returning: for an unknown name the index would
        // lie past the end of `seen`.
        if (at == names.end()) r.Fail("a known member name");
        std::size_t index = static_cast<std::size_t>(at - names.begin());
        if (seen[index]) r.Fail("each member once");
        seen[index] = true;
        member(index);
    }
    // A null value still counts as present; a member left out does not.
    if (std::find(seen.begin(), seen.end(), false) != seen.end()) r.Fail("every member");
}

// The two kinds differ only in the fourth name and in the ciphertext, so one function serves both
// lists by position. Whether an item is a tombstone is not a member on the wire: it follows from
// the array the item stands in.
RelayLogItem ReadItem(json::Reader& r, bool tombstone) {
    RelayLogItem item;
    item.IsTombstone = tombstone;
    auto common = [&](std::size_t i) {
        switch (i) {
            case 0: item.EntityType = r.String(); break;
            case 1: item.EntityId = r.String(); break;
            case 2: item.HlcTimestamp = r.Integer(kMinInt, kMaxInt); break;
            case 3: item.Actor = WireGuid(r); break;
            // Reached only for index 4, which the tombstone list does not have.
            default: item.Ciphertext = WireBase64(r); break;
        }
    };
    if (tombstone)
        ReadExactObject(r, {"entityType", "entityId", "hlcTimestamp", "deletedBy"}, common);
    else
        ReadExactObject(r, {"entityType", "entityId", "hlcTimestamp", "updatedBy", "ciphertext"}, common);
    return item;
}

std::vector<RelayLogItem> ReadItems(json::Reader& r, bool tombstones) {
    std::vector<RelayLogItem> items;
    r.BeginArray();
    while (r.NextElement()) items.push_back(ReadItem(r, tombstones));
    return items;
}

// Writes a reply in a given shape.
class ShapedWriter {
public:
    // Both the buffer and the shape are held by reference and must outlive the writer.
    ShapedWriter(std::vector<std::uint8_t>& out, const PullReplyShape& shape) : w(out), shape_(shape) {}
    void Name(std::string_view camel) {
        std::string name(camel);
        // Lower and upper case ASCII letters lie 32 apart: "hasMore" becomes "HasMore".
        if (shape_.PascalCaseNames && !name.empty() && name[0] >= 'a' && name[0] <= 'z') name[0] -= 32;
        w.Name(name);
    }
    void Number(std::int64_t value) {
        // With this switch 7 goes out as "7", to see whether a client takes a number in quotes.
        if (shape_.NumbersAsStrings) w.FormattedString(std::to_string(value));
        else w.Integer(value);
    }
    // The value is nested, {"list":[1,null]}, so a client must skip a whole unknown structure and
    // not just a scalar. Its name goes directly to the writer and stays the same in a Pascal-case
    // reply.
    void Extra() {
        if (!shape_.ExtraMembers) return;
        w.Name("relayNote");
        w.BeginObject();
        w.Name("list");
        w.BeginArray();
        w.Integer(1);
        w.Null();
        w.EndArray();
        w.EndObject();
    }
    json::Writer w;

private:
    const PullReplyShape& shape_;
};

// The page is one list in log order, written by two passes: record A, tombstone B, record C give
// [A, C] and [B]. Order is kept within each array.
void WriteItems(ShapedWriter& s, const std::vector<RelayLogItem>& items, bool tombstones) {
    s.w.BeginArray();
    for (const RelayLogItem& item : items) {
        if (item.IsTombstone != tombstones) continue;
        s.w.BeginObject();
        s.Name("entityType");
        s.w.String(item.EntityType);
        s.Name("entityId");
        s.w.String(item.EntityId);
        s.Name("hlcTimestamp");
        s.Number(item.HlcTimestamp);
        s.Name(tombstones ? "deletedBy" : "updatedBy");
        s.w.FormattedString(item.Actor);
        if (!tombstones) {
            s.Name("ciphertext");
            // A missing ciphertext is written as null, not left out.
            if (item.Ciphertext) s.w.FormattedString(*item.Ciphertext);
            else s.w.Null();
        }
        s.Extra();
        s.w.EndObject();
    }
    s.w.EndArray();
}

}  // namespace

http::HttpClientOptions LoopbackHttpOptions() {
    http::HttpClientOptions options;
    options.AllowedSchemes.clear();
    options.AllowLoopbackHttp = true;
    return options;
}

// Takes the interceptor's place, so it replaces one set before, and it answers ahead of the token
// check. Requests are still recorded.
void TestRelay::AnswerAll(int status, std::string body) {
    SetInterceptor([status, body = std::move(body)](const httplib::Request&, httplib::Response& res) {
        res.status = status;
        if (!body.empty()) res.set_content(body, "application/json");
        return true;
    });
}

std::optional<std::string> RecordedRequest::Header(std::string_view name) const {
    // Header names are case-insensitive in HTTP, so the comparison is too.
    for (const auto& [key, value] : Headers)
        if (EqualsAsciiIgnoreCase(key, name)) return value;
    return std::nullopt;
}

TestRelay::TestRelay() {
    using Handler = void (TestRelay::*)(const httplib::Request&, httplib::Response&);
    auto route = [this](std::string_view path, Handler handler, bool needsId) {
        // The path is copied into the closure, which lives as long as the server and so longer
        // than the constructor's arguments.
        server_.Post(std::string(path), [this, handler, needsId, path = std::string(path)](
                                            const httplib::Request& req, httplib::Response& res) {
            // Recorded before anything is decided, so requests that are refused or intercepted
            // also show up in Requests.
            RecordedRequest recorded{req.method, req.path, {}, req.body};
            for (const auto& [key, value] : req.headers) recorded.Headers.emplace(key, value);
            TestRelayKnobs knobs;
            std::function<bool(const httplib::Request&, httplib::Response&)> interceptor;
            {
                // One copy serves the checks below, so a test that changes the knobs meanwhile
                // cannot split them between old and new values.
                std::lock_guard lock(mutex_);
                requests_.push_back(std::move(recorded));
                knobs = knobs_;
                interceptor = interceptor_;
            }
            if (interceptor && interceptor(req, res)) return;
            // Comes before the token check, so a forced status is given to an unauthorized request
            // as well.
            if (auto forced = knobs.StatusByPath.find(path); forced != knobs.StatusByPath.end()) {
                res.status = forced->second;
                return;
            }
            // Only the header's presence is checked; whether the id is known plays no part.
            if (!Authorized(req, knobs) || (needsId && !req.has_header(std::string(RelayEndpoints::RidedorudureIdHeader)))) {
                res.status = 401;
                return;
            }
            if (!handler) {  // verification: the id and token passed
                res.status = 204;
                return;
            }
            try {
                (this->*handler)(req, res);
            } catch (const FormatError&) {
                // The handlers that read JSON finish the whole body before touching stored state,
                // so a refused request changes nothing there.
                res.status = 400;
            }
        });
    };
    route(RelayEndpoints::VerifyPath, nullptr, true);
    route(RelayEndpoints::PushPath, &TestRelay::HandlePush, true);
    route(RelayEndpoints::PullPath, &TestRelay::HandlePull, true);
    // These three carry the id in the body, so the header is not asked for.
    route(RelayEndpoints::RegisterPath, &TestRelay::HandleRegister, false);
    route(RelayEndpoints::LookupPath, &TestRelay::HandleLookup, false);
    route(RelayEndpoints::UnregisterPath, &TestRelay::HandleUnregister, false);
    route(RelayEndpoints::HeartbeatPath, &TestRelay::HandleHeartbeat, true);
    route(RelayEndpoints::PresenceListPath, &TestRelay::HandleList, true);
}

TestRelay::~TestRelay() { Stop(); }

// Replaces all knobs at once: to change one, take Knobs(), alter the copy and set it back.
void TestRelay::SetKnobs(TestRelayKnobs knobs) {
    std::lock_guard lock(mutex_);
    knobs_ = std::move(knobs);
}

TestRelayKnobs TestRelay::Knobs() {
    std::lock_guard lock(mutex_);
    return knobs_;
}

// Called for each pull after the page is filled and before it is written, so the hook can alter
// items, `Max` and `HasMore` or have the reply lost.
void TestRelay::SetPageHook(std::function<void(RelayPage&)> hook) {
    std::lock_guard lock(mutex_);
    pageHook_ = std::move(hook);
}

// Called once the pushed items are in the log. Returning true answers 504 all the same, which is a
// push that succeeded but whose reply was lost.
void TestRelay::SetPushHook(std::function<bool(const std::vector<RelayLogItem>&)> hook) {
    std::lock_guard lock(mutex_);
    pushHook_ = std::move(hook);
}

// Returning true means the hook has answered and nothing further runs; false lets the request go
// on.
void TestRelay::SetInterceptor(std::function<bool(const httplib::Request&, httplib::Response&)> hook) {
    std::lock_guard lock(mutex_);
    interceptor_ = std::move(hook);
}

std::vector<RecordedRequest> TestRelay::Requests() {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<RecordedRequest> TestRelay::RequestsTo(std::string_view path) {
    std::lock_guard lock(mutex_);
    std::vector<RecordedRequest> out;
    for (const RecordedRequest& r : requests_)
        if (r.Path == path) out.push_back(r);
    return out;
}

void TestRelay::ClearRequests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
}

std::vector<RelayLogItem> TestRelay::Log(const std::string& ridedorudureId) {
    std::lock_guard lock(mutex_);
    // Looked up with find, so asking for an unknown id does not create a log.
    auto it = logs_.find(ridedorudureId);
    return it == logs_.end() ? std::vector<RelayLogItem>{} : it->second;
}

std::optional<std::string> TestRelay::Invite(const std::string& ridedorudureId, const std::string& region) {
    std::lock_guard lock(mutex_);
    auto it = invites_.find({ridedorudureId, region});
    if (it == invites_.end()) return std::nullopt;
    return it->second;
}

bool TestRelay::Authorized(const httplib::Request& req, const TestRelayKnobs& knobs) const {
    // An empty token turns the check off. Otherwise the header must be exactly the scheme, one
    // space and the token.
    if (knobs.RequiredToken.empty()) return true;
    return req.get_header_value(std::string(RelayEndpoints::AuthorizationHeader)) ==
           std::string(RelayEndpoints::AuthScheme) + " " + knobs.RequiredToken;
}

void TestRelay::HandlePush(const httplib::Request& req, httplib::Response& res) {
    json::Reader r(BytesOf(req.body));
    std::vector<RelayLogItem> records, tombstones;
    ReadExactObject(r, {"records", "tombstones"}, [&](std::size_t i) {
        (i == 0 ? records : tombstones) = ReadItems(r, i == 1);
    });
    r.End();
    const std::string id = req.get_header_value(std::string(RelayEndpoints::RidedorudureIdHeader));
    std::function<bool(const std::vector<RelayLogItem>&)> hook;
    std::vector<RelayLogItem> added;
    {
        std::lock_guard lock(mutex_);
        // The limit covers both lists together; reaching it exactly is allowed. A push over it
        // stores nothing.
        if (records.size() + tombstones.size() > knobs_.MaxPushItems) {
            res.status = 413;
            return;
        }
        std::vector<RelayLogItem>& log = logs_[id];
        for (auto* list : {&records, &tombstones})
            for (RelayLogItem& item : *list) {
                // Numbers start at 1 and have no gaps, because the log only grows: after 3 items,
                // a push of two records and one tombstone gets 4, 5 and 6. Nothing is merged, so
                // the same push sent again is appended again.
                item.Seq = static_cast<std::int64_t>(log.size()) + 1;
                log.push_back(item);
                added.push_back(item);
            }
        hook = pushHook_;
    }
    res.status = hook && hook(added) ? 504 : 204;
}

void TestRelay::HandlePull(const httplib::Request& req, httplib::Response& res) {
    json::Reader r(BytesOf(req.body));
    std::int64_t since = 0;
    ReadExactObject(r, {"since"}, [&](std::size_t) { since = r.Integer(kMinInt, kMaxInt); });
    r.End();
    RelayPage page;
    page.RidedorudureId = req.get_header_value(std::string(RelayEndpoints::RidedorudureIdHeader));
    page.Since = since;
    // An empty page thus hands the client's own position back instead of moving it.
    page.Max = since;
    std::function<void(RelayPage&)> hook;
    PullReplyShape shape;
    {
        std::lock_guard lock(mutex_);
        const std::vector<RelayLogItem>& log = logs_[page.RidedorudureId];
        for (const RelayLogItem& item : log) {
            // `since` is the last number the client already has, so that item is left out.
            if (item.Seq <= since) continue;
            // HasMore is set only on meeting an item that no longer fits. With a page size of 2
            // and items 1 to 5, `since` 1 gives 2 and 3, Max 3 and more to come; `since` 3 gives 4
            // and 5 and no more, though the page is full.
            if (page.Items.size() == knobs_.PageSize) {
                page.HasMore = true;
                break;
            }
            page.Items.push_back(item);
            page.Max = item.Seq;
        }
        hook = pageHook_;
        shape = knobs_.PullShape;
    }
    // Runs before the shape is applied, so what it changes in the page is what gets written.
    if (hook) hook(page);
    if (page.LoseReply) {
        res.status = 504;
        return;
    }
    if (shape.NoContent) {
        res.status = 204;
        return;
    }
    std::vector<std::uint8_t> out;
    ShapedWriter s(out, shape);
    s.w.BeginObject();
    // Leaving the member out and sending it as null are separate cases; leaving it out wins when
    // both are set.
    if (!shape.OmitRecords) {
        s.Name("records");
        if (shape.NullRecords) s.w.Null();
        else WriteItems(s, page.Items, false);
    }
    s.Name("tombstones");
    if (shape.NullTombstones) s.w.Null();
    else WriteItems(s, page.Items, true);
    if (!shape.OmitMax) {
        s.Name("max");
        s.Number(page.Max);
    }
    if (!shape.OmitHasMore) {
        s.Name("hasMore");
        s.w.Bool(page.HasMore);
    }
    s.Extra();
    s.w.EndObject();
    Reply(res, 200, TextOf(out));
}

namespace {

// The directory key of a lookup or unregistration body.
std::pair<std::string, std::string> ReadDirectoryKey(const std::string& body) {
    json::Reader r(BytesOf(body));
    std::pair<std::string, std::string> key;
    ReadExactObject(r, {"ridedorudureId", "region"}, [&](std::size_t i) {
        if (i == 0) key.first = WireGuid(r);
        else key.second = WireText(r).value_or("");
    });
    r.End();
    return key;
}

}  // namespace

void TestRelay::HandleRegister(const httplib::Request& req, httplib::Response& res) {
    json::Reader r(BytesOf(req.body));
    std::pair<std::string, std::string> key;
    ReadExactObject(r,
                    {"ridedorudureId", "region", "encryptionSalt", "authSalt", "authProof",
                     "keyDerivationParametersVersion", "syncEnvelopeFormatVersion"},
                    [&](std::size_t i) {
                        switch (i) {
                            case 0: key.first = WireGuid(r); break;
                            case 1: key.second = WireText(r).value_or(""); break;
                            // The two version numbers are only checked for range, 32 bits here and
                            // one byte for the next, and then dropped, like the Base64 values.
                            case 5: r.Integer(std::numeric_limits<std::int32_t>::min(),
                                              std::numeric_limits<std::int32_t>::max()); break;
                            case 6: r.Integer(0, 255); break;
                            default: WireBase64(r); break;
                        }
                    });
    r.End();
    std::lock_guard lock(mutex_);
    // The body is kept as it came, so a lookup returns it byte for byte. A second registration
    // under the same key replaces the first.
    invites_[key] = req.body;
    res.status = 204;
}

void TestRelay::HandleLookup(const httplib::Request& req, httplib::Response& res) {
    auto key = ReadDirectoryKey(req.body);
    // Held until the reply is built, since that reads the stored text in place.
    std::lock_guard lock(mutex_);
    auto it = invites_.find(key);
    if (it == invites_.end()) res.status = 404;
    else Reply(res, 200, it->second);
}

void TestRelay::HandleUnregister(const httplib::Request& req, httplib::Response& res) {
    auto key = ReadDirectoryKey(req.body);
    std::lock_guard lock(mutex_);
    // Removing a key that is not there gives 204 too, so repeating the request is harmless.
    invites_.erase(key);
    res.status = 204;
}

void TestRelay::HandleHeartbeat(const httplib::Request& req, httplib::Response& res) {
    json::Reader r(BytesOf(req.body));
    std::string device;
    std::optional<std::string> payload;
    ReadExactObject(r, {"deviceId", "payload"}, [&](std::size_t i) {
        if (i == 0) device = WireGuid(r);
        else payload = WireBase64(r);
    });
    r.End();
    const std::string id = req.get_header_value(std::string(RelayEndpoints::RidedorudureIdHeader));
    std::lock_guard lock(mutex_);
    auto& devices = presence_[id];
    // The time comes from the knobs, not from a clock, so a test decides when a device was last
    // seen.
    Presence entry{payload, knobs_.NowUnixMs};
    // One entry per device: a later heartbeat overwrites payload and time, a null payload
    // included, and keeps the device's place in the list.
    auto it = std::find_if(devices.begin(), devices.end(), [&](const auto& d) { return d.first == device; });
    if (it == devices.end()) devices.emplace_back(device, entry);
    else it->second = entry;
    res.status = 204;
}

void TestRelay::HandleList(const httplib::Request& req, httplib::Response& res) {
    // This request takes no body, so even an empty JSON object is refused.
    if (!req.body.empty()) {
        res.status = 400;
        return;
    }
    const std::string id = req.get_header_value(std::string(RelayEndpoints::RidedorudureIdHeader));
    std::vector<std::uint8_t> out;
    json::Writer w(out);
    std::lock_guard lock(mutex_);
    w.BeginObject();
    w.Name("entries");
    w.BeginArray();
    // Every device that has sent a heartbeat under this id is listed, however old its entry;
    // judging the age is left to the client.
    for (const auto& [device, entry] : presence_[id]) {
        w.BeginObject();
        w.Name("deviceId");
        w.FormattedString(device);
        w.Name("payload");
        if (entry.Payload) w.FormattedString(*entry.Payload);
        else w.Null();
        w.Name("lastSeenUnixMs");
        w.Integer(entry.LastSeenUnixMs);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    Reply(res, 200, TextOf(out));
}

}  // namespace tavrel::test
