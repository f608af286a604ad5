#include "app/services/settings_app_preferences.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QSettings>
#include <QString>
#include <system_error>

#include "core/storage/database/owned_files.h"

namespace tavrel::app {

namespace {

QString KeyOf(std::string_view key) { return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())); }

// Sets the mode of this user's file at `path` through the opened file: a link is not followed.
void TightenOwn(const std::filesystem::path& path, mode_t mode) {
    const int fd = ::open(path.c_str(), O_NONBLOCK | O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_uid == ::geteuid() && (info.st_mode & 07777) != mode)
        (void)::fchmod(fd, mode);
    ::close(fd);
}

}  // namespace

std::filesystem::path SettingsAppPreferences::FilePath() {
    return std::filesystem::path(QSettings().fileName().toStdString());
}

Text SettingsAppPreferences::Get(std::string_view key, const Text& defaultValue) const {
    QSettings settings;
    QVariant value = settings.value(KeyOf(key));
    if (!value.isValid()) return defaultValue;
    return value.toString().toStdString();
}

std::optional<std::string> SettingsAppPreferences::OpenFolderRefusal() {
    const auto open = core::storage::OpenFolderOnTheWay(FilePath());
    if (!open) return std::nullopt;
    return core::storage::OpenFolderText(*open, "the preferences file",
                                         "a database key or an update address kept in it is not used, and "
                                         "nothing is written to it",
                                         "start Tavrel again");
}

template <typename Change>
std::vector<std::string> SettingsAppPreferences::Write(Change change) {
    const auto file = FilePath();
    // Another user could swap the file for one of their own at any time: it is left as it is, so that what
    // the user keeps in it (a key's only copy among them) is there once the folder is mended.
    if (core::storage::OpenFolderOnTheWay(file)) return {};
    const bool trusted = OnlyThisUserCanWrite();
    core::storage::MakePrivateFolder(file.parent_path());
    QSettings settings;
    // Once the file is tightened it is trusted: what another user may have put there goes first.
    std::vector<std::string> dropped;
    if (!trusted)
        for (const QString& key : settings.allKeys())
            for (const auto& prefix : guarded_)
                if (key.startsWith(KeyOf(prefix))) {
                    settings.remove(key);
                    dropped.push_back(key.toStdString());
                    break;
                }
    change(settings);
    settings.sync();
    TightenOwn(file, 0600);
    return dropped;
}

std::vector<std::string> SettingsAppPreferences::KeepPrivate() {
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(FilePath(), ec))) return {};
    return Write([](QSettings&) {});
}

void SettingsAppPreferences::Set(std::string_view key, std::string_view value) {
    Write([&](QSettings& settings) {
        settings.setValue(KeyOf(key), QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())));
    });
}

void SettingsAppPreferences::Remove(std::string_view key) {
    Write([&](QSettings& settings) { settings.remove(KeyOf(key)); });
}

bool SettingsAppPreferences::OnlyThisUserCanWrite() const {
    const auto file = FilePath();
    if (core::storage::OpenFolderOnTheWay(file)) return false;
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec))) return true;
    const auto real = std::filesystem::canonical(file, ec);
    return !ec && core::storage::OnlyTheUserMayChange(real, false) &&
           core::storage::OnlyTheUserMayChange(real.parent_path(), true);
}

bool AppSettings::FullCircuitOverseerProgram() const {
    return preferences_.Get(kFullCircuitOverseerProgramKey, std::string(kFalseText)) == kTrueText;
}

void AppSettings::SetFullCircuitOverseerProgram(bool value) {
    preferences_.Set(kFullCircuitOverseerProgramKey, value ? kTrueText : kFalseText);
}

}  // namespace tavrel::app
