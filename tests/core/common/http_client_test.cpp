/*
 * Runs the curl-based HTTP client against real servers on the loopback interface. The fixture
 * registers its routes, starts the server and hands out clients that may use plain http to
 * loopback only. Many routes echo what they received, so a test reads the sent headers and body
 * out of the response. A GET follows a few redirects and throws on a failing status, while a POST
 * returns any completed exchange as it is. A second fixture adds another server to show where the
 * caller's headers go when a redirect leaves the first origin.
 */
#include "core/common/http_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include "core/common/errors.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"

namespace {

using namespace tavrel;
using namespace tavrel::http;

// The framework builds a new fixture for each test, so the request paths recorded by the server
// belong to that test alone.
class HttpClientTest : public ::testing::Test {
protected:
    HttpClientTest() {
        server.Server().Get("/agent", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("User-Agent") + "|" + req.get_header_value("X-Test"), "text/plain");
        });
        server.Server().Get("/status/500", [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
        server.Server().Get("/latin2", [](const httplib::Request&, httplib::Response& res) {
            // The byte F5 is the letter U+0151 in ISO-8859-2 but not in ISO-8859-1, so a client
            // that ignores the named charset gives a different letter.
            res.set_content("\xF5r", "text/plain; charset=ISO-8859-2");
        });
        // A path ending in n causes n + 1 redirects: /hop/2 goes to /hop/1, /hop/0 and then a.txt,
        // which makes three.
        server.Server().Get(R"(/hop/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
            int left = std::stoi(req.matches[1]);
            res.set_redirect(left == 0 ? server.FileUrl("a.txt") : server.Base() + "/hop/" + std::to_string(left - 1));
        });
        server.Server().Get("/to-https", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("https://127.0.0.1:1/a.txt");
        });
        server.Server().Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/passwd");
        });
        server.Server().Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            // The query chooses the status, so one route serves both successes and failures;
            // without the parameter it answers 200.
            res.status = req.has_param("status") ? std::stoi(req.get_param_value("status")) : 200;
            res.set_content(req.get_header_value("Content-Type") + "|" + req.get_header_value("X-Test") + "|" +
                                req.body,
                            "text/plain");
        });
        server.Server().Post("/moved", [this](const httplib::Request&, httplib::Response& res) {
            // Status 307 keeps the method and body, so a client that followed it would post again
            // to /echo and leave a second path in the server's record.
            res.set_redirect(server.Base() + "/echo", 307);
        });
        server.Server().Post("/slow", [](const httplib::Request&, httplib::Response& res) {
            // The wait must stay longer than the time limit in the cancellation test, or a call
            // that ignored its token could still finish within it.
            std::this_thread::sleep_for(std::chrono::seconds(2));
            res.status = 204;
        });
        server.WriteFile("a.txt", "hello");
        server.Start();
    }

    CurlHttpClient Client(std::size_t cap = kDefaultMaxBodyBytes) {
        HttpClientOptions options;
        options.UserAgent = "Tavrel/0.1.0";
        options.MaxBodyBytes = cap;
        // With no scheme allowed in general, the loopback exception is the sole way through, so a
        // redirect to https is refused as well.
        options.AllowedSchemes.clear();
        options.AllowLoopbackHttp = true;
        return CurlHttpClient(options);
    }

    // Declared before the server, whose initializer uses its path; members are destroyed in
    // reverse order, so the directory also outlives the server.
    tavrel::test::TempDir dir;
    tavrel::test::LoopbackServer server{dir.Path()};
};

TEST_F(HttpClientTest, SendsTheUserAgentAndHeaders) {
    HttpHeader header{"X-Test", "yes"};
    HttpResponse response = Client().Get(server.Base() + "/agent", std::span(&header, 1));
    EXPECT_EQ(response.Status, 200);
    EXPECT_EQ(BodyText(response), "Tavrel/0.1.0|yes");
}

TEST_F(HttpClientTest, AStatusOutside2xxFails) {
    EXPECT_THROW(Client().Get(server.Base() + "/status/500"), InvalidOperationError);
    EXPECT_THROW(Client().Get(server.FileUrl("missing.txt")), InvalidOperationError);
}

TEST_F(HttpClientTest, ABodyOverTheCapFails) {
    server.WriteFile("big.txt", std::string(1001, 'x'));
    server.WriteFile("fits.txt", std::string(1000, 'x'));
    // The cap is inclusive: a body of 1000 bytes passes under a cap of 1000 and one of 1001 fails.
    EXPECT_EQ(Client(1000).Get(server.FileUrl("fits.txt")).Body.size(), 1000u);
    EXPECT_THROW(Client(1000).Get(server.FileUrl("big.txt")), InvalidOperationError);
}

TEST_F(HttpClientTest, FollowsAFewRedirectsThatKeepTheScheme) {
    EXPECT_EQ(BodyText(Client().Get(server.Base() + "/hop/2")), "hello");
    EXPECT_THROW(Client().Get(server.Base() + "/hop/3"), InvalidOperationError);  // four redirects
    // A target with a refused scheme gives NotSupportedError, unlike too many hops, which gives
    // InvalidOperationError.
    EXPECT_THROW(Client().Get(server.Base() + "/to-https"), NotSupportedError);
    EXPECT_THROW(Client().Get(server.Base() + "/to-file"), NotSupportedError);
}

// Two servers on two ports are two origins. Each hop notes the credentials it saw; the caller's headers
// reach the origin it asked for and no other, while a redirect within that origin keeps them.
class CrossOriginRedirectTest : public HttpClientTest {
protected:
    CrossOriginRedirectTest() {
        // Targets are passed as functions and worked out per request, because the other server has
        // not been started when the routes are registered.
        Hop(server, "/to-self", [this] { return server.Base() + "/seen"; });
        Hop(server, "/to-other", [this] { return other.Base() + "/seen"; });
        Hop(server, "/to-other-and-back", [this] { return other.Base() + "/back"; });
        Hop(other, "/back", [this] { return server.Base() + "/seen"; });
        // This reaches the same server and port under another host name. A different name counts
        // as a different origin, so the headers must be dropped here too.
        Hop(server, "/to-other-name", [this] { return "http://localhost:" + Port(server) + "/seen"; });
        for (tavrel::test::LoopbackServer* s : {&server, &other})
            s->Server().Get("/seen", [this, s](const httplib::Request& req, httplib::Response& res) {
                Note(*s, req);
                res.set_content(req.get_header_value("Authorization") + "|" + req.get_header_value("X-Test"),
                                "text/plain");
            });
        other.Start();
    }
    // The handlers use the mutex and the list, which are destroyed before either server object.
    // Stopping both servers here ends the handlers while those members still exist.
    ~CrossOriginRedirectTest() override {
        other.Stop();
        server.Stop();
    }

    // The port is the text after the last colon, so the one after the scheme does not interfere.
    static std::string Port(const tavrel::test::LoopbackServer& s) {
        return s.Base().substr(s.Base().rfind(':') + 1);
    }
    void Hop(tavrel::test::LoopbackServer& s, const std::string& path, std::function<std::string()> target) {
        s.Server().Get(path, [this, &s, target](const httplib::Request& req, httplib::Response& res) {
            Note(s, req);
            res.set_redirect(target());
        });
    }
    // Handlers run on server threads, hence the lock. An entry reads like "B/back=": the server's
    // letter, the path, then the Authorization value, empty if the header was absent.
    void Note(const tavrel::test::LoopbackServer& s, const httplib::Request& req) {
        std::lock_guard lock(mutex);
        seen.push_back((&s == &server ? "A" : "B") + req.path + "=" + req.get_header_value("Authorization"));
    }

    tavrel::test::TempDir otherDir;
    tavrel::test::LoopbackServer other{otherDir.Path()};
    std::mutex mutex;
    std::vector<std::string> seen;
};

TEST_F(CrossOriginRedirectTest, TheCallersHeadersStayWithTheFirstOrigin) {
    struct Case {
        const char* path;
        const char* body;  // what the last hop saw: Authorization|X-Test
        std::vector<std::string> seen;
    };
    // The third case shows that dropped headers do not come back: after A, B and A again, the last
    // request to A carries none.
    const Case cases[] = {
        {"/to-self", "Bearer s3cret|yes", {"A/to-self=Bearer s3cret", "A/seen=Bearer s3cret"}},
        {"/to-other", "|", {"A/to-other=Bearer s3cret", "B/seen="}},
        {"/to-other-and-back", "|", {"A/to-other-and-back=Bearer s3cret", "B/back=", "A/seen="}},
        {"/to-other-name", "|", {"A/to-other-name=Bearer s3cret", "A/seen="}},
    };
    const HttpHeader headers[] = {{"Authorization", "Bearer s3cret"}, {"X-Test", "yes"}};
    for (const Case& c : cases) {
        {
            // The inner block releases the lock before the request is sent. Held any longer, it
            // would block the handlers in Note while this thread waits for their answer.
            std::lock_guard lock(mutex);
            seen.clear();
        }
        EXPECT_EQ(BodyText(Client().Get(server.Base() + c.path, headers)), c.body) << c.path;
        std::lock_guard lock(mutex);
        EXPECT_EQ(seen, c.seen) << c.path;
    }
}

TEST_F(HttpClientTest, DecodesTheNamedCharset) {
    EXPECT_EQ(BodyText(Client().Get(server.Base() + "/latin2")), "\u0151r");
}

TEST_F(HttpClientTest, ACancelledTokenFails) {
    std::stop_source source;
    // The stop is requested before the call, so the client has to notice a token that is already
    // stopped, not just a later change.
    source.request_stop();
    EXPECT_THROW(Client().Get(server.FileUrl("a.txt"), {}, source.get_token()), OperationCanceledError);
}

// Gives a view without copying, so the text must outlive the call that uses it; string literals
// do.
std::span<const std::uint8_t> Bytes(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST_F(HttpClientTest, PostSendsJsonOrNoContentWithTheRequestHeaders) {
    HttpHeader header{"X-Test", "yes"};
    HttpResponse json = Client().Post(server.Base() + "/echo", Bytes(R"({"a":1})"), std::span(&header, 1));
    EXPECT_EQ(json.Status, 200);
    EXPECT_EQ(BodyText(json), R"(application/json; charset=utf-8|yes|{"a":1})");
    // An empty body is sent without a Content-Type, and with no header given, all three echoed
    // parts are empty and just the two bars remain.
    EXPECT_EQ(BodyText(Client().Post(server.Base() + "/echo", {})), "||");
}

// A POST gives every completed exchange to the caller, so it can tell a status from a failed transfer.
TEST_F(HttpClientTest, PostGivesAnyStatusAndFollowsNoRedirect) {
    for (long status : {201L, 204L, 401L, 404L, 500L}) {
        HttpResponse response = Client().Post(server.Base() + "/echo?status=" + std::to_string(status), Bytes("{}"));
        EXPECT_EQ(response.Status, status);
        // Of the statuses tried, 201 and 204 count as success; RequireSuccess is how a caller
        // turns the others into an exception.
        EXPECT_EQ(IsSuccess(response.Status), status < 300) << status;
        if (status < 300) EXPECT_NO_THROW(RequireSuccess(response));
        else EXPECT_THROW(RequireSuccess(response), InvalidOperationError);
    }
    EXPECT_EQ(Client().Post(server.Base() + "/moved", Bytes("{}")).Status, 307);
    // Five posts to /echo and one to /moved: a sixth /echo at the end would mean that the redirect
    // had been followed.
    EXPECT_EQ(server.Paths(), (std::vector<std::string>{"/echo", "/echo", "/echo", "/echo", "/echo", "/moved"}));
    // Without a connection there is no status to return, so a failed transfer throws even for a
    // POST.
    EXPECT_THROW(Client().Post("http://127.0.0.1:1/echo", Bytes("{}")), InvalidOperationError);  // nobody listens
    // Default options do not allow plain http, not even to loopback, and the refusal applies to
    // POST as well as GET.
    EXPECT_THROW(CurlHttpClient(HttpClientOptions{}).Post(server.Base() + "/echo", Bytes("{}")), NotSupportedError);
}

TEST_F(HttpClientTest, PostIsCancelledWhileItWaits) {
    std::stop_source source;
    // The stop comes after about 100 ms, while the handler sleeps for 2 s. The limit of 1500 ms
    // lies between the two, so the test passes only if the wait is cut short.
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        source.request_stop();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(Client().Post(server.Base() + "/slow", Bytes("{}"), {}, source.get_token()), OperationCanceledError);
    // The thread must be joined before it goes out of scope, since destroying a joinable
    // std::thread ends the program; it also uses the local stop source.
    stopper.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
}

struct AddressCase {
    const char* url;
    bool https;     // allowed with the default options
    bool loopback;  // allowed with loopback http only
};

TEST(HttpAddress, OnlyAllowedSchemesAndLoopbackHttp) {
    HttpClientOptions httpsOnly;
    HttpClientOptions loopback;
    loopback.AllowedSchemes.clear();
    loopback.AllowLoopbackHttp = true;
    // The scheme is compared without regard to case. The host must match as a whole:
    // 127.0.0.1.example.org begins like a loopback address but is an ordinary name. Loopback does
    // not excuse another scheme such as ftp, and a relative or empty address is refused.
    for (AddressCase c : {AddressCase{"https://example.org/a.rtf", true, false},
                          AddressCase{"HTTPS://example.org/a.rtf", true, false},
                          AddressCase{"http://example.org/a.rtf", false, false},
                          AddressCase{"http://127.0.0.1:8080/a.rtf", false, true},
                          AddressCase{"http://localhost/a.rtf", false, true},
                          AddressCase{"http://[::1]:80/a.rtf", false, true},
                          AddressCase{"http://127.0.0.1.example.org/a", false, false},
                          AddressCase{"file:///etc/passwd", false, false},
                          AddressCase{"ftp://127.0.0.1/a.rtf", false, false},
                          AddressCase{"gopher://127.0.0.1/", false, false},
                          AddressCase{"a.rtf", false, false},
                          AddressCase{"", false, false}}) {
        EXPECT_EQ(IsAllowedAddress(httpsOnly, c.url), c.https) << c.url;
        EXPECT_EQ(IsAllowedAddress(loopback, c.url), c.loopback) << c.url;
    }
}

}  // namespace
