#include "app/widgets/serial_work.h"

namespace tavrel::app::widgets {

void SerialWork::StartNext() {
    if (pending_.empty()) return;
    running_ = true;
    Pending next = std::move(pending_.front());
    pending_.pop_front();
    next.start();
}

void SerialWork::Finished(bool busy) {
    running_ = false;
    if (busy && --busyCount_ == 0) Q_EMIT BusyChanged(false);
    StartNext();
}

}  // namespace tavrel::app::widgets
