#include "app/shell/app_services.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QThreadPool>
#include <utility>

#include "core/backup/database_replacement.h"

namespace tavrel::app {

std::filesystem::path AppServices::DefaultDatabasePath() {
    return std::filesystem::path(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString()) /
           std::string(FieldServiceRepositoryProvider::kDatabaseFileName);
}

namespace {

std::unique_ptr<ISecureKeyStore> MakeKeyStore(std::unique_ptr<ISecureKeyStore> given,
                                              core::storage::IAppPreferences& preferences,
                                              SecureStorageKeyStore*& keyring) {
    if (given) return given;
    auto made = std::make_unique<SecureStorageKeyStore>(preferences);
    keyring = made.get();
    return made;
}

}  // namespace

AppServices::AppServices(AppServicesOptions options)
    : preferences_(std::make_unique<SettingsAppPreferences>()),
      keyStore_(MakeKeyStore(std::move(options.KeyStore), *preferences_, keyring_)),
      provider_(std::make_unique<FieldServiceRepositoryProvider>(
          *keyStore_, options.DatabasePath.empty() ? DefaultDatabasePath() : options.DatabasePath,
          // A restore cut short by a crash is finished before anything opens the database.
          [this](const std::filesystem::path& db) {
              const auto kept = core::backup::RecoverInterruptedReplacement(db);
              if (kept == core::backup::KeptData::Nothing) return;
              std::lock_guard lock(recoveryMutex_);
              recovery_ = {kept, core::backup::KeptDataText(kept, db)};
          })),
      settings_(std::make_unique<AppSettings>(*preferences_)),
      updates_(std::make_unique<UpdateChecker>(*preferences_)),
      printer_(std::make_unique<printing::WebEngineHtmlPrinter>()) {}

std::optional<AppServices::Recovery> AppServices::TakeRecovery() {
    std::lock_guard lock(recoveryMutex_);
    return std::exchange(recovery_, std::nullopt);
}

// The start's open and the pages' background work use these services: they end before the services do. Work
// not started by now is dropped, and a call still waiting for the keyring (its prompt may be up) ends
// cancelled.
AppServices::~AppServices() {
    if (!QCoreApplication::instance()) return;  // the application's end has drained and deleted the pool
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->clear();
    if (keyring_) keyring_->EndWaits();
    pool->waitForDone();
}

}  // namespace tavrel::app
