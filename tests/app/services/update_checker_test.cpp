/*
 * Runs the update check against real servers on the loopback address, one HTTPS and one plain
 * HTTP, then drives the prompt that offers the download. The fixture starts both servers, gives
 * the checker the run's certificate and registers a path for each kind of answer. A test points
 * the checker at a path, runs the check off the main thread and compares the result, the
 * remembered time of the last check and the counters the handlers raise. The prompt tests work on
 * the main thread, either with a real message box or with an answer queued in the shared dialogs
 * object.
 */
#include <httplib.h>

#include "app/services/update_checker.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <future>
#include <thread>
#include <vector>

#include "app/services/settings_app_preferences.h"
#include "app/page_support.h"
#include "support/screenshot.h"
#include "support/temp_dir.h"

namespace tavrel::app {
namespace {

// A loopback HTTPS server with a certificate made for this run.
class FeedServer {
public:
    // Both sockets are bound here and the threads only serve them, so the port numbers are known
    // before the constructor returns. When openssl cannot make the certificate, the constructor
    // returns early with both pointers null, which Ready reports.
    FeedServer() {
        // The URLs name the server by its IP address, so the certificate must carry that address
        // as a subject alternative name for the host check to match.
        std::string cmd = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1"
                          " -addext subjectAltName=IP:127.0.0.1 -keyout '" +
                          (dir / "key.pem").string() + "' -out '" + (dir / "cert.pem").string() + "' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0) return;
        server = std::make_unique<httplib::SSLServer>((dir / "cert.pem").c_str(), (dir / "key.pem").c_str());
        plain = std::make_unique<httplib::Server>();
        plainPort = plain->bind_to_any_port("127.0.0.1");
        port = server->bind_to_any_port("127.0.0.1");
        // Listening blocks until stop is called, hence a thread for each server.
        thread = std::thread([this] { server->listen_after_bind(); });
        plainThread = std::thread([this] { plain->listen_after_bind(); });
    }
    // Stop comes before join, as joining a thread that still listens would not return. The tests
    // for null and joinable cover a constructor that gave up early.
    ~FeedServer() {
        if (server) server->stop();
        if (plain) plain->stop();
        if (thread.joinable()) thread.join();
        if (plainThread.joinable()) plainThread.join();
    }
    bool Ready() const { return server && port > 0; }
    QList<QSslCertificate> Certificates() const {
        QFile f(QString::fromStdString((dir / "cert.pem").string()));
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QSslCertificate::fromData(f.readAll(), QSsl::Pem);
    }
    std::string Url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port) + path; }
    std::string PlainUrl(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(plainPort) + path;
    }

    // Declared first and so destroyed last: the key and certificate files outlive the servers made
    // from them.
    test::TempDir dir;
    std::unique_ptr<httplib::SSLServer> server;
    std::unique_ptr<httplib::Server> plain;
    int port = 0, plainPort = 0;
    std::thread thread, plainThread;
};

// Members are built in the order of their declaration. The checker takes the preferences, so they
// must stand above it.
class UpdateCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps gtest from running the test body, so no test goes on with
        // a null server.
        if (!feed.Ready()) FAIL() << "the test server could not start (openssl?)";
        checker.SetExtraCertificates(feed.Certificates());
        // The handler outlives this call and runs on a server thread, so it copies the body and
        // status, and the counter is atomic. Redirects and the plain server have their own
        // handlers, which leave this counter alone.
        auto serve = [this](const char* path, std::string body, int status = 200) {
            feed.server->Get(path, [this, body, status](const httplib::Request& req, httplib::Response& res) {
                ++requests;
                lastTicks = req.get_param_value("t");
                res.status = status;
                res.set_content(body, "application/json");
            });
        };
        serve("/newer", R"({"version":"99.0","url":"https://example.org/get","notes":"<b>bold</b>"})");
        serve("/same", R"({"version":")" + UpdateChecker::CurrentVersionString() + R"(","url":"https://example.org/get"})");
        serve("/malformed", "{\"version\":");
        // The notes alone are 300 * 1024 = 307,200 bytes and must be refused, while the bodies of
        // a little over 250,000 bytes further down must be accepted.
        serve("/big", "{\"version\":\"99.0\",\"notes\":\"" + std::string(300 * 1024, 'x') + "\"}");
        serve("/missing", "{}", 404);
        serve("/look-alike", R"({"version":"99.0","url":"https://xn--80ak6aa92e.com/get","notes":"Faster"})");
        // An ordinary literal, not a raw one, so the escapes become Cyrillic letters in the body
        // itself. The prompt test expects the same ASCII host here as for the path above.
        serve("/look-alike-unicode",
              "{\"version\":\"99.0\",\"url\":\"https://\u0430\u0440\u0440\u04CF\u0435.com/get\"}");
        // Each part is 58 bytes: the doubled backslash leaves a backslash and an n, which JSON
        // reads as a line break. The loop ends after 4,311 parts, at 250,038 bytes.
        std::string lines;
        while (lines.size() < 250'000) lines += "Fixed the export of the weekly schedule for long months.\\n";
        serve("/long-notes",
              R"({"version":"99.0","url":"https://downloads.example.org/get","notes":")" + lines + "\"}");
        // About the same length with no place to wrap, which strains the width of the box where
        // the many lines strain its height.
        serve("/long-word", R"({"version":"99.0","url":"https://downloads.example.org/get","notes":")" +
                                std::string(250'000, 'w') + "\"}");
        feed.server->Get("/to-http", [this](const httplib::Request&, httplib::Response& res) {
            res.set_redirect(feed.PlainUrl("/newer"));
        });
        feed.server->Get("/to-https", [this](const httplib::Request&, httplib::Response& res) {
            res.set_redirect(feed.Url("/newer"));
        });
        // A good answer on purpose: a checker that came here would report a newer version and
        // raise plainRequests, so either check would show it.
        feed.plain->Get("/newer", [this](const httplib::Request&, httplib::Response& res) {
            ++plainRequests;
            res.set_content(R"({"version":"99.0","url":"https://example.org/get"})", "application/json");
        });
    }
    // The async policy forces a new thread; the default one could defer the check to get, on the
    // calling thread. Waiting at once keeps the captured references alive. Forced by default, so
    // the throttle does not hold back a second check in one test.
    std::optional<UpdateInfo> CheckAt(const std::string& path, bool force = true) {
        checker.SetSourceUrl(feed.Url(path));
        // Off the main thread, as the loop runs it.
        return std::async(std::launch::async, [&] { return checker.Check(force); }).get();
    }

    FeedServer feed;
    SettingsAppPreferences preferences;
    UpdateChecker checker{preferences};
    std::atomic<int> requests{0}, plainRequests{0};
    std::string lastTicks;
};

TEST_F(UpdateCheckTest, ReportsANewerVersionAndRemembersTheCheck) {
    // One second of slack, so that a remembered time cut to whole seconds still passes.
    auto before = std::chrono::system_clock::now() - std::chrono::seconds(1);
    auto info = CheckAt("/newer");
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->IsNewer);
    EXPECT_EQ(info->LatestVersion, "99.0");
    EXPECT_EQ(info->Notes, "<b>bold</b>");
    EXPECT_FALSE(lastTicks.empty());
    ASSERT_TRUE(checker.LastCheck());
    EXPECT_GE(*checker.LastCheck(), before);
}

TEST_F(UpdateCheckTest, TheSameVersionIsNotNewer) {
    auto info = CheckAt("/same");
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->IsNewer);
}

TEST_F(UpdateCheckTest, AMalformedFeedGivesNothingButCountsAsACheck) {
    // A check two days old makes the change visible: under a minute afterwards means that the
    // failed parse still moved the time.
    checker.SetLastCheck(std::chrono::system_clock::now() - std::chrono::hours(48));
    EXPECT_FALSE(CheckAt("/malformed"));
    ASSERT_TRUE(checker.LastCheck());
    EXPECT_LT(std::chrono::system_clock::now() - *checker.LastCheck(), std::chrono::minutes(1));
}

TEST_F(UpdateCheckTest, RefusedAnswersGiveNothingAndLeaveTheLastCheck) {
    auto old = std::chrono::system_clock::now() - std::chrono::hours(48);
    for (const char* path : {"/big", "/missing", "/to-http"}) {
        checker.SetLastCheck(old);
        EXPECT_FALSE(CheckAt(path)) << path;
        ASSERT_TRUE(checker.LastCheck());
        // Compared with a second of tolerance, since the time read back may be coarser than the
        // clock's.
        EXPECT_LT(std::chrono::abs(*checker.LastCheck() - old), std::chrono::seconds(1)) << path;
    }
    EXPECT_EQ(plainRequests, 0);
}

TEST_F(UpdateCheckTest, FollowsARedirectToHttps) {
    auto info = CheckAt("/to-https");
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->IsNewer);
}

TEST_F(UpdateCheckTest, AnUntrustedCertificateGivesNothing) {
    // Takes back the certificate SetUp gave. The handshake then fails before a path is asked for,
    // which is why the handler counts nothing.
    checker.SetExtraCertificates({});
    EXPECT_FALSE(CheckAt("/newer"));
    EXPECT_EQ(requests, 0);
}

TEST_F(UpdateCheckTest, TheThrottleHoldsUnforcedChecksOnly) {
    // Five minutes is within the throttle, so the unforced check ends without a request and the
    // forced one makes exactly one.
    checker.SetLastCheck(std::chrono::system_clock::now() - std::chrono::minutes(5));
    EXPECT_FALSE(CheckAt("/newer", false));
    EXPECT_EQ(requests, 0);
    EXPECT_TRUE(CheckAt("/newer", true));
    EXPECT_EQ(requests, 1);
}

TEST_F(UpdateCheckTest, AnHttpFeedAddressIsNotRequested) {
    // CheckAt builds HTTPS addresses, so this test sets the plain one and starts the check itself.
    checker.SetSourceUrl(feed.PlainUrl("/newer"));
    EXPECT_FALSE(std::async(std::launch::async, [&] { return checker.Check(true); }).get());
    EXPECT_EQ(plainRequests, 0);
}

TEST_F(UpdateCheckTest, AFeedAddressOthersCouldHaveWrittenIsNotTakenAndIsRemoved) {
    const auto file = SettingsAppPreferences::FilePath();
    struct Case {
        const char* name;
        bool needsRoot;
        std::function<void()> open;
    };
    const std::vector<Case> cases = {
        {"a file everyone can write", false, [&] { ::chmod(file.c_str(), 0666); }},
        {"a folder everyone can write", false, [&] { ::chmod(file.parent_path().c_str(), 0777); }},
        {"a file of another user", true, [&] { (void)!::chown(file.c_str(), 54321, 54321); }},
    };
    for (const auto& c : cases) {
        // Giving a file to another user takes root; for an ordinary user this case is passed over
        // and the others still run.
        if (c.needsRoot && ::geteuid() != 0) continue;
        SCOPED_TRACE(c.name);
        // Written anew in each case, so that there is an address to refuse and the case loosens a
        // file that exists.
        checker.SetSourceUrl(feed.Url("/newer"));
        c.open();
        // This read comes first: the two checks after it look at what it left in the preferences.
        EXPECT_EQ(checker.SourceUrl(), UpdateChecker::kDefaultSourceUrl);
        EXPECT_FALSE(preferences.Get(UpdateChecker::kSourceUrlKey, std::nullopt));
        EXPECT_TRUE(preferences.OnlyThisUserCanWrite());  // the removal wrote the file anew, tightened
    }
    EXPECT_EQ(requests, 0);
}

TEST_F(UpdateCheckTest, TheLoopPromptsOnTheMainThreadAndStopsAtOnce) {
    checker.SetSourceUrl(feed.Url("/newer"));
    int prompts = 0;
    std::thread::id promptThread;
    auto stopped = std::chrono::steady_clock::now();
    {
        // The first check is due at once and the next in an hour, so one prompt and one request
        // are expected. The block ends the loop's life while the clock runs, which times its
        // destructor against that hour of waiting.
        UpdateLoop loop(
            checker,
            [&](const UpdateInfo& info) {
                ++prompts;
                promptThread = std::this_thread::get_id();
                EXPECT_TRUE(info.IsNewer);
            },
            std::chrono::milliseconds(0), std::chrono::hours(1));
        // The prompt reaches this thread through its event loop, so events must be processed here.
        // The deadline turns a prompt that does not come into a failed check instead of a hang.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (prompts == 0 && std::chrono::steady_clock::now() < until) QCoreApplication::processEvents();
        stopped = std::chrono::steady_clock::now();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(2));
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(promptThread, std::this_thread::get_id());
    EXPECT_EQ(requests, 1);
}

// Whatever the feed holds within its cap, the prompt names the download host in its ASCII form, and the box
// stands within the screen with its buttons on it, in both themes.
TEST_F(UpdateCheckTest, ThePromptNamesTheHostInAsciiAndStaysWithinTheScreen) {
    const QString lookAlike = QStringLiteral("xn--80ak6aa92e.com");
    const QString cyrillic = QString::fromUtf8("\u0430\u0440\u0440\u04CF\u0435");
    struct Case {
        const char* path;
        QString host;
    };
    const Case cases[] = {{"/look-alike", lookAlike},
                          {"/look-alike-unicode", lookAlike},
                          {"/long-notes", QStringLiteral("downloads.example.org")},
                          {"/long-word", QStringLiteral("downloads.example.org")}};
    auto& dialogs = dialogs::Dialogs::Instance();
    // With no answer queued, a real message box opens, which the timer below finds as the active
    // modal widget.
    dialogs.ClearAnswers();
    for (const bool dark : {false, true}) {
        for (const Case& c : cases) {
            // The theme lasts for one pass and is set before the box is built.
            std::optional<test::DarkTheme> theme;
            if (dark) theme.emplace();
            const auto info = CheckAt(c.path);
            ASSERT_TRUE(info && info->IsNewer) << c.path;
            QString text;
            QRect box, screen;
            std::vector<QRect> buttons;
            // Queued before the prompt, because ShowUpdatePrompt does not return while its box is
            // open. The timer fires inside the box's own event loop, measures it and rejects it,
            // which lets the call return.
            QTimer::singleShot(0, [&] {
                auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                ASSERT_TRUE(shown) << c.path;
                text = shown->text();
                box = shown->frameGeometry();
                screen = shown->screen()->availableGeometry();
                // Button positions are relative to the box, so they are mapped to screen
                // coordinates before they are compared with the screen.
                for (QAbstractButton* b : shown->buttons())
                    buttons.emplace_back(b->mapToGlobal(QPoint()), b->size());
                EXPECT_TRUE(test::Screenshot(
                    *shown, std::string("update_prompt_") + (c.path + 1) + (dark ? "_dark" : "")));
                shown->reject();
            });
            bool launched = false;
            ShowUpdatePrompt(nullptr, *info, dialogs, [&](const QUrl&) { launched = true; });
            EXPECT_FALSE(launched);
            EXPECT_TRUE(text.contains(QStringLiteral("Download it from ") + c.host + QLatin1Char('?')))
                << c.path;
            EXPECT_FALSE(text.contains(cyrillic)) << c.path;
            // The long notes hold 4,311 line breaks, so this bound holds only if the prompt
            // shortens them.
            EXPECT_LE(text.count(QLatin1Char('\n')), 16) << c.path;
            EXPECT_TRUE(screen.contains(box))
                << c.path << ": " << box.height() << " px high, " << box.width() << " px wide";
            EXPECT_EQ(buttons.size(), 2u);
            for (const QRect& b : buttons) EXPECT_TRUE(screen.contains(b)) << c.path;
        }
    }
}

std::string Repeated(const std::string& part, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += part;
    return out;
}

TEST(UpdatePrompt, OffersOnlyHttpsDownloadsAndShowsTheHostAndPlainNotes) {
    struct Case {
        Text url;
        bool offered;
    };
    // The two long hosts stand on either side of the 253 characters a DNS name may have: 4 * 63 +
    // 7 = 259 is refused, 3 * 63 + 21 = 210 is offered.
    const Case cases[] = {
        {"https://downloads.example.org/tavrel-2.0.deb", true},
        {"http://downloads.example.org/tavrel.deb", false},
        {"file:///etc/passwd", false},
        {"/relative/path", false},
        // a host longer than a DNS name can be, and one that is not
        {"https://" + Repeated(std::string(62, 'a') + ".", 4) + "example/x", false},
        {"https://" + Repeated(std::string(62, 'a') + ".", 3) + "downloads.example.org/x", true},
        {"  ", false},
        {std::nullopt, false}};
    auto& dialogs = dialogs::Dialogs::Instance();
    for (const auto& c : cases) {
        // A refused address asks no question and leaves its queued answer unused, so it is cleared
        // before the next case.
        dialogs.ClearAnswers();
        dialogs.SetNextAnswer({true, {}});
        QUrl launched;
        UpdateInfo info{true, "2.0", "1.0", c.url, "<b>notes</b>"};
        ShowUpdatePrompt(nullptr, info, dialogs, [&](const QUrl& u) { launched = u; });
        EXPECT_EQ(!launched.isEmpty(), c.offered) << c.url.value_or("none");
        EXPECT_EQ(dialogs.Answered().size(), c.offered ? 1u : 0u);
        if (c.offered) {
            const QString text = dialogs.Answered()[0].Text;
            EXPECT_TRUE(text.contains(QStringLiteral("downloads.example.org"))) << text.toStdString();
            // The tags must be in the text as they were sent.
            EXPECT_TRUE(text.contains(QStringLiteral("<b>notes</b>")));
        }
    }
    // The same kind of address as an offered one, but answered with no: nothing may be launched.
    dialogs.ClearAnswers();
    dialogs.SetNextAnswer({false, {}});
    QUrl launched;
    ShowUpdatePrompt(nullptr, UpdateInfo{true, "2.0", "1.0", "https://a.example/x", std::nullopt}, dialogs,
                     [&](const QUrl& u) { launched = u; });
    EXPECT_TRUE(launched.isEmpty());
    // The dialogs object is shared by the process, so no answer may stay behind for a later test.
    dialogs.ClearAnswers();
}

}  // namespace
}  // namespace tavrel::app
