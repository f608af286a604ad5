#pragma once
// Blocking work (the database, the network) off the main thread: the work runs on the thread pool, and its
// result comes back on the main thread while `context` lives. A failure of the work is handed to `failed`, or
// else logged and shown as plain text; it never escapes.
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include "app/services/failure_report.h"
#include "app/services/crash_log.h"

namespace tavrel::app {

template <class T>
struct BackgroundResult {
    std::optional<T> value;
    std::exception_ptr error;
};

template <class Work, class Done>
void RunInBackground(QObject* context, Work work, Done done,
                     std::function<void(std::exception_ptr)> failed = {}) {
    using R = std::invoke_result_t<Work>;
    using Stored = std::conditional_t<std::is_void_v<R>, bool, R>;
    auto* watcher = new QFutureWatcher<BackgroundResult<Stored>>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context,
                     [watcher, done = std::move(done), failed = std::move(failed)]() mutable {
                         BackgroundResult<Stored> r = watcher->result();
                         watcher->deleteLater();
                         try {
                             if (r.error) std::rethrow_exception(r.error);
                             if constexpr (std::is_void_v<R>) done();
                             else done(std::move(*r.value));
                         } catch (...) {
                             if (failed) failed(std::current_exception());
                             else ReportFailure(std::current_exception(), CrashLog::kBackgroundLabel);
                         }
                     });
    watcher->setFuture(QtConcurrent::run([work = std::move(work)]() mutable {
        BackgroundResult<Stored> r;
        try {
            if constexpr (std::is_void_v<R>) {
                work();
                r.value = true;
            } else {
                r.value = work();
            }
        } catch (...) {
            r.error = std::current_exception();
        }
        return r;
    }));
}

}  // namespace tavrel::app
