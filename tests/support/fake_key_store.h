#pragma once
// An in-memory key store that counts its calls and can hold a read until released.
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>

#include "core/storage/secure_key_store.h"
#include "core/common/errors.h"

namespace tavrel::test {

class FakeKeyStore final : public core::storage::ISecureKeyStore {
public:
    void Store(std::string_view name, std::span<const std::uint8_t> value, std::stop_token = {}) override {
        std::lock_guard lock(mutex_);
        ++stores;
        if (failStores) throw InvalidOperationError("Secure storage is unavailable (store): locked");
        values_[std::string(name)] = {value.begin(), value.end()};
    }
    std::optional<std::vector<std::uint8_t>> Retrieve(std::string_view name, std::stop_token = {}) override {
        std::unique_lock lock(mutex_);
        ++retrieves;
        entered_ = true;
        changed_.notify_all();
        changed_.wait(lock, [&] { return !holdReads_; });
        if (failReads) throw InvalidOperationError("Secure storage is unavailable (read): locked");
        auto it = values_.find(std::string(name));
        if (it == values_.end() || it->second.empty()) return std::nullopt;
        return it->second;
    }
    void Remove(std::string_view name, std::stop_token = {}) override {
        std::lock_guard lock(mutex_);
        values_.erase(std::string(name));
    }

    std::optional<std::vector<std::uint8_t>> Peek(const std::string& name) {
        std::lock_guard lock(mutex_);
        auto it = values_.find(name);
        if (it == values_.end()) return std::nullopt;
        return it->second;
    }
    void HoldReads() {
        std::lock_guard lock(mutex_);
        holdReads_ = true;
        entered_ = false;
    }
    void WaitUntilAReadIsHeld() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return entered_; });
    }
    void ReleaseReads() {
        std::lock_guard lock(mutex_);
        holdReads_ = false;
        changed_.notify_all();
    }

    std::atomic<int> stores{0};
    std::atomic<int> retrieves{0};
    std::atomic<bool> failReads{false};
    std::atomic<bool> failStores{false};

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool holdReads_ = false;
    bool entered_ = false;
    std::map<std::string, std::vector<std::uint8_t>> values_;
};

}  // namespace tavrel::test
