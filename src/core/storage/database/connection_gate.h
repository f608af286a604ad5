#pragma once
// The process-wide gate of one slot: at most one repository connection is in use at a time in the whole
// process, whichever repository object opened it. It has no owner and no time limit; a wait honours its stop
// token. The slot goes to its waiters in the order they came, so a thread that gives it back and asks again
// at once (a long run in short holds) queues behind the saves that waited meanwhile. It is not re-entrant: a
// thread that holds it and asks again gets InvalidOperationError instead of waiting for itself forever. One
// thread may reserve it for a while (a database being replaced): only that thread's connections get the slot
// until the reservation ends.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <stop_token>
#include <thread>

namespace tavrel::core::storage {

class ConnectionGate {
public:
    static ConnectionGate& Process();

    ConnectionGate() = default;
    ConnectionGate(const ConnectionGate&) = delete;
    ConnectionGate& operator=(const ConnectionGate&) = delete;

    // Waits until the slot is free and no earlier waiter may take it, and takes it. OperationCanceledError
    // when the token is triggered before or during the wait; the slot is then not taken.
    void Acquire(std::stop_token stop = {});
    // Frees the slot; may be called from any thread.
    void Release() noexcept;
    // Waits as Acquire does, then keeps the slot for this thread's own Acquire calls until Unreserve: another
    // thread's Acquire waits until then. The slot itself stays free.
    void Reserve(std::stop_token stop = {});
    void Unreserve() noexcept;
    // Whether the calling thread holds the reservation.
    bool ReservedForThisThread() const;
    bool IsTaken() const;
    // The threads waiting for the slot.
    std::size_t Waiting() const;

private:
    // Whether the waiter of `ticket` on `self` is the first that the slot may go to now.
    bool IsNext(std::uint64_t ticket, std::thread::id self) const;

    mutable std::mutex mutex_;
    std::condition_variable_any freed_;
    bool taken_ = false;
    std::thread::id holder_;
    bool reserved_ = false;
    std::thread::id reserver_;
    std::uint64_t nextTicket_ = 0;
    std::map<std::uint64_t, std::thread::id> waiters_;  // by arrival
};

}  // namespace tavrel::core::storage
