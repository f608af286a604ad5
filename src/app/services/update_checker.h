#pragma once
// The update check: an https GET of the feed (certificates checked, redirects only to https, the answer
// capped), read by the core's feed rules; a prompt on the main thread when a newer version has an https
// download address. Every failure of the check is silent.
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>

#include "app/dialogs/dialogs.h"
#include "core/storage/app_preferences.h"
#include "core/updates/update_feed.h"

class QWidget;

namespace tavrel::app {

using core::updates::UpdateInfo;

class UpdateChecker {
public:
    static constexpr std::string_view kSourceUrlKey = "UpdateFeedUrl";
    static constexpr std::string_view kLastCheckKey = "UpdateLastCheck";
    static constexpr std::string_view kDefaultSourceUrl = "https://updates.tavrel.org/feed.json";
    static constexpr qint64 kMaxFeedBytes = 256 * 1024;
    static constexpr std::chrono::milliseconds kTimeout{12000};

    explicit UpdateChecker(core::storage::IAppPreferences& preferences) : preferences_(preferences) {}

    // One check; blocks the calling thread (never the main thread) and never fails: nullopt for no answer.
    std::optional<UpdateInfo> Check(bool force, std::stop_token stop = {});

    // The feed's address; the stored one only from preferences that no other user can write (else it is
    // removed).
    std::string SourceUrl();
    void SetSourceUrl(const Text& url);
    std::optional<std::chrono::system_clock::time_point> LastCheck() const;
    void SetLastCheck(std::chrono::system_clock::time_point t);
    static std::string CurrentVersionString();

    // Certificates trusted besides the system's (a test server's own).
    void SetExtraCertificates(QList<QSslCertificate> certificates) { extraCertificates_ = std::move(certificates); }

private:
    std::optional<std::string> Download(const QUrl& url, std::stop_token stop) const;
    core::storage::IAppPreferences& preferences_;
    QList<QSslCertificate> extraCertificates_;
};

// The download address of an offer when it may be opened: absolute https with a host; else empty.
QUrl OfferedDownloadUrl(const UpdateInfo& info);
// The host as the prompt names it: in its ASCII form; empty when the address has none that could be real.
inline constexpr qsizetype kMaxHostLength = 253;
QString ShownHost(const QUrl& url);

// The prompt: asks through the dialogs and opens the address with the launcher when accepted. Main thread.
// Its text (the core's) names the host in its ASCII form and cuts the notes to a few lines.
using Launcher = std::function<void(const QUrl&)>;
void ShowUpdatePrompt(QWidget* parent, const UpdateInfo& info, dialogs::IDialogs& dialogs, const Launcher& launch);

// The background loop: a first forced check after `firstDelay`, then an unforced one every `interval`, each
// prompt handed to the main thread and awaited. Stops when destroyed or when the application quits.
class UpdateLoop {
public:
    using Prompt = std::function<void(const UpdateInfo&)>;
    UpdateLoop(UpdateChecker& checker, Prompt prompt, std::chrono::milliseconds firstDelay = std::chrono::seconds(8),
               std::chrono::milliseconds interval = std::chrono::hours(1));
    ~UpdateLoop();
    void Stop();

private:
    void Run(std::stop_token stop);
    UpdateChecker& checker_;
    Prompt prompt_;
    std::chrono::milliseconds firstDelay_, interval_;
    std::unique_ptr<QObject> quitWatch_;  // ends the aboutToQuit connection with the loop
    std::jthread thread_;
};

}  // namespace tavrel::app
