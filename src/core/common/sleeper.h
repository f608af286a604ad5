#pragma once
// Waits that tests can observe and skip: retry pauses and request pacing go through an ISleeper.
#include <chrono>
#include <memory>
#include <stop_token>

namespace tavrel {

class ISleeper {
public:
    virtual ~ISleeper() = default;
    // Waits for the duration; OperationCanceledError as soon as the token is triggered.
    virtual void Sleep(std::chrono::milliseconds duration, std::stop_token stop = {}) = 0;
};

class SystemSleeper final : public ISleeper {
public:
    void Sleep(std::chrono::milliseconds duration, std::stop_token stop = {}) override;
    static std::shared_ptr<ISleeper> Shared();
};

}  // namespace tavrel
