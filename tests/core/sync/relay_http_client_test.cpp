/*
 * Runs the relay client's push, pull and token check over loopback HTTP against a test relay that
 * records requests and keeps what was pushed. Tests steer the relay through knobs, hooks or fixed
 * answers, then check the client's result, its error type and the text it sent. For push and pull,
 * a status outside 2xx or a lost reply gives InvalidOperationError, and a pull reply that cannot
 * be read gives FormatError. VerifyAuth differs: a refusing status is a false result, and it
 * throws when no answer arrives or the call is cancelled.
 */
#include "core/sync/relay_http_client.h"

#include <gtest/gtest.h>

#include "core/common/errors.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"
#include "support/test_relay.h"

namespace tavrel::core::sync {
namespace {

using test::PullReplyShape;
using test::TestRelay;

// Parsed from upper case, though the request header is expected to carry it in lower case.
const Guid kRidedorudure = Guid::Parse("0F8FAD5B-D9CB-469F-A165-70867728950E");
const Guid kActor = Guid::Parse("7c9e6679-7425-40de-944b-e07fc1f90ae7");
constexpr std::int64_t kBigHlc = 0x7123456789ABCDEF;  // far past 2^53: a double would round it

class RelayHttpClientTest : public ::testing::Test {
protected:
    RelayHttpClientTest() { relay.Start(); }
    // The token is a parameter so that a test can send a wrong one or, with an empty string, none.
    RelayHttpClient Client(std::string_view token = "tok") {
        return RelayHttpClient(http, relay.Endpoints(), kRidedorudure, token);
    }
    // Changes a copy of the current knobs and sets it back, so settings made earlier, such as
    // PageSize, are kept.
    void SetShape(PullReplyShape shape) {
        auto knobs = relay.Knobs();
        knobs.PullShape = shape;
        relay.SetKnobs(knobs);
    }

    TestRelay relay;
    http::CurlHttpClient http{test::LoopbackHttpOptions()};
};

TEST_F(RelayHttpClientTest, PushWritesTheWireFormatAndPullReadsItBackExactly) {
    // The payloads are bytes, an empty list and null. They are written as Base64, "" and null, and
    // the last two must not merge on the way back. The negative and the very large timestamp
    // exercise the signed 64-bit range.
    const std::vector<RemoteRecord> records{
        RemoteRecord("Person", "3f2504e0-4f89-11d3-9a0c-0305e82c3301", kBigHlc, kActor,
                     MakeSharedBytes({0xfb, 0xff, 0x00, 0x01})),
        RemoteRecord("MeetingPart", "2024-01-08|3", 1, Guid(), MakeSharedBytes({})),
        RemoteRecord("Person", "x", -5, Guid(), nullptr),
    };
    const std::vector<RemoteTombstone> tombstones{RemoteTombstone("ServiceGroup", "g\"1", kBigHlc + 1, kActor)};
    Client().Push(records, tombstones);

    const auto pushes = relay.RequestsTo(RelayEndpoints::PushPath);
    ASSERT_EQ(pushes.size(), 1u);
    // The body is compared whole, so member order and the lack of spaces count too. In the first
    // payload fb ff 00 gives the six-bit values 62, 63, 60 and 0, hence "+/8A", and the last byte
    // 01 gives "AQ==". The plus signs and slashes of Base64 stay unescaped.
    EXPECT_EQ(pushes[0].Body,
              R"({"records":[{"entityType":"Person","entityId":"3f2504e0-4f89-11d3-9a0c-0305e82c3301",)"
              R"("hlcTimestamp":8152436061464415727,"updatedBy":"7c9e6679-7425-40de-944b-e07fc1f90ae7",)"
              R"("ciphertext":"+/8AAQ=="},)"
              R"({"entityType":"MeetingPart","entityId":"2024-01-08|3","hlcTimestamp":1,)"
              R"("updatedBy":"00000000-0000-0000-0000-000000000000","ciphertext":""},)"
              R"({"entityType":"Person","entityId":"x","hlcTimestamp":-5,)"
              R"("updatedBy":"00000000-0000-0000-0000-000000000000","ciphertext":null}],)"
              R"("tombstones":[{"entityType":"ServiceGroup","entityId":"g\u00221","hlcTimestamp":8152436061464415728,)"
              R"("deletedBy":"7c9e6679-7425-40de-944b-e07fc1f90ae7"}]})");
    EXPECT_EQ(pushes[0].Header("X-Ridedorudure-Id"), "0f8fad5b-d9cb-469f-a165-70867728950e");
    EXPECT_EQ(pushes[0].Header("Authorization"), "Bearer tok");
    EXPECT_EQ(pushes[0].Header("Content-Type"), "application/json; charset=utf-8");

    // The same stored items are pulled twice, with numbers as JSON numbers and then as strings,
    // and both must give equal values.
    for (bool asStrings : {false, true}) {
        SetShape({.NumbersAsStrings = asStrings});
        const SyncPullResult page = Client().Pull(0);
        // The sizes are asserted because the loop and the tombstone index below rely on them.
        ASSERT_EQ(page.Records->size(), 3u);
        ASSERT_EQ(page.Tombstones->size(), 1u);
        for (std::size_t i = 0; i < records.size(); ++i) {
            const RemoteRecord& got = (*page.Records)[i];
            EXPECT_EQ(got.EntityType, records[i].EntityType);
            EXPECT_EQ(got.EntityId, records[i].EntityId);
            EXPECT_EQ(got.HlcTimestamp, records[i].HlcTimestamp);
            EXPECT_EQ(got.UpdatedBy, records[i].UpdatedBy);
            // Nullness is compared before the bytes: the second record must come back as an empty
            // list and the third as null.
            ASSERT_EQ(got.Ciphertext == nullptr, records[i].Ciphertext == nullptr) << i;
            if (got.Ciphertext) {
                EXPECT_EQ(*got.Ciphertext, *records[i].Ciphertext);
            }
        }
        EXPECT_EQ((*page.Tombstones)[0], tombstones[0]);
        // Three records and one tombstone were pushed, so the cursor after the last item is 4.
        EXPECT_EQ(page.MaxCursor, 4);
        EXPECT_FALSE(page.HasMore);
    }
    EXPECT_EQ(relay.RequestsTo(RelayEndpoints::PullPath)[0].Body, R"({"since":0})");
}

TEST_F(RelayHttpClientTest, AnEmptyPushStillSendsBothLists) {
    // With nothing to push a request still goes out, and both lists are written as [] instead of
    // null or being left out.
    Client().Push({}, {});
    const auto pushes = relay.RequestsTo(RelayEndpoints::PushPath);
    ASSERT_EQ(pushes.size(), 1u);
    EXPECT_EQ(pushes[0].Body, R"({"records":[],"tombstones":[]})");
}

TEST_F(RelayHttpClientTest, PullsPageByPageFromTheCursor) {
    auto knobs = relay.Knobs();
    // With three items and a page size of 2, the first pull ends at cursor 2 with more to come.
    // Pulling from 2 gives item 3 alone and ends at cursor 3.
    knobs.PageSize = 2;
    relay.SetKnobs(knobs);
    Client().Push({}, std::vector{RemoteTombstone("A", "1", 10, Guid()), RemoteTombstone("A", "2", 11, Guid()),
                                  RemoteTombstone("A", "3", 12, Guid())});
    const SyncPullResult first = Client().Pull(0);
    EXPECT_EQ(first.Tombstones->size(), 2u);
    EXPECT_EQ(first.MaxCursor, 2);
    EXPECT_TRUE(first.HasMore);
    const SyncPullResult second = Client().Pull(first.MaxCursor);
    ASSERT_EQ(second.Tombstones->size(), 1u);
    EXPECT_EQ((*second.Tombstones)[0].EntityId, "3");
    EXPECT_EQ(second.MaxCursor, 3);
    EXPECT_FALSE(second.HasMore);
    // A cursor beyond the end gives an empty page whose MaxCursor is the one asked for, so a
    // caller that stores it does not move back.
    const SyncPullResult none = Client().Pull(kBigHlc);
    EXPECT_TRUE(none.Records->empty());
    EXPECT_EQ(none.MaxCursor, kBigHlc);
    // Index 2 is the third pull, whose cursor must be written with all 19 digits.
    EXPECT_EQ(relay.RequestsTo(RelayEndpoints::PullPath)[2].Body, R"({"since":8152436061464415727})");
}

// A reply lost after the relay acted: the client fails and keeps nothing; the next call goes on as before.
TEST_F(RelayHttpClientTest, ALostReplyIsAFailure) {
    // Returning true makes the relay lose its reply after it has stored the push, hence one log
    // item despite the exception. A caller that tries again sends an item the relay already holds.
    relay.SetPushHook([](const std::vector<test::RelayLogItem>&) { return true; });
    EXPECT_THROW(Client().Push({}, std::vector{RemoteTombstone("A", "1", 10, Guid())}), InvalidOperationError);
    EXPECT_EQ(relay.Log(kRidedorudure.ToString()).size(), 1u);

    int pulls = 0;
    // Only the first pull loses its reply, since ++pulls == 1 is false from the second on.
    relay.SetPageHook([&](test::RelayPage& page) { page.LoseReply = ++pulls == 1; });
    // One client object makes both calls, so the failure must leave it usable.
    RelayHttpClient client = Client();
    EXPECT_THROW(client.Pull(0), InvalidOperationError);
    const SyncPullResult page = client.Pull(0);
    EXPECT_EQ(page.Tombstones->size(), 1u);
    EXPECT_EQ(page.MaxCursor, 1);
}

// The expected max and hasMore are what the client must report for the shape; they are not looked
// at when fails is true.
struct ShapeCase {
    const char* name;
    PullReplyShape shape;
    bool fails;
    std::int64_t max;
    bool hasMore;
};

// The relay gives one record and one tombstone with more to come; each shape writes that page another way.
TEST_F(RelayHttpClientTest, ReadsPullRepliesLenientlyButNeverAPartialPage) {
    auto knobs = relay.Knobs();
    // Three items are pushed with a page size of 2, so the page holds the record and the first
    // tombstone, its cursor is 2, and the second tombstone is still to come.
    knobs.PageSize = 2;
    relay.SetKnobs(knobs);
    Client().Push(std::vector{RemoteRecord("A", "1", kBigHlc, kActor, MakeSharedBytes({1, 2}))},
                  std::vector{RemoteTombstone("A", "2", 3, kActor), RemoteTombstone("A", "3", 4, kActor)});
    // A missing max reads as 0 and a missing hasMore as false, but a missing or null list fails
    // the whole pull. Taking such a list as empty would let a caller move its cursor past items it
    // never got.
    const ShapeCase cases[] = {
        {"plain", {}, false, 2, true},
        {"names in another case", {.PascalCaseNames = true}, false, 2, true},
        {"numbers as strings", {.NumbersAsStrings = true}, false, 2, true},
        {"unknown members", {.ExtraMembers = true}, false, 2, true},
        {"all at once", {.PascalCaseNames = true, .NumbersAsStrings = true, .ExtraMembers = true}, false, 2, true},
        {"max missing", {.OmitMax = true}, false, 0, true},
        {"hasMore missing", {.OmitHasMore = true}, false, 2, false},
        {"records null", {.NullRecords = true}, true, 0, false},
        {"tombstones null", {.NullTombstones = true}, true, 0, false},
        {"records missing", {.OmitRecords = true}, true, 0, false},
        {"204 and no body", {.NoContent = true}, true, 0, false},
    };
    for (const ShapeCase& c : cases) {
        SetShape(c.shape);
        if (c.fails) {
            EXPECT_THROW(Client().Pull(0), FormatError) << c.name;
            continue;
        }
        const SyncPullResult page = Client().Pull(0);
        // The contents are checked for the odd shapes as well, so reading leniently may not cost
        // data. With numbers as strings, kBigHlc must still be exact.
        ASSERT_EQ(page.Records->size(), 1u) << c.name;
        EXPECT_EQ((*page.Records)[0].HlcTimestamp, kBigHlc) << c.name;
        EXPECT_EQ((*page.Records)[0].UpdatedBy, kActor) << c.name;
        ASSERT_TRUE((*page.Records)[0].Ciphertext) << c.name;
        EXPECT_EQ(*(*page.Records)[0].Ciphertext, (std::vector<std::uint8_t>{1, 2})) << c.name;
        ASSERT_EQ(page.Tombstones->size(), 1u) << c.name;
        EXPECT_EQ((*page.Tombstones)[0], RemoteTombstone("A", "2", 3, kActor)) << c.name;
        EXPECT_EQ(page.MaxCursor, c.max) << c.name;
        EXPECT_EQ(page.HasMore, c.hasMore) << c.name;
    }
}

struct ReplyCase {
    const char* name;
    const char* body;
    bool fails;
};

TEST_F(RelayHttpClientTest, RefusesPullRepliesOfAnotherShape) {
    // Guids are read in hyphenated form and in either letter case, but not in braces. "AQ=" has
    // three characters, so it is not padded to a multiple of four. 9223372036854775808 is 2^63,
    // one more than a signed 64-bit number holds. Text after the closing brace fails the reply
    // even though the object before it is complete.
    const ReplyCase cases[] = {
        {"not JSON", "<html>", true},
        {"null", "null", true},
        {"an array", "[]", true},
        {"empty lists", R"({"records":[],"tombstones":[]})", false},
        {"a Guid in another form", R"({"records":[],"tombstones":[{"deletedBy":"{7c9e6679-7425-40de-944b-e07fc1f90ae7}"}]})", true},
        {"a Guid in upper case", R"({"records":[],"tombstones":[{"deletedBy":"7C9E6679-7425-40DE-944B-E07FC1F90AE7"}]})", false},
        {"bad Base64", R"({"records":[{"ciphertext":"AQ="}],"tombstones":[]})", true},
        {"a fraction", R"({"records":[],"tombstones":[],"max":1.5})", true},
        {"a number string with a blank", R"({"records":[],"tombstones":[],"max":" 1"})", true},
        {"a number past 64 bits", R"({"records":[],"tombstones":[],"max":9223372036854775808})", true},
        {"trailing text", R"({"records":[],"tombstones":[]} x)", true},
    };
    for (const ReplyCase& c : cases) {
        // Status 200 leaves the body alone to decide the outcome.
        relay.AnswerAll(200, c.body);
        if (c.fails) EXPECT_THROW(Client().Pull(0), FormatError) << c.name;
        else EXPECT_NO_THROW(Client().Pull(0)) << c.name;
    }
}

struct StatusCase {
    int status;
    bool verified;
};

TEST_F(RelayHttpClientTest, StatusesOutside2xx) {
    for (StatusCase c : {StatusCase{204, true}, StatusCase{200, true}, StatusCase{401, false},
                         StatusCase{403, false}, StatusCase{500, false}}) {
        auto knobs = relay.Knobs();
        // Forcing the same status on the three paths lets one round cover verify, push and pull.
        for (auto path : {RelayEndpoints::VerifyPath, RelayEndpoints::PushPath, RelayEndpoints::PullPath})
            knobs.StatusByPath[std::string(path)] = c.status;
        relay.SetKnobs(knobs);
        EXPECT_EQ(Client().VerifyAuth(), c.verified) << c.status;
        // Push and pull are tried only with the refusing statuses.
        if (c.verified) continue;
        // A try block is used because the message is inspected and must contain the status number.
        // ADD_FAILURE reports a push that did not throw.
        try {
            Client().Push({}, {});
            ADD_FAILURE() << c.status;
        } catch (const InvalidOperationError& e) {
            EXPECT_NE(std::string(e.what()).find(std::to_string(c.status)), std::string::npos) << e.what();
        }
        EXPECT_THROW(Client().Pull(0), InvalidOperationError) << c.status;
    }
}

TEST_F(RelayHttpClientTest, APushTheRelayRefusesAsTooLargeFailsWithItsStatus) {
    auto knobs = relay.Knobs();
    // With a limit of 1, the push of two items is refused with 413 and the push of one is
    // accepted.
    knobs.MaxPushItems = 1;
    relay.SetKnobs(knobs);
    const std::vector<RemoteTombstone> two{RemoteTombstone("A", "1", 1, Guid()), RemoteTombstone("A", "2", 2, Guid())};
    try {
        Client().Push({}, two);
        ADD_FAILURE();
    } catch (const InvalidOperationError& e) {
        EXPECT_NE(std::string(e.what()).find("413"), std::string::npos) << e.what();
    }
    Client().Push({}, std::span(two).first(1));
    // A single log item shows that the refused push stored nothing, not even its first tombstone.
    EXPECT_EQ(relay.Log(kRidedorudure.ToString()).size(), 1u);
}

TEST_F(RelayHttpClientTest, VerificationChecksTheTokenAndFailsWhenNobodyAnswers) {
    auto knobs = relay.Knobs();
    knobs.RequiredToken = "right";
    relay.SetKnobs(knobs);
    EXPECT_TRUE(Client("right").VerifyAuth());
    EXPECT_FALSE(Client("wrong").VerifyAuth());
    EXPECT_FALSE(Client("").VerifyAuth());
    // The connection to this port is expected to fail. That must not look like a refused token,
    // hence an exception instead of false.
    RelayHttpClient nowhere(http, RelayEndpoints{"http://127.0.0.1:1"}, kRidedorudure, "right");
    EXPECT_THROW(nowhere.VerifyAuth(), InvalidOperationError);
    std::stop_source stop;
    // The stop is requested before the call, so the token is already stopped when VerifyAuth gets
    // it. The expected error is the one for cancelling, not the one for a failed connection.
    stop.request_stop();
    EXPECT_THROW(Client().VerifyAuth(stop.get_token()), OperationCanceledError);
}

TEST_F(RelayHttpClientTest, WithoutATokenNoAuthorizationIsSent) {
    Client("").Push({}, {});
    // If no push arrived, at(0) throws and fails the test instead of reading past the end.
    const auto push = relay.RequestsTo(RelayEndpoints::PushPath).at(0);
    EXPECT_FALSE(push.Header("Authorization"));
    EXPECT_EQ(push.Header("X-Ridedorudure-Id"), "0f8fad5b-d9cb-469f-a165-70867728950e");
}

// The relay's reply may point elsewhere; neither the token nor the id may follow it, and a client sharing the
// same HTTP client sends nothing of them.
TEST_F(RelayHttpClientTest, TheTokenGoesNowhereElse) {
    test::TempDir dir;
    test::LoopbackServer other(dir.Path());
    std::vector<std::string> otherAuthorization;
    // Collects the Authorization value of the POST requests that arrive; get_header_value gives an
    // empty string when the header is absent.
    other.Server().Post(".*", [&](const httplib::Request& req, httplib::Response& res) {
        otherAuthorization.push_back(req.get_header_value("Authorization"));
        res.status = 204;
    });
    other.Start();
    // A 307 keeps method and body, so a client that followed it would repeat the whole push at the
    // other server.
    relay.SetInterceptor([&](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(other.Base() + "/sync/push", 307);
        return true;
    });
    // The redirect counts as a status outside 2xx: push and pull throw, and the token check says
    // false.
    EXPECT_THROW(Client("secret").Push({}, {}), InvalidOperationError);
    EXPECT_FALSE(Client("secret").VerifyAuth());
    EXPECT_THROW(Client("secret").Pull(0), InvalidOperationError);
    // No recorded path means that no request at all reached the second server.
    EXPECT_TRUE(other.Paths().empty());

    // Another request through the same HTTP client, to another host, carries no relay header.
    relay.SetInterceptor(nullptr);
    // The token goes through the shared HTTP client first, so a header left behind in it would
    // show up in the next request.
    Client("secret").Push({}, {});
    http.Post(other.Base() + "/elsewhere", {});
    ASSERT_EQ(otherAuthorization.size(), 1u);
    EXPECT_EQ(otherAuthorization[0], "");
}

}  // namespace
}  // namespace tavrel::core::sync
