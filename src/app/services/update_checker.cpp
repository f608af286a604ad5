/*
 * Finds newer versions on a background thread and offers them on the main one. UpdateLoop sleeps,
 * then calls UpdateChecker::Check, which takes the feed address and the time of the last check
 * from the preferences, downloads the feed in a local event loop and gives the body to the core's
 * reader. A newer offer goes back through the queue of the application object, and the loop waits
 * until the prompt has run. One stop token reaches the sleep, the download and that wait, so Stop
 * can join the thread from the main thread while a prompt is still queued there.
 */
#include "app/services/update_checker.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>
#include <QWidget>

#include <condition_variable>
#include <memory>
#include <mutex>

#include "core/common/errors.h"
#include "core/updates/update_prompt.h"

namespace tavrel::app {

namespace {

// The length is passed on, so the view needs no terminating zero.
QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

const QString kPromptTitle = QStringLiteral("Update available");
const QString kAcceptText = QStringLiteral("Download");
const QString kCancelText = QStringLiteral("Later");

}  // namespace

std::string UpdateChecker::SourceUrl() {
    // An address that another user could have written is not fetched, nor kept. Judged and read in one, so
    // a file renamed in between is not judged by one and read from another.
    auto stored = preferences_.GetTrusted(kSourceUrlKey);
    // Present without a Value means that an address is stored but was not trusted. With no key
    // stored, the fallback below gives the default and nothing is removed.
    if (stored.Present && !stored.Value) {
        preferences_.Remove(kSourceUrlKey);
        return std::string(kDefaultSourceUrl);
    }
    return stored.Value.value_or(std::string(kDefaultSourceUrl));
}

// A missing address is stored as an empty string, not by removing the key: without the key,
// SourceUrl would return the default again.
void UpdateChecker::SetSourceUrl(const Text& url) { preferences_.Set(kSourceUrlKey, url.value_or(std::string())); }

// Text that does not parse as a date counts the same as no check made yet.
std::optional<std::chrono::system_clock::time_point> UpdateChecker::LastCheck() const {
    Text text = preferences_.Get(kLastCheckKey, std::nullopt);
    if (!text) return std::nullopt;
    QDateTime t = QDateTime::fromString(Q(*text), Qt::ISODateWithMs);
    if (!t.isValid()) return std::nullopt;
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(t.toMSecsSinceEpoch()));
}

// Written in UTC with milliseconds, so LastCheck reads the same instant in any time zone: 1500 ms
// after the epoch is stored as 1970-01-01T00:00:01.500Z and read back as 1500. Finer parts of the
// time are cut off.
void UpdateChecker::SetLastCheck(std::chrono::system_clock::time_point t) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
    QDateTime utc = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    preferences_.Set(kLastCheckKey, utc.toString(Qt::ISODateWithMs).toStdString());
}

std::string UpdateChecker::CurrentVersionString() {
    return core::updates::CurrentVersionString(TAVREL_VERSION, QCoreApplication::applicationVersion().toStdString());
}

std::optional<std::string> UpdateChecker::Download(const QUrl& url, std::stop_token stop) const {
    // Network objects belong to the thread that made them, so each call makes its own manager on
    // the calling thread.
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setTransferTimeout(static_cast<int>(kTimeout.count()));
    // With this policy a redirect waits for redirectAllowed, which the handler below emits for
    // https targets only.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Tavrel-UpdateCheck/" TAVREL_VERSION));
    request.setRawHeader("Cache-Control", "no-cache, no-store");
    request.setRawHeader("Pragma", "no-cache");
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!extraCertificates_.isEmpty()) tls.addCaCertificates(extraCertificates_);
    request.setSslConfiguration(tls);

    QNetworkReply* reply = manager.get(request);
    QByteArray body;
    bool refused = false;
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, &refused](const QUrl& target) {
        if (target.scheme() == QLatin1String("https")) {
            Q_EMIT reply->redirectAllowed();
        } else {
            refused = true;
            reply->abort();
        }
    });
    // The size is checked as data arrives, so a long answer ends early: 262144 bytes pass, one
    // more aborts. The flag is set before the abort, because abort itself emits finished.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, &body, &refused] {
        body += reply->readAll();
        if (body.size() > kMaxFeedBytes) {
            refused = true;
            reply->abort();
        }
    });
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The callback runs on the thread that asks for the stop, or right here if the stop came
    // earlier. The abort is queued so that it runs on the reply's own thread, inside the loop
    // below.
    std::stop_callback onStop(stop, [reply] { QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection); });
    // A reply that finished earlier would not emit finished again, and the loop would never quit.
    if (!reply->isFinished()) loop.exec();
    if (!refused) body += reply->readAll();
    int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    bool ok = !refused && reply->error() == QNetworkReply::NoError && status >= 200 && status < 300 &&
              body.size() <= kMaxFeedBytes;
    delete reply;
    if (!ok) return std::nullopt;
    return body.toStdString();
}

std::optional<UpdateInfo> UpdateChecker::Check(bool force, std::stop_token stop) {
    try {
        std::string source = SourceUrl();
        if (IsBlank(std::string_view(source))) return std::nullopt;
        auto now = std::chrono::system_clock::now();
        if (!force && !core::updates::ThrottleAllows(now, LastCheck())) return std::nullopt;
        QUrl url(Q(core::updates::CacheBustingUrl(source, core::updates::TicksOf(now))), QUrl::StrictMode);
        if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) return std::nullopt;
        std::optional<std::string> body = Download(url, stop);
        if (!body) return std::nullopt;
        // Recorded only once a body has arrived, so a failed download does not hold back the next
        // unforced check. It comes before the reading: a feed that cannot be read still counts as
        // a check.
        SetLastCheck(std::chrono::system_clock::now());
        return core::updates::ReadUpdateFeed(*body, CurrentVersionString());
    } catch (...) {
        return std::nullopt;
    }
}

QUrl OfferedDownloadUrl(const UpdateInfo& info) {
    if (!info.Url || IsBlank(info.Url)) return {};
    QUrl url(Q(*info.Url), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.scheme() != QLatin1String("https") ||
        ShownHost(url).isEmpty())
        return {};
    return url;
}

QString ShownHost(const QUrl& url) {
    // The ASCII (punycode) form: letters of another script that look like a well-known name show as what they
    // are. A name longer than a DNS name can be is no host to offer.
    const QString host = url.host(QUrl::EncodeUnicode);
    return host.size() <= kMaxHostLength ? host : QString();
}

void ShowUpdatePrompt(QWidget* parent, const UpdateInfo& info, dialogs::IDialogs& dialogs, const Launcher& launch) {
    try {
        // Checked before asking, and the same URL is then shown and launched, so the host in the
        // question is the host that opens.
        QUrl url = OfferedDownloadUrl(info);
        if (url.isEmpty()) return;
        const QString message = Q(core::updates::UpdatePromptText(info, ShownHost(url).toStdString()));
        if (!dialogs.Confirm(parent, kPromptTitle, message, kAcceptText, kCancelText,
                             app::dialogs::ConfirmLook::Action))
            return;
        launch(url);
    } catch (...) {
    }
}

UpdateLoop::UpdateLoop(UpdateChecker& checker, Prompt prompt, std::chrono::milliseconds firstDelay,
                       std::chrono::milliseconds interval)
    : checker_(checker), prompt_(std::move(prompt)), firstDelay_(firstDelay), interval_(interval) {
    // Started in the body, when the fields that Run reads are already set.
    thread_ = std::jthread([this](std::stop_token stop) { Run(stop); });
    quitWatch_ = std::make_unique<QObject>();
    // The direct connection runs Stop within the signal, so the thread has ended before the
    // application goes on quitting.
    if (auto* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, quitWatch_.get(), [this] { Stop(); },
                         Qt::DirectConnection);
}

UpdateLoop::~UpdateLoop() { Stop(); }

// Runs at quit and again in the destructor; the second call finds nothing to join. It must not be
// called from the loop's own thread, which cannot join itself.
void UpdateLoop::Stop() {
    thread_.request_stop();
    if (thread_.joinable()) thread_.join();
}

void UpdateLoop::Run(std::stop_token stop) {
    std::mutex mutex;
    std::condition_variable_any wake;
    // True when the whole delay passed, false on a stop. Nothing notifies `wake`: the predicate is
    // always false, and only the time or the token ends the wait.
    auto sleep = [&](std::chrono::milliseconds d) {
        std::unique_lock lock(mutex);
        return !wake.wait_for(lock, stop, d, [] { return false; }) && !stop.stop_requested();
    };
    bool force = true;
    // Each `continue` below still runs the step that sets the longer delay and clears `force`.
    // With the defaults, a forced check comes after 8 seconds, and each later one an hour after
    // the previous round ended, its prompt included.
    for (auto delay = firstDelay_; sleep(delay); delay = interval_, force = false) {
        try {
            std::optional<UpdateInfo> info = checker_.Check(force, stop);
            if (!info || !info->IsNewer || stop.stop_requested()) continue;
            // The prompt runs on the main thread; the loop waits for it (or for the stop).
            struct Shared {
                std::mutex mutex;
                std::condition_variable_any done;
                bool finished = false;
            };
            // Shared, because a stop can end this wait while the call is still queued or running.
            // The call then still has its own state, prompt and offer to work with.
            auto shared = std::make_shared<Shared>();
            auto* app = QCoreApplication::instance();
            if (!app) continue;
            QMetaObject::invokeMethod(app, [shared, prompt = prompt_, offer = *info] {
                // A prompt that throws must still set `finished`, or the loop would wait until the
                // stop.
                try {
                    prompt(offer);
                } catch (...) {
                }
                std::lock_guard lock(shared->mutex);
                shared->finished = true;
                shared->done.notify_all();
            }, Qt::QueuedConnection);
            std::unique_lock lock(shared->mutex);
            shared->done.wait(lock, stop, [&] { return shared->finished; });
        } catch (...) {
        }
    }
}

}  // namespace tavrel::app
