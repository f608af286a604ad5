/*
 * Runs queued pieces in turn: each one's finish starts the next, and idle callbacks wait until the
 * queue is empty.
 */
#include "app/services/serial_work.h"

namespace tavrel::app {

void SerialWork::StartNext() {
    if (pending_.empty()) return;
    running_ = true;
    // Taken out of the queue before it starts, so stops reach the running piece through current_
    // and the waiting ones through pending_.
    Pending next = std::move(pending_.front());
    pending_.pop_front();
    current_ = next.stop;
    currentSave_ = next.save;
    next.start();
}

void SerialWork::StopAll() {
    if (running_ && !currentSave_) current_.request_stop();
    for (Pending& p : pending_)
        if (!p.save) p.stop.request_stop();
}

void SerialWork::End() {
    ended_ = true;
    if (running_) current_.request_stop();
    for (Pending& p : pending_) p.stop.request_stop();
}

// If the token is already triggered, End runs here at once.
void SerialWork::EndWhen(std::stop_token end) { endWhen_.emplace(std::move(end), [this] { End(); }); }

void SerialWork::WhenIdle(std::function<void()> idle) {
    if (IsIdle()) {
        idle();
        return;
    }
    whenIdle_.push_back(std::move(idle));
}

void SerialWork::Finished(bool busy) {
    running_ = false;
    // With two busy pieces queued, the count goes 2, 1, 0 and the signal comes only at 0.
    if (busy && --busyCount_ == 0) Q_EMIT BusyChanged(false);
    StartNext();
    if (!IsIdle()) return;
    // The list is emptied first, so a callback may register another.
    for (auto& idle : std::exchange(whenIdle_, {})) idle();
}

void StopWorkForClose(SerialWork& work, const widgets::FailedSaves& failed,
                      std::function<void(std::vector<widgets::FailedSave> failures)> ended, std::stop_token end) {
    work.EndWhen(std::move(end));
    work.StopAll();  // long work ends early; the saves run whole, unless the close stops waiting for them
    work.WhenIdle([&failed, ended = std::move(ended)] { ended(failed.Unread()); });
}

}  // namespace tavrel::app
