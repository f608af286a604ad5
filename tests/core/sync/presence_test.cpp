/*
 * Checks the wording shown for people who are present, and the HTTP client that sends heartbeats
 * and lists them. The wording tests pass hand-made people to plain functions and need no network.
 * The client tests send real requests to a relay on the loopback address, then look at both the
 * values returned and the requests the relay recorded.
 */
#include "core/sync/presence.h"

#include <gtest/gtest.h>

#include "core/common/errors.h"
#include "support/test_relay.h"

namespace tavrel::core::sync {
namespace {

// A fresh id per call makes two people of the same name distinct, as in the rows that list Ada
// twice.
PresentPerson P(Text name, Text page, bool editing) { return PresentPerson(Guid::NewGuid(), name, page, editing, 0); }

TEST(PresenceCopyTest, DescribeAndNames) {
    // The pencil marks an editor, and a page that is absent or blank is left out together with its
    // " on ". An absent name is written as empty text, which gives " on People".
    EXPECT_EQ(PresenceCopy::Describe(P("Ada", std::nullopt, true)), "\u270E Ada");
    EXPECT_EQ(PresenceCopy::Describe(P("Ada", "People", false)), "Ada on People");
    EXPECT_EQ(PresenceCopy::Describe(P("Ada", "  ", true)), "\u270E Ada");
    EXPECT_EQ(PresenceCopy::Describe(P(std::nullopt, "People", false)), " on People");
    // Names uses neither page nor editing state and drops nothing: the nameless person leaves an
    // empty place between the commas, and the second Ada stays.
    const std::vector<PresentPerson> people{P("Ada", {}, false), P(std::nullopt, {}, false), P("Ada", {}, true)};
    EXPECT_EQ(PresenceCopy::Names(people), "Ada, , Ada");
}

// One set of people and one current page go through three functions; banner, conflict and
// editingHere are their expected answers.
struct BannerCase {
    const char* name;
    std::vector<PresentPerson> people;
    const char* page;
    const char* banner;
    bool conflict;
    bool editingHere;
};

TEST(PresenceCopyTest, BannerTakesTheFirstRuleThatApplies) {
    // The rules go in this order: editors on this page, others on this page, an editor anywhere,
    // then plain presence. In the second row Ben views the same page but is not named, because the
    // editor rule wins. Page names are compared exactly, so "people" and " People" are other
    // pages. A blank current page matches nobody, not even a person whose page is the same blank.
    const BannerCase cases[] = {
        {"nobody", {}, "People", "", false, false},
        {"two editors and a viewer here",
         {P("Ada", "People", true), P("Ben", "People", false), P("Cy", "People", true)},
         "People",
         "\u270E Ada, Cy \u2014 editing this page",
         true,
         true},
        {"a viewer here, an editor elsewhere",
         {P("Ada", "Groups", true), P("Ben", "People", false)},
         "People",
         "Also on this page: Ben.",
         true,
         false},
        {"an editor elsewhere", {P("Ada", "Groups", true), P("Ben", {}, false)}, "People",
         "Editing elsewhere: \u270E Ada on Groups, Ben", false, false},
        {"online only", {P("Ada", "Groups", false), P("Ada", "Groups", false)}, "People",
         "Online: Ada on Groups, Ada on Groups", false, false},
        {"another case or a blank is another page",
         {P("Ada", "people", true), P("Ben", " People", false), P("Cy", "People ", false)},
         "People",
         "Editing elsewhere: \u270E Ada on people, Ben on  People, Cy on People ",
         false,
         false},
        {"blank pages on a blank current page", {P("Ada", " ", false), P("Ben", "", true)}, " ",
         "Editing elsewhere: Ada, \u270E Ben", false, false},
        {"blank pages, nobody editing", {P("Ada", " ", false), P("Ben", std::nullopt, false)}, "",
         "Online: Ada, Ben", false, false},
    };
    for (const BannerCase& c : cases) {
        EXPECT_EQ(PresenceCopy::Banner(c.people, c.page), c.banner) << c.name;
        // Someone merely viewing the page is already a conflict, while IsEditingHere needs that
        // person to be editing. With Ben viewing and Ada editing elsewhere the answers are true
        // and false.
        EXPECT_EQ(PresenceCopy::IsSamePageConflict(c.people, c.page), c.conflict) << c.name;
        EXPECT_EQ(PresenceCopy::IsEditingHere(c.people, c.page), c.editingHere) << c.name;
    }
}

class PresenceClientTest : public ::testing::Test {
protected:
    // The relay is started here, before a test body asks it for its endpoints.
    PresenceClientTest() { relay.Start(); }
    PresenceRelayClient Client(std::string_view token = "tok") {
        return PresenceRelayClient(http, relay.Endpoints(), ridedorudure, token);
    }

    // Members are destroyed in reverse order, so the HTTP client goes before the relay it talks
    // to.
    test::TestRelay relay;
    http::CurlHttpClient http{test::LoopbackHttpOptions()};
    const Guid ridedorudure = Guid::Parse("11111111-2222-3333-4444-555555555555");
    // Given in upper case, while the request body is expected to hold it in lower case.
    const Guid device = Guid::Parse("AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE");
};

TEST_F(PresenceClientTest, HeartbeatThenListWithTheHeadersOnEveryRequest) {
    PresenceRelayClient client = Client();
    client.SendHeartbeat(device, MakeSharedBytes({'h', 'i'}));
    // A null payload is sent as JSON null and comes back as a null pointer, not as an empty byte
    // list.
    client.SendHeartbeat(Guid::Parse("00000000-0000-0000-0000-000000000001"), nullptr);
    const std::vector<PresenceWireEntry> entries = client.List();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].DeviceId, device);
    ASSERT_TRUE(entries[0].Payload);
    EXPECT_EQ(*entries[0].Payload, (std::vector<std::uint8_t>{'h', 'i'}));
    // The client sends no time with a heartbeat, so this value comes from the relay's reply.
    EXPECT_EQ(entries[0].LastSeenUnixMs, 1'700'000'000'000);
    EXPECT_FALSE(entries[1].Payload);

    const auto requests = relay.Requests();
    ASSERT_EQ(requests.size(), 3u);
    // The bytes of "hi", 0x68 0x69, become "aGk=" in Base64.
    EXPECT_EQ(requests[0].Body, R"({"deviceId":"aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee","payload":"aGk="})");
    EXPECT_EQ(requests[1].Body, R"({"deviceId":"00000000-0000-0000-0000-000000000001","payload":null})");
    // List sends no body but uses the same HTTP method as a heartbeat.
    EXPECT_EQ(requests[2].Body, "");
    EXPECT_EQ(requests[2].Method, requests[0].Method);
    for (const auto& r : requests) {
        EXPECT_EQ(r.Header("X-Ridedorudure-Id"), "11111111-2222-3333-4444-555555555555") << r.Path;
        EXPECT_EQ(r.Header("Authorization"), "Bearer tok") << r.Path;
    }
    // Clearing makes index 0 below the request sent without a token. An empty token means no
    // Authorization header at all, while the id header is still sent.
    relay.ClearRequests();
    Client("").List();
    EXPECT_FALSE(relay.Requests().at(0).Header("Authorization"));
    EXPECT_TRUE(relay.Requests().at(0).Header("X-Ridedorudure-Id"));
}

struct ListCase {
    const char* name;
    int status;
    const char* body;
    int entries;  // -1: FormatError, -2: status error
};

TEST_F(PresenceClientTest, ListReplies) {
    // JSON null and a missing or null entries list count as nobody present, but a 204 without a
    // body is a FormatError because empty text is not JSON. The lenient row mixes the letter case
    // of member names and gives a number as a string.
    const ListCase cases[] = {
        {"null", 200, "null", 0},
        {"entries null", 200, R"({"entries":null})", 0},
        {"entries missing", 200, R"({"other":1})", 0},
        {"lenient", 200,
         R"({"Entries":[{"DEVICEID":"aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee","lastSeenUnixMs":"9007199254740993"},{}]})",
         2},
        {"404", 404, "", -2},
        {"500", 500, "", -2},
        {"not JSON", 200, "nope", -1},
        {"empty", 204, "", -1},
        {"a list", 200, "[]", -1},
    };
    for (const ListCase& c : cases) {
        relay.AnswerAll(c.status, c.body);
        if (c.entries == -1) {
            EXPECT_THROW(Client().List(), FormatError) << c.name;
        } else if (c.entries == -2) {
            EXPECT_THROW(Client().List(), InvalidOperationError) << c.name;
        } else {
            const auto entries = Client().List();
            ASSERT_EQ(entries.size(), static_cast<std::size_t>(c.entries)) << c.name;
            if (c.entries == 2) {
                EXPECT_EQ(entries[0].DeviceId, device);
                EXPECT_EQ(entries[0].LastSeenUnixMs, 9007199254740993);  // 2^53 + 1, exact
                // The entry {} is not dropped; it takes the defaults, which are the zero id, no
                // payload and time 0.
                EXPECT_EQ(entries[1], PresenceWireEntry(Guid(), nullptr, 0));
            }
        }
    }
    relay.AnswerAll(500, "");
    EXPECT_THROW(Client().SendHeartbeat(device, nullptr), InvalidOperationError);
}

}  // namespace
}  // namespace tavrel::core::sync
