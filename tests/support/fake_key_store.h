#pragma once
// An in-memory key store that counts its calls and can hold a read until released. Locked, a read answers
// nothing while the entry is kept, and a write replaces it (as a desktop keyring whose unlock prompt is
// accepted for the write). Given a folder, the entries live there as files, so that a child process shares
// them. ReadIsHeld takes no lock: a thread may poll it while another forks.
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

#include "core/storage/keys/secure_key_store.h"
#include "core/common/errors.h"

namespace tavrel::test {

class FakeKeyStore final : public core::storage::ISecureKeyStore {
public:
    FakeKeyStore() = default;
    explicit FakeKeyStore(std::filesystem::path folder) : folder_(std::move(folder)) {}

    void Store(std::string_view name, std::span<const std::uint8_t> value, std::stop_token = {}) override {
        std::lock_guard lock(mutex_);
        ++stores;
        if (failStores) throw InvalidOperationError("Secure storage is unavailable (store): locked");
        Put(std::string(name), std::vector<std::uint8_t>(value.begin(), value.end()));
    }
    std::optional<std::vector<std::uint8_t>> Retrieve(std::string_view name, std::stop_token = {}) override {
        std::unique_lock lock(mutex_);
        ++retrieves;
        entered_ = true;
        changed_.notify_all();
        changed_.wait(lock, [&] { return !holdReads_.load(); });
        if (failReads) throw InvalidOperationError("Secure storage is unavailable (read): locked");
        auto value = Get(std::string(name));
        if (locked || !value || value->empty()) return std::nullopt;
        return value;
    }
    void Remove(std::string_view name, std::stop_token = {}) override {
        std::lock_guard lock(mutex_);
        Put(std::string(name), std::nullopt);
    }

    std::optional<std::vector<std::uint8_t>> Peek(const std::string& name) {
        std::lock_guard lock(mutex_);
        return Get(name);
    }
    void HoldReads() {
        std::lock_guard lock(mutex_);
        holdReads_ = true;
        entered_ = false;
    }
    void WaitUntilAReadIsHeld() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return entered_.load(); });
    }
    bool ReadIsHeld() const { return holdReads_ && entered_; }
    void ReleaseReads() {
        std::lock_guard lock(mutex_);
        holdReads_ = false;
        changed_.notify_all();
    }

    std::atomic<int> stores{0};
    std::atomic<int> retrieves{0};
    std::atomic<bool> failReads{false};
    std::atomic<bool> failStores{false};
    std::atomic<bool> locked{false};

private:
    std::optional<std::vector<std::uint8_t>> Get(const std::string& name) {
        if (folder_.empty()) {
            auto it = values_.find(name);
            if (it == values_.end()) return std::nullopt;
            return it->second;
        }
        std::ifstream in(folder_ / name, std::ios::binary);
        if (!in) return std::nullopt;
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    void Put(const std::string& name, const std::optional<std::vector<std::uint8_t>>& value) {
        if (folder_.empty()) {
            if (value) values_[name] = *value;
            else values_.erase(name);
            return;
        }
        if (!value) {
            std::filesystem::remove(folder_ / name);
            return;
        }
        std::ofstream(folder_ / name, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(value->data()), static_cast<std::streamsize>(value->size()));
    }

    std::filesystem::path folder_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::atomic<bool> holdReads_{false};
    std::atomic<bool> entered_{false};
    std::map<std::string, std::vector<std::uint8_t>> values_;
};

}  // namespace tavrel::test
