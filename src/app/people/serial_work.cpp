/*
 * Runs queued work one piece at a time: StartNext takes the oldest entry, and Finished, once that
 * has ended, starts the next.
 */
#include "app/people/serial_work.h"

namespace tavrel::app::people {

QString FailureMessage(std::exception_ptr failure) {
    try {
        if (failure) std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("An unknown failure occurred.");
}

void SerialWork::StartNext() {
    if (pending_.empty()) return;
    running_ = true;
    // Moved out and popped before it starts, so the queue holds only work not yet begun.
    Pending next = std::move(pending_.front());
    pending_.pop_front();
    next.start();
}

void SerialWork::Finished(bool busy) {
    running_ = false;
    if (busy && --busyCount_ == 0) Q_EMIT BusyChanged(false);
    StartNext();
}

}  // namespace tavrel::app::people
