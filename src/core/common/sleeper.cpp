/*
 * Blocks the calling thread until a duration has passed or a stop is requested, and provides one
 * shared sleeper.
 */
#include "core/common/sleeper.h"

#include <condition_variable>
#include <mutex>

#include "core/common/errors.h"

namespace tavrel {

void SystemSleeper::Sleep(std::chrono::milliseconds duration, std::stop_token stop) {
    std::mutex mutex;
    std::condition_variable_any wakeUp;
    std::unique_lock lock(mutex);
    // The predicate never holds, so a spurious wake-up cannot end the wait early.
    wakeUp.wait_for(lock, stop, duration, [] { return false; });
    if (stop.stop_requested()) throw OperationCanceledError();
}

std::shared_ptr<ISleeper> SystemSleeper::Shared() {
    static const auto sleeper = std::make_shared<SystemSleeper>();
    return sleeper;
}

}  // namespace tavrel
