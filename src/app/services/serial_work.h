#pragma once
// A page's store work, run off the main thread one piece at a time in the order it was queued, so that two
// whole-record saves never overlap. Each piece's result or failure comes back on the main thread. A piece may
// take a stop token: it is stopped through the source that Queue returns, and when the work's owner ends (the
// window closes, the application quits), so that no long work outlives its page.
#include <QObject>
#include <QString>

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/services/background.h"
#include "app/widgets/failed_saves.h"

namespace tavrel::app {

class SerialWork final : public QObject {
    Q_OBJECT
public:
    explicit SerialWork(QObject* parent = nullptr) : QObject(parent) {}
    ~SerialWork() override { End(); }

    // `busy` work counts towards the busy indicator (loads, imports, removals); quick saves do not.
    // Without `failed`, a failure is logged and shown by the application's handler. `work` is called with no
    // argument or with the piece's stop token; the source returned stops it.
    template <class Work, class Done>
    std::stop_source Queue(Work work, Done done, std::function<void(std::exception_ptr)> failed = {},
                           bool busy = false) {
        return Add(std::move(work), std::move(done), std::move(failed), busy, false);
    }
    // A save: StopAll lets it run whole, as a close that waits for the saves does. Its token (when `work`
    // takes one) stops only at End, when the owner gives up on it.
    template <class Work, class Done>
    void QueueSave(Work work, Done done, std::function<void(std::exception_ptr)> failed = {}, bool busy = false) {
        Add(std::move(work), std::move(done), std::move(failed), busy, true);
    }
    // Stops the running piece and every queued one but the saves (each still runs, and one that takes its
    // token ends early).
    void StopAll();
    // Stops every piece, the saves too, and every one queued later: the owner gives up on the work (a close
    // that stopped waiting, the owner's end). Each still runs, and one that takes its token ends early.
    void End();
    // Ends the work once `end` is triggered, from the thread that triggers it.
    void EndWhen(std::stop_token end);
    // Calls `idle` once nothing runs and nothing is queued: at once when that is so now.
    void WhenIdle(std::function<void()> idle);

    bool IsBusy() const { return busyCount_ > 0; }
    // Nothing running and nothing queued.
    bool IsIdle() const { return !running_ && pending_.empty(); }

Q_SIGNALS:
    void BusyChanged(bool busy);

private:
    template <class Work, class Done>
    std::stop_source Add(Work work, Done done, std::function<void(std::exception_ptr)> failed, bool busy,
                         bool save) {
        std::stop_source stop;
        if (ended_) stop.request_stop();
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
                            busy, save, stop});
        if (busy && busyCount_++ == 0) Q_EMIT BusyChanged(true);
        if (!running_) StartNext();
        return stop;
    }
    struct Finally {
        std::function<void()> f;
        ~Finally() { f(); }
    };
    struct Pending {
        std::function<void()> start;
        bool busy;
        bool save;
        std::stop_source stop;
    };
    void StartNext();
    void Finished(bool busy);

    std::deque<Pending> pending_;
    std::stop_source current_;  // of the running piece
    bool currentSave_ = false;
    bool running_ = false;
    bool ended_ = false;
    std::optional<std::stop_callback<std::function<void()>>> endWhen_;
    int busyCount_ = 0;
    std::vector<std::function<void()>> whenIdle_;
};

// The close of a page whose saves run on `work` and whose failures `failed` shows: stops the long work, lets
// the queued saves run whole, then calls `ended` with the failures not read yet; `end` ends the work.
void StopWorkForClose(SerialWork& work, const widgets::FailedSaves& failed,
                      std::function<void(std::vector<widgets::FailedSave> failures)> ended, std::stop_token end);

}  // namespace tavrel::app
