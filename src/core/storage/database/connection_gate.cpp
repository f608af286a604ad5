/*
 * Hands one slot to threads in order of arrival. Acquire draws a rising ticket and sleeps until
 * IsNext accepts it; each change that may let another waiter through, including a cancelled wait,
 * wakes them all to test again. Reserve narrows the choice to one thread without occupying the
 * slot.
 */
#include "core/storage/database/connection_gate.h"

#include "core/common/errors.h"

namespace tavrel::core::storage {

ConnectionGate& ConnectionGate::Process() {
    static ConnectionGate gate;
    return gate;
}

// Call with the mutex held. With tickets 4 (thread A) and 5 (thread B) waiting, only 4 passes; if
// B holds the reservation, A is refused at once and the loop skips 4, so 5 passes.
bool ConnectionGate::IsNext(std::uint64_t ticket, std::thread::id self) const {
    if (taken_ || (reserved_ && reserver_ != self)) return false;
    // Under a reservation only the reserver's waits count; it never queues behind those it keeps out.
    for (const auto& [t, thread] : waiters_)
        if (!reserved_ || thread == reserver_) return t == ticket;
    return false;
}

void ConnectionGate::Acquire(std::stop_token stop) {
    if (stop.stop_requested()) throw OperationCanceledError();
    std::unique_lock lock(mutex_);
    const auto self = std::this_thread::get_id();
    if (taken_ && holder_ == self)
        throw InvalidOperationError(
            "This thread already holds the repository connection; further steps must run on that connection.");
    const std::uint64_t ticket = nextTicket_++;
    waiters_.emplace(ticket, self);
    // The wait returns the condition's last result, so a stop that arrives when this ticket is
    // already next still takes the slot.
    if (!freed_.wait(lock, stop, [&] { return IsNext(ticket, self); })) {
        waiters_.erase(ticket);
        lock.unlock();
        freed_.notify_all();  // the waiter behind this one may be the next now
        throw OperationCanceledError();
    }
    waiters_.erase(ticket);
    taken_ = true;
    holder_ = self;
}

void ConnectionGate::Release() noexcept {
    {
        std::lock_guard lock(mutex_);
        taken_ = false;
        holder_ = std::thread::id();
    }
    freed_.notify_all();  // only the first waiter goes on
}

// Acquire first, so no connection is in use when the reservation starts. Reserving and freeing
// happen under one lock, which leaves no moment for another thread to slip in.
void ConnectionGate::Reserve(std::stop_token stop) {
    Acquire(stop);
    {
        std::lock_guard lock(mutex_);
        reserved_ = true;
        reserver_ = holder_;
        taken_ = false;
        holder_ = std::thread::id();
    }
    freed_.notify_all();
}

void ConnectionGate::Unreserve() noexcept {
    {
        std::lock_guard lock(mutex_);
        reserved_ = false;
        reserver_ = std::thread::id();
    }
    // The threads that the reservation kept out test again now.
    freed_.notify_all();
}

bool ConnectionGate::ReservedForThisThread() const {
    std::lock_guard lock(mutex_);
    return reserved_ && reserver_ == std::this_thread::get_id();
}

bool ConnectionGate::IsTaken() const {
    std::lock_guard lock(mutex_);
    return taken_;
}

std::size_t ConnectionGate::Waiting() const {
    std::lock_guard lock(mutex_);
    return waiters_.size();
}

}  // namespace tavrel::core::storage
