#pragma once
// The composition root: the single-instance services, made in order and kept for the life of the process.
// Pages take what they need from it in their factory (see app_shell.h).
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "app/dialogs/dialogs.h"
#include "app/pdf/html_printer.h"
#include "app/services/secure_storage_key_store.h"
#include "app/services/settings_app_preferences.h"
#include "app/services/update_checker.h"
#include "core/backup/database_replacement.h"
#include "core/storage/repository_provider.h"

namespace tavrel::app {

using core::storage::FieldServiceRepositoryProvider;
using core::storage::ISecureKeyStore;

struct AppServicesOptions {
    std::filesystem::path DatabasePath;              // empty: the app data folder's database
    std::unique_ptr<ISecureKeyStore> KeyStore;       // null: the Secret Service
};

// What the user is told when a copy of the database key, or the address to look for updates at, in
// preferences that another user could have written was dropped: each that was.
QString UntrustedPreferencesText(bool keyCopy, bool updateAddress);
// What the user is told once when the preferences file could not be read: it names the file.
QString UnreadablePreferencesText();
// What the user is told once when a preference could not be written to the file: it names the file.
QString UnwritablePreferencesText();
// A preference not stored because another Tavrel kept writing the file for the whole wait.
QString BusyPreferencesText();

class AppServices {
public:
    explicit AppServices(AppServicesOptions options = {});
    ~AppServices();
    AppServices(const AppServices&) = delete;
    AppServices& operator=(const AppServices&) = delete;

    // The database file in the app data folder.
    static std::filesystem::path DefaultDatabasePath();

    core::storage::IAppPreferences& Preferences() { return *preferences_; }
    ISecureKeyStore& KeyStore() { return *keyStore_; }
    FieldServiceRepositoryProvider& Provider() { return *provider_; }
    AppSettings& Settings() { return *settings_; }
    UpdateChecker& Updates() { return *updates_; }
    dialogs::IDialogs& Dialogs() { return dialogs::Dialogs::Instance(); }
    pdf::IHtmlPrinter& Printer() { return *printer_; }

    // What finishing a restore that was cut short kept: had once, from any thread, after it ran (before an
    // open that the provider's listener then hears of, whose outcome the words that tell it follow).
    struct Recovery {
        core::backup::KeptData Kept;
    };
    std::optional<Recovery> TakeRecovery();

private:
    std::mutex recoveryMutex_;  // before the provider, whose construction may finish a restore
    std::optional<Recovery> recovery_;
    std::unique_ptr<core::storage::IAppPreferences> preferences_;
    SecureStorageKeyStore* keyring_ = nullptr;  // the key store when it is the desktop's keyring; set first
    std::unique_ptr<ISecureKeyStore> keyStore_;
    std::unique_ptr<FieldServiceRepositoryProvider> provider_;
    std::unique_ptr<AppSettings> settings_;
    std::unique_ptr<UpdateChecker> updates_;
    std::unique_ptr<pdf::WebEngineHtmlPrinter> printer_;
};

}  // namespace tavrel::app
