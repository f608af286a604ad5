#include "core/storage/database/connection_gate.h"

#include "core/common/errors.h"

namespace tavrel::core::storage {

ConnectionGate& ConnectionGate::Process() {
    static ConnectionGate gate;
    return gate;
}

void ConnectionGate::Acquire(std::stop_token stop) {
    if (stop.stop_requested()) throw OperationCanceledError();
    std::unique_lock lock(mutex_);
    if (taken_ && holder_ == std::this_thread::get_id())
        throw InvalidOperationError(
            "This thread already holds the repository connection; further steps must run on that connection.");
    const auto self = std::this_thread::get_id();
    if (!freed_.wait(lock, stop, [&] { return !taken_ && (!reserved_ || reserver_ == self); }))
        throw OperationCanceledError();
    taken_ = true;
    holder_ = self;
}

void ConnectionGate::Release() noexcept {
    {
        std::lock_guard lock(mutex_);
        taken_ = false;
        holder_ = std::thread::id();
    }
    freed_.notify_all();  // a reservation lets only some waiters on
}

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

}  // namespace tavrel::core::storage
