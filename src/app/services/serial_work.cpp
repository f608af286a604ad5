#include "app/services/serial_work.h"

#include "app/widgets/failed_saves.h"

namespace tavrel::app {

void SerialWork::StartNext() {
    if (pending_.empty()) return;
    running_ = true;
    Pending next = std::move(pending_.front());
    pending_.pop_front();
    current_ = next.stop;
    next.start();
}

void SerialWork::StopAll() {
    if (running_) current_.request_stop();
    for (Pending& p : pending_) p.stop.request_stop();
}

void SerialWork::WhenIdle(std::function<void()> idle) {
    if (IsIdle()) {
        idle();
        return;
    }
    whenIdle_.push_back(std::move(idle));
}

void SerialWork::Finished(bool busy) {
    running_ = false;
    if (busy && --busyCount_ == 0) Q_EMIT BusyChanged(false);
    StartNext();
    if (!IsIdle()) return;
    for (auto& idle : std::exchange(whenIdle_, {})) idle();
}

void StopWorkForClose(SerialWork& work, const widgets::FailedSaves& failed,
                      std::function<void(QStringList failures)> ended) {
    work.StopAll();  // long work that takes its token ends early; the saves, which take none, run whole
    work.WhenIdle([&failed, ended = std::move(ended)] { ended(failed.Unread()); });
}

}  // namespace tavrel::app
