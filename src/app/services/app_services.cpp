#include "app/services/app_services.h"

#include <QApplication>
#include <QCoreApplication>
#include <QStandardPaths>
#include <QThreadPool>
#include <utility>

#include "app/services/failure_report.h"
#include "core/backup/database_replacement.h"

namespace tavrel::app {

std::filesystem::path AppServices::DefaultDatabasePath() {
    return std::filesystem::path(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString()) /
           std::string(FieldServiceRepositoryProvider::kDatabaseFileName);
}

QString UntrustedPreferencesText(bool keyCopy, bool updateAddress) {
    const QString file = QString::fromStdString(SettingsAppPreferences::FilePath().string());
    if (keyCopy && updateAddress)
        return QStringLiteral(
                   "A copy of the database key and an address to look for updates at were found in the "
                   "preferences file (%1), which another user of this computer could have written. Neither was "
                   "used, and both have been removed: updates are looked for at Tavrel's own address again. "
                   "Nothing is lost: no data was read or written with the key.")
            .arg(file);
    if (updateAddress)
        return QStringLiteral(
                   "An address to look for updates at was found in the preferences file (%1), which another "
                   "user of this computer could have written. It was not used and has been removed: updates "
                   "are looked for at Tavrel's own address again.")
            .arg(file);
    return QStringLiteral(
               "A copy of the database key was found in the preferences file (%1), which another user of this "
               "computer could have written. It was not used and has been removed. Nothing is lost: no data was "
               "read or written with it.")
        .arg(file);
}

QString UnreadablePreferencesText() {
    return QStringLiteral(
               "The preferences file %1 could not be read, so Tavrel runs with its default preferences and "
               "leaves that file as it is: nothing is written to it until Tavrel starts again. Make the file "
               "readable for your user, or move it away to start with fresh preferences, then start Tavrel "
               "again.")
        .arg(QString::fromStdString(SettingsAppPreferences::FilePath().string()));
}

QString UnwritablePreferencesText() {
    return QStringLiteral(
               "A preference could not be saved to the preferences file %1 (its disk may be full or "
               "read-only, "
               "the file may not be changed, or a link stands at its name), so it is kept only until Tavrel "
               "ends; every page shows the preferences as they are stored. Make the file a writable file of "
               "your user's, then change the preference again.")
        .arg(QString::fromStdString(SettingsAppPreferences::FilePath().string()));
}

QString BusyPreferencesText() {
    return QStringLiteral(
               "A preference was not stored: another Tavrel is writing the preferences file %1 and did not "
               "finish within %2 seconds (it may be stopped or not answering), so the preference is kept "
               "only until Tavrel ends; every page shows the preferences as they are stored. Let the other "
               "Tavrel finish, or close it, then change the preference again.")
        .arg(QString::fromStdString(SettingsAppPreferences::FilePath().string()))
        .arg(std::chrono::duration_cast<std::chrono::seconds>(SettingsAppPreferences::kWriteWait).count());
}

namespace {

// From any thread; the message shows over the window once the main loop runs.
void Tell(const QString& text) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [text] {
            try {
                dialogs::Dialogs::Instance().ShowMessage(QApplication::activeWindow(),
                                                         QString::fromLatin1(kAppDisplayName), text);
            } catch (...) {
            }
        },
        Qt::QueuedConnection);
}

// A copy left in a file behind an open folder was neither used nor removed: the start has told why.
void TellUntrustedKeyCopy() {
    if (!SettingsAppPreferences::OpenFolderRefusal()) Tell(UntrustedPreferencesText(true, false));
}

// The file is made private before anything reads it; what another user could have put there goes, and the
// user hears what went. Behind a folder on the way that another user could swap, the file is left as it is,
// and the start says so.
std::unique_ptr<SettingsAppPreferences> MakePreferences() {
    const auto refusal = SettingsAppPreferences::OpenFolderRefusal();
    if (refusal) Tell(QString::fromStdString(*refusal));
    auto made = std::make_unique<SettingsAppPreferences>(
        std::vector<std::string>{std::string(SecureStorageKeyStore::kLegacyPreferencePrefix),
                                 std::string(UpdateChecker::kSourceUrlKey)},
        [] { Tell(UnreadablePreferencesText()); }, [] { Tell(UnwritablePreferencesText()); },
        [] { Tell(BusyPreferencesText()); });
    bool keyCopy = false, updateAddress = false;
    for (const auto& key : made->KeepPrivate()) {
        keyCopy = keyCopy || key.starts_with(SecureStorageKeyStore::kLegacyPreferencePrefix);
        updateAddress = updateAddress || key == UpdateChecker::kSourceUrlKey;
    }
    if (!refusal && (keyCopy || updateAddress)) Tell(UntrustedPreferencesText(keyCopy, updateAddress));
    return made;
}

std::unique_ptr<ISecureKeyStore> MakeKeyStore(std::unique_ptr<ISecureKeyStore> given,
                                              core::storage::IAppPreferences& preferences,
                                              SecureStorageKeyStore*& keyring) {
    if (given) return given;
    auto made = std::make_unique<SecureStorageKeyStore>(preferences, TellUntrustedKeyCopy);
    keyring = made.get();
    return made;
}

}  // namespace

AppServices::AppServices(AppServicesOptions options)
    : preferences_(MakePreferences()),
      keyStore_(MakeKeyStore(std::move(options.KeyStore), *preferences_, keyring_)),
      provider_(std::make_unique<FieldServiceRepositoryProvider>(
          *keyStore_, options.DatabasePath.empty() ? DefaultDatabasePath() : options.DatabasePath,
          // A restore cut short by a crash is finished before anything opens the database.
          [this](const std::filesystem::path& db) {
              const auto kept = core::backup::RecoverInterruptedReplacement(db);
              if (kept == core::backup::KeptData::Nothing) return;
              std::lock_guard lock(recoveryMutex_);
              recovery_ = Recovery{kept};
          })),
      settings_(std::make_unique<AppSettings>(*preferences_)),
      updates_(std::make_unique<UpdateChecker>(*preferences_)),
      printer_(std::make_unique<pdf::WebEngineHtmlPrinter>()) {
    // The file dialogs keep their folder under the same rules as every other preference.
    dialogs::Dialogs::Instance().SetPreferences(preferences_.get());
}

std::optional<AppServices::Recovery> AppServices::TakeRecovery() {
    std::lock_guard lock(recoveryMutex_);
    return std::exchange(recovery_, std::nullopt);
}

// The start's open and the pages' background work use these services: they end before the services do. Work
// not started by now is dropped, and a call still waiting for the keyring (its prompt may be up) ends
// cancelled.
AppServices::~AppServices() {
    dialogs::Dialogs::Instance().SetPreferences(nullptr);
    if (!QCoreApplication::instance()) return;  // the application's end has drained and deleted the pool
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->clear();
    if (keyring_) keyring_->EndWaits();
    pool->waitForDone();
}

}  // namespace tavrel::app
