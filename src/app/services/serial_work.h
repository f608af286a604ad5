#pragma once
// A page's store work, run off the main thread one piece at a time in the order it was queued, so that two
// whole-record saves never overlap. Each piece's result or failure comes back on the main thread. A piece may
// take a stop token: it is stopped through the source that Queue returns, and when the work's owner ends (the
// window closes, the application quits), so that no long work outlives its page.
#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <stop_token>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/services/background.h"

namespace tavrel::app {

class SerialWork final : public QObject {
    Q_OBJECT
public:
    explicit SerialWork(QObject* parent = nullptr) : QObject(parent) {}
    ~SerialWork() override { StopAll(); }

    // `busy` work counts towards the busy indicator (loads, imports, removals); quick saves do not.
    // Without `failed`, a failure is logged and shown by the application's handler. `work` is called with no
    // argument or with the piece's stop token; the source returned stops it.
    template <class Work, class Done>
    std::stop_source Queue(Work work, Done done, std::function<void(std::exception_ptr)> failed = {},
                           bool busy = false) {
        std::stop_source stop;
        auto run = [work = std::move(work), token = stop.get_token()]() mutable {
            if constexpr (std::is_invocable_v<Work&, std::stop_token>) {
                return work(token);
            } else {
                return work();
            }
        };
        pending_.push_back({[this, work = std::move(run), done = std::move(done), failed = std::move(failed),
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
                            busy, stop});
        if (busy && busyCount_++ == 0) Q_EMIT BusyChanged(true);
        if (!running_) StartNext();
        return stop;
    }
    // Stops the running piece and every queued one (each still runs, and one that takes its token ends
    // early).
    void StopAll();
    // Calls `idle` once nothing runs and nothing is queued: at once when that is so now.
    void WhenIdle(std::function<void()> idle);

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
        std::stop_source stop;
    };
    void StartNext();
    void Finished(bool busy);

    std::deque<Pending> pending_;
    std::stop_source current_;  // of the running piece
    bool running_ = false;
    int busyCount_ = 0;
    std::vector<std::function<void()>> whenIdle_;
};

namespace widgets {
class FailedSaves;
}

// The close of a page whose saves run on `work` and whose failures `failed` shows: stops the long work, lets
// the queued saves run whole, then calls `ended` with the failures not read yet.
void StopWorkForClose(SerialWork& work, const widgets::FailedSaves& failed,
                      std::function<void(QStringList failures)> ended);

}  // namespace tavrel::app
