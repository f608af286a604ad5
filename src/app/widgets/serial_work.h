#pragma once
// A page's store work, run off the main thread one piece at a time in the order it was queued, so that two
// whole-record saves never overlap. Each piece's result or failure comes back on the main thread.
#include <QObject>
#include <QString>

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "app/shell/background.h"

namespace tavrel::app::widgets {


class SerialWork final : public QObject {
    Q_OBJECT
public:
    explicit SerialWork(QObject* parent = nullptr) : QObject(parent) {}

    // `busy` work counts towards the busy indicator (loads, imports, removals); quick saves do not.
    // Without `failed`, a failure is logged and shown by the application's handler.
    template <class Work, class Done>
    void Queue(Work work, Done done, std::function<void(std::exception_ptr)> failed = {}, bool busy = false) {
        pending_.push_back({[this, work = std::move(work), done = std::move(done), failed = std::move(failed),
                             busy]() mutable {
                                auto finished = std::make_shared<bool>(false);
                                auto finish = [this, finished, busy] {
                                    if (*finished) return;
                                    *finished = true;
                                    Finished(busy);
                                };
                                RunInBackground(
                                    this, std::move(work),
                                    [done = std::move(done), finish](auto&&... value) mutable {
                                        Finally f{finish};
                                        done(std::forward<decltype(value)>(value)...);
                                    },
                                    [failed, finish](std::exception_ptr e) {
                                        Finally f{finish};
                                        if (failed) failed(e);
                                        else ReportFailure(e, CrashLog::kBackgroundLabel);
                                    });
                            },
                            busy});
        if (busy && busyCount_++ == 0) Q_EMIT BusyChanged(true);
        if (!running_) StartNext();
    }

    bool IsBusy() const { return busyCount_ > 0; }
    // Nothing running and nothing queued.
    bool IsIdle() const { return !running_ && pending_.empty(); }

Q_SIGNALS:
    void BusyChanged(bool busy);

private:
    struct Finally {
        std::function<void()> f;
        ~Finally() { f(); }
    };
    struct Pending {
        std::function<void()> start;
        bool busy;
    };
    void StartNext();
    void Finished(bool busy);

    std::deque<Pending> pending_;
    bool running_ = false;
    int busyCount_ = 0;
};

}  // namespace tavrel::app::widgets
