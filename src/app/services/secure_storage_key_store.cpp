#include "app/services/secure_storage_key_store.h"

#include <openssl/crypto.h>
#include <qt6keychain/keychain.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "core/common/errors.h"
#include "core/common/json_text.h"

namespace tavrel::app {

namespace {

// Wipes a text that held key material.
struct Wiped {
    std::string& text;
    ~Wiped() { OPENSSL_cleanse(text.data(), text.size()); }
};

enum class Outcome { Done, NotFound, Failed };

struct JobResult {
    Outcome outcome = Outcome::Done;
    std::string error;
    std::string text;
};

Outcome OutcomeOf(QKeychain::Error e) {
    if (e == QKeychain::NoError) return Outcome::Done;
    if (e == QKeychain::EntryNotFound) return Outcome::NotFound;
    return Outcome::Failed;
}

// One job's outcome, handed from the keyring's thread to the caller.
struct PendingJob {
    std::mutex mutex;
    std::condition_variable done;
    std::optional<JobResult> result;
    QAbstractEventDispatcher* waker = nullptr;  // the main loop's, while it waits in it
};

// The one thread where every keyring job is made, runs and hears its answer. QtKeychain keeps one queue of
// jobs for the process, bound to the thread that first used it, so this thread serves every key store for the
// application's life: no job waits for another thread's loop, the main one's included.
std::mutex jobThreadMutex;
QThread* jobThread = nullptr;
QObject* jobContext = nullptr;  // the jobs' parent: those still running at the end go with it

void EndJobThread() {
    std::lock_guard lock(jobThreadMutex);
    if (!jobThread) return;
    jobThread->quit();
    jobThread->wait();
    delete jobContext;
    delete jobThread;
    jobContext = nullptr;
    jobThread = nullptr;
}

QObject* JobContext() {
    std::lock_guard lock(jobThreadMutex);
    if (!jobContext) {
        jobThread = new QThread;
        jobThread->setObjectName(QStringLiteral("keyring"));
        jobContext = new QObject;
        jobContext->moveToThread(jobThread);
        jobThread->start();
        qAddPostRoutine(EndJobThread);  // as the application ends
    }
    return jobContext;
}

// Runs one job on the keyring's thread and waits for it, until `ended` is set: a job not started by then
// never starts. The main thread goes on handling its events while it waits.
JobResult RunJob(const std::shared_ptr<std::atomic<bool>>& ended, QObject* context,
                 std::function<QKeychain::Job*(QObject*)> make) {
    if (*ended) throw OperationCanceledError("The application is ending; the keyring was not asked.");
    auto* app = QCoreApplication::instance();
    if (!app) throw InvalidOperationError("Secure storage needs the running application.");
    auto pending = std::make_shared<PendingJob>();
    auto start = [make, pending, ended, context] {
        if (*ended) return;
        QKeychain::Job* job = make(context);
        job->setAutoDelete(true);
        job->setInsecureFallback(false);
        QObject::connect(job, &QKeychain::Job::finished, job, [pending](QKeychain::Job* j) {
            JobResult r;
            r.outcome = OutcomeOf(j->error());
            if (r.outcome == Outcome::Failed) r.error = j->errorString().toStdString();
            auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(j);
            if (read && r.outcome == Outcome::Done) {
                QByteArray data = read->binaryData();
                r.text.assign(data.constData(), static_cast<std::size_t>(data.size()));
                data.fill('\0');
            }
            std::lock_guard lock(pending->mutex);
            pending->result = std::move(r);
            pending->done.notify_all();
            if (pending->waker) pending->waker->wakeUp();
        });
        job->start();
    };
    QMetaObject::invokeMethod(context, start, Qt::QueuedConnection);
    std::unique_lock lock(pending->mutex);
    if (QThread::currentThread() == app->thread()) {
        pending->waker = QAbstractEventDispatcher::instance();
        QEventLoop loop;
        while (!pending->result) {
            lock.unlock();
            loop.processEvents(QEventLoop::WaitForMoreEvents);
            lock.lock();
        }
        pending->waker = nullptr;
    } else {
        while (!pending->done.wait_for(lock, std::chrono::milliseconds(50),
                                       [&] { return pending->result.has_value(); }))
            if (*ended) throw OperationCanceledError("The application ended while the keyring was being asked.");
    }
    return std::move(*pending->result);
}

[[noreturn]] void Fail(const char* what, const JobResult& r) {
    throw InvalidOperationError(std::string("Secure storage is unavailable (") + what + "): " + r.error);
}

QString Name(std::string_view name) { return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())); }
QString Service() { return Name(SecureStorageKeyStore::kService); }

}  // namespace

SecureStorageKeyStore::SecureStorageKeyStore(core::storage::IAppPreferences& preferences,
                                             std::function<void()> untrustedCopyDropped)
    : preferences_(preferences), untrustedCopyDropped_(std::move(untrustedCopyDropped)) {
    JobContext();
}

void SecureStorageKeyStore::StoreText(std::string_view name, const std::string& text) {
    QString key = Name(name);
    QByteArray data(text.data(), static_cast<qsizetype>(text.size()));
    JobResult r = RunJob(ended_, JobContext(), [key, data](QObject* parent) {
        auto* job = new QKeychain::WritePasswordJob(Service(), parent);
        job->setKey(key);
        job->setBinaryData(data);
        return job;
    });
    data.fill('\0');
    if (r.outcome != Outcome::Done) Fail("store", r);
}

void SecureStorageKeyStore::Store(std::string_view name, std::span<const std::uint8_t> value, std::stop_token) {
    std::string text = json::Base64Text(value);
    Wiped wipe{text};
    StoreText(name, text);
}

std::optional<std::vector<std::uint8_t>> SecureStorageKeyStore::Retrieve(std::string_view name, std::stop_token) {
    QString key = Name(name);
    JobResult r = RunJob(ended_, JobContext(), [key](QObject* parent) {
        auto* job = new QKeychain::ReadPasswordJob(Service(), parent);
        job->setKey(key);
        return job;
    });
    Wiped wipeRead{r.text};
    if (r.outcome == Outcome::Failed) Fail("read", r);

    const std::string legacyKey = std::string(kLegacyPreferencePrefix) + std::string(name);
    // Judged and read in one: another user may have put a copy there, to have the database made with a key
    // they know.
    auto legacy = preferences_.GetTrusted(legacyKey);
    std::string text = r.text;
    Wiped wipeText{text};
    if (legacy.Present) {
        std::string copy = legacy.Value.value_or(std::string());
        Wiped wipeLegacy{copy};
        if (legacy.Value) OPENSSL_cleanse(legacy.Value->data(), legacy.Value->size());
        if (legacy.Value && text.empty() && !copy.empty()) {
            StoreText(name, copy);
            text = copy;
        }
        // Said to be removed only once the file is without it.
        if (preferences_.Remove(legacyKey) && !legacy.Value && untrustedCopyDropped_) untrustedCopyDropped_();
    }
    if (text.empty()) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    if (!json::ParseBase64Text(text, bytes))
        throw FormatError("The database key in secure storage is not valid base64 text; it was left as it is.");
    return bytes;
}

void SecureStorageKeyStore::Remove(std::string_view name, std::stop_token) {
    QString key = Name(name);
    JobResult r = RunJob(ended_, JobContext(), [key](QObject* parent) {
        auto* job = new QKeychain::DeletePasswordJob(Service(), parent);
        job->setKey(key);
        return job;
    });
    if (r.outcome == Outcome::Failed) Fail("remove", r);
    preferences_.Remove(std::string(kLegacyPreferencePrefix) + std::string(name));
}

}  // namespace tavrel::app
