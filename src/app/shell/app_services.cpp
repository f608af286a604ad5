#include "app/shell/app_services.h"

#include <QStandardPaths>
#include <QThreadPool>

#include "core/backup/database_replacement.h"

namespace tavrel::app {

std::filesystem::path AppServices::DefaultDatabasePath() {
    return std::filesystem::path(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString()) /
           std::string(FieldServiceRepositoryProvider::kDatabaseFileName);
}

AppServices::AppServices(AppServicesOptions options)
    : preferences_(std::make_unique<SettingsAppPreferences>()),
      keyStore_(options.KeyStore ? std::move(options.KeyStore)
                                 : std::make_unique<SecureStorageKeyStore>(*preferences_)),
      provider_(std::make_unique<FieldServiceRepositoryProvider>(
          *keyStore_, options.DatabasePath.empty() ? DefaultDatabasePath() : options.DatabasePath,
          // A restore cut short by a crash is finished before anything opens the database.
          [](const std::filesystem::path& db) { core::backup::RecoverInterruptedReplacement(db); })),
      settings_(std::make_unique<AppSettings>(*preferences_)),
      updates_(std::make_unique<UpdateChecker>(*preferences_)),
      printer_(std::make_unique<printing::WebEngineHtmlPrinter>()) {}

// The pages' background work uses these services: it ends before they do.
AppServices::~AppServices() { QThreadPool::globalInstance()->waitForDone(); }

}  // namespace tavrel::app
