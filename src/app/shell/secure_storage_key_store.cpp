/*
 * Keeps keys as base64 text in the desktop's keyring through QKeychain, and turns its asynchronous
 * jobs into blocking calls. Store, Retrieve and Remove each build a job, which RunJob starts on
 * the application's thread and waits for. Retrieve also moves a key still held in the preferences
 * into the keyring. Once the shared ended_ flag is set, new calls throw OperationCanceledError.
 */
#include "app/shell/secure_storage_key_store.h"

#include <openssl/crypto.h>
#include <qt6keychain/keychain.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <functional>
#include <future>
#include <memory>

#include "core/common/errors.h"
#include "core/common/json_text.h"

namespace tavrel::app {

namespace {

// Wipes a text that held key material.
struct Wiped {
    // A reference, not a copy: what is wiped is the text the variable holds at the end of the
    // scope, so a later assignment to it is covered too.
    std::string& text;
    ~Wiped() { OPENSSL_cleanse(text.data(), text.size()); }
};

enum class Outcome { Done, NotFound, Failed };

struct JobResult {
    Outcome outcome = Outcome::Done;
    std::string error;
    std::string text;
};

// A missing entry is kept apart from a failure: Retrieve may go on to the old preference and
// Remove counts it as done, while a failure throws in both.
Outcome OutcomeOf(QKeychain::Error e) {
    if (e == QKeychain::NoError) return Outcome::Done;
    if (e == QKeychain::EntryNotFound) return Outcome::NotFound;
    return Outcome::Failed;
}

// Runs one job on the main thread, where the Secret Service backend gets its callbacks, and waits for it,
// until `ended` is set: a job not started by then never starts.
JobResult RunJob(const std::shared_ptr<std::atomic<bool>>& ended, std::function<QKeychain::Job*()> make) {
    if (*ended) throw OperationCanceledError("The application is ending; the keyring was not asked.");
    // Shared with the callbacks, because a waiter that gives up on `ended` leaves while the job
    // may still be running; its finished handler then still has a promise to fulfil.
    auto promise = std::make_shared<std::promise<JobResult>>();
    auto future = promise->get_future();
    auto start = [make, promise, ended] {
        // The promise stays unfulfilled here; a waiter on another thread notices `ended` at its
        // next look, within about 50 ms.
        if (*ended) return;
        QKeychain::Job* job = make();
        job->setAutoDelete(true);
        // Without a keyring the job must fail, not fall back to storing the key as plain text.
        job->setInsecureFallback(false);
        QObject::connect(job, &QKeychain::Job::finished, job, [promise](QKeychain::Job* j) {
            JobResult r;
            r.outcome = OutcomeOf(j->error());
            if (r.outcome == Outcome::Failed) r.error = j->errorString().toStdString();
            auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(j);
            if (read && r.outcome == Outcome::Done) {
                QByteArray data = read->binaryData();
                r.text.assign(data.constData(), static_cast<std::size_t>(data.size()));
                data.fill('\0');
            }
            promise->set_value(std::move(r));
        });
        job->start();
    };
    auto* app = QCoreApplication::instance();
    if (!app) throw InvalidOperationError("Secure storage needs the running application.");
    // On the application's own thread a plain wait would block the very events that finish the
    // job, so the job is started directly and a nested loop handles events until the result is
    // there. Other slots can run during that time.
    if (QThread::currentThread() == app->thread()) {
        start();
        QEventLoop loop;
        while (future.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            loop.processEvents(QEventLoop::WaitForMoreEvents);
    } else {
        // Queued to the application's thread. The wait is cut into slices of 50 ms, so that an
        // ending application, whose event loop may no longer run the job, does not hold this
        // thread.
        QMetaObject::invokeMethod(app, start, Qt::QueuedConnection);
        while (future.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
            if (*ended) throw OperationCanceledError("The application ended while the keyring was being asked.");
    }
    return future.get();
}

[[noreturn]] void Fail(const char* what, const JobResult& r) {
    throw InvalidOperationError(std::string("Secure storage is unavailable (") + what + "): " + r.error);
}

// The size is passed along because a string_view need not end in a null character.
QString Name(std::string_view name) { return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())); }
QString Service() { return Name(SecureStorageKeyStore::kService); }

}  // namespace

void SecureStorageKeyStore::StoreText(std::string_view name, const std::string& text) {
    QString key = Name(name);
    QByteArray data(text.data(), static_cast<qsizetype>(text.size()));
    JobResult r = RunJob(ended_, [key, data] {
        auto* job = new QKeychain::WritePasswordJob(Service());
        job->setKey(key);
        job->setBinaryData(data);
        return job;
    });
    data.fill('\0');
    // A write has no harmless "not found", so anything but Done throws. Retrieve relies on this
    // when it moves an old key.
    if (r.outcome != Outcome::Done) Fail("store", r);
}

void SecureStorageKeyStore::Store(std::string_view name, std::span<const std::uint8_t> value, std::stop_token) {
    std::string text = json::Base64Text(value);
    Wiped wipe{text};
    StoreText(name, text);
}

std::optional<std::vector<std::uint8_t>> SecureStorageKeyStore::Retrieve(std::string_view name, std::stop_token) {
    QString key = Name(name);
    JobResult r = RunJob(ended_, [key] {
        auto* job = new QKeychain::ReadPasswordJob(Service());
        job->setKey(key);
        return job;
    });
    Wiped wipeRead{r.text};
    // A keyring that cannot be read must not look like one without a key: the caller would take an
    // empty answer as leave to make a new key.
    if (r.outcome == Outcome::Failed) Fail("read", r);

    const std::string legacyKey = std::string(kLegacyPreferencePrefix) + std::string(name);
    Text legacy = preferences_.Get(legacyKey, std::nullopt);
    std::string text = r.text;
    Wiped wipeText{text};
    if (legacy) {
        Wiped wipeLegacy{*legacy};
        // The keyring's own text wins; the old one is used when the keyring has none. StoreText
        // throws on failure, so the old copy is removed only after the new one is written.
        if (text.empty() && !legacy->empty()) {
            StoreText(name, *legacy);
            text = *legacy;
        }
        preferences_.Remove(legacyKey);
    }
    // Neither place held a key. An entry with empty text counts as no key as well.
    if (text.empty()) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    if (!json::ParseBase64Text(text, bytes))
        throw FormatError("The database key in secure storage is not valid base64 text; it was left as it is.");
    return bytes;
}

void SecureStorageKeyStore::Remove(std::string_view name, std::stop_token) {
    QString key = Name(name);
    JobResult r = RunJob(ended_, [key] {
        auto* job = new QKeychain::DeletePasswordJob(Service());
        job->setKey(key);
        return job;
    });
    // NotFound passes, so removing twice is no error. The old preference goes too, or the next
    // Retrieve would bring the key back into the keyring.
    if (r.outcome == Outcome::Failed) Fail("remove", r);
    preferences_.Remove(std::string(kLegacyPreferencePrefix) + std::string(name));
}

}  // namespace tavrel::app
