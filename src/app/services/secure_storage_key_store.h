#pragma once
// The database key's home: the desktop's Secret Service, reached through QtKeychain. Values are kept as
// base64 text under a name. There is no insecure fallback and no file fallback: without a Secret Service
// every operation fails. The keyring's jobs run on a thread of their own, so a call needs no turn of the main
// loop: the start's open reads the key while the window is built.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/storage/app_preferences.h"
#include "core/storage/keys/secure_key_store.h"

namespace tavrel::app {

class SecureStorageKeyStore final : public core::storage::ISecureKeyStore {
public:
    // The service name under which the entries are kept.
    static constexpr std::string_view kService = "org.tavrel.Tavrel";
    // Earlier installations kept a copy in the preferences under this prefix and the name; it is moved over
    // on the first read and removed. A copy in preferences that another user could have written is never
    // used: it is removed, and `untrustedCopyDropped` runs (on the reading thread).
    static constexpr std::string_view kLegacyPreferencePrefix = "SecureKey.";

    // Starts the keyring's thread, if no key store has yet.
    explicit SecureStorageKeyStore(core::storage::IAppPreferences& preferences,
                                   std::function<void()> untrustedCopyDropped = {});

    // For the application's end: a call waiting for the keyring now (a prompt may be up), and every later
    // call, fails with OperationCanceledError.
    void EndWaits() { *ended_ = true; }

    void Store(std::string_view name, std::span<const std::uint8_t> value, std::stop_token stop = {}) override;
    std::optional<std::vector<std::uint8_t>> Retrieve(std::string_view name, std::stop_token stop = {}) override;
    void Remove(std::string_view name, std::stop_token stop = {}) override;

private:
    void StoreText(std::string_view name, const std::string& text);
    core::storage::IAppPreferences& preferences_;
    std::function<void()> untrustedCopyDropped_;
    std::shared_ptr<std::atomic<bool>> ended_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace tavrel::app
