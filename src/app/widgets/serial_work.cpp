/*
 * Runs queued pieces one after another: Finished clears running_ and calls StartNext, which takes
 * the front of pending_, or leaves nothing running when the queue is empty.
 */
#include "app/widgets/serial_work.h"

namespace tavrel::app::widgets {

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

void SerialWork::Finished(bool busy) {
    running_ = false;
    if (busy && --busyCount_ == 0) Q_EMIT BusyChanged(false);
    StartNext();
}

}  // namespace tavrel::app::widgets
