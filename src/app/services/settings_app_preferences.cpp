#include "app/services/settings_app_preferences.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QSettings>
#include <QString>
#include <QVariantMap>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <mutex>
#include <optional>
#include <system_error>

#include "core/storage/database/file_handle.h"
#include "core/storage/database/owned_files.h"

namespace tavrel::app {

namespace {

QString KeyOf(std::string_view key) { return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())); }

// Sets the mode of this user's file at `path` through the opened file: a link is not followed.
void TightenOwn(const std::filesystem::path& path, mode_t mode) {
    const core::storage::FileHandle file(::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (file && ::fstat(file.Get(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
        (info.st_mode & 07777) != mode)
        (void)file.NarrowTo(mode);
}

// Far above any preferences file; a larger one is not read.
constexpr std::size_t kMaxFileBytes = std::size_t{1} << 20;

enum class ReadState { Missing, Link, Read, Failed };

struct FileRead {
    ReadState state = ReadState::Missing;
    bool onlyTheUsers = false;  // the file read, judged through the handle it was read by
    std::string bytes;
    FileRead() = default;
    FileRead(const FileRead&) = delete;
    FileRead& operator=(FileRead&& other) noexcept {
        Wipe();
        state = other.state;
        onlyTheUsers = other.onlyTheUsers;
        bytes = std::move(other.bytes);
        return *this;
    }
    ~FileRead() { Wipe(); }
    void Wipe() { OPENSSL_cleanse(bytes.data(), bytes.size()); }  // it may hold a key copy
};

// The whole file through one handle. Without `followLink` a link at the name is told, not read.
void ReadWhole(const std::filesystem::path& path, bool followLink, FileRead& read) {
    const core::storage::FileHandle file(
        ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (followLink ? 0 : O_NOFOLLOW)));
    const int fd = file.Get();
    if (!file) {
        read.state = errno == ENOENT ? ReadState::Missing
                     : !followLink && errno == ELOOP ? ReadState::Link
                                                     : ReadState::Failed;
        return;
    }
    read.state = ReadState::Failed;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        read.onlyTheUsers = core::storage::OnlyTheUserMayChangeOpened(fd, false);
        char buffer[8192];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) break;
            if (n == 0) {
                read.state = ReadState::Read;
                break;
            }
            read.bytes.append(buffer, static_cast<std::size_t>(n));
            if (read.bytes.size() > kMaxFileBytes) break;
        }
        OPENSSL_cleanse(buffer, sizeof buffer);
    }
}

// The texts of the bytes, parsed by QSettings' own reader through a file in memory, so that what was read
// and judged is what is parsed; nullopt when QSettings finds them malformed.
std::optional<QVariantMap> ParseSettings(const std::string& bytes) {
    QVariantMap values;
    if (bytes.empty()) return values;
    const core::storage::FileHandle memory(::memfd_create("tavrel-preferences", MFD_CLOEXEC));
    if (!memory) return std::nullopt;
    const int fd = memory.Get();
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    // QSettings keeps what it parsed by file name, size and time: a time of its own keeps an earlier read
    // under the same descriptor number from answering for this one.
    static std::atomic<std::time_t> stamp{0};
    const std::time_t own = ++stamp;
    const struct timespec times[2] = {{own, 0}, {own, 0}};
    bool ok = written == bytes.size() && ::futimens(fd, times) == 0;
    if (ok) {
        QSettings settings(QStringLiteral("/proc/self/fd/%1").arg(fd), QSettings::IniFormat);
        ok = settings.status() == QSettings::NoError;
        for (const QString& key : settings.allKeys()) values.insert(key, settings.value(key));
    }
    if (!ok) return std::nullopt;
    return values;
}

// The texts of one read of the file; nullopt when it could not be read (no file holds none).
std::optional<QVariantMap> ReadTexts(const FileRead& read) {
    if (read.state == ReadState::Missing) return QVariantMap{};
    if (read.state != ReadState::Read) return std::nullopt;
    return ParseSettings(read.bytes);
}

// Writes of this process, one at a time: each starts from the file as the one before it left it.
std::mutex writeMutex;

}  // namespace

std::filesystem::path SettingsAppPreferences::FilePath() {
    return std::filesystem::path(QSettings().fileName().toStdString());
}

void SettingsAppPreferences::MarkUnreadable() const {
    unreadableSeen_ = true;
    std::call_once(told_, [this] {
        try {
            if (unreadable_) unreadable_();
        } catch (...) {
        }
    });
}

Text SettingsAppPreferences::Get(std::string_view key, const Text& defaultValue) const {
    if (unreadableSeen_) return defaultValue;
    FileRead read;
    ReadWhole(FilePath(), true, read);
    const std::optional<QVariantMap> values = ReadTexts(read);
    if (!values) {
        MarkUnreadable();
        return defaultValue;
    }
    const auto found = values->constFind(KeyOf(key));
    if (found == values->cend() || !found->isValid()) return defaultValue;
    return found->toString().toStdString();
}

SettingsAppPreferences::TrustedText SettingsAppPreferences::GetTrusted(std::string_view key) const {
    if (unreadableSeen_) return {};
    const auto file = FilePath();
    FileRead read;
    ReadWhole(file, false, read);
    bool judged = read.onlyTheUsers;
    if (read.state == ReadState::Link) {
        ReadWhole(file, true, read);  // only to learn whether the key is there: nothing read by a link is used
        judged = false;
    }
    const std::optional<QVariantMap> values = ReadTexts(read);
    if (!values) {
        MarkUnreadable();
        return {};
    }
    const auto found = values->constFind(KeyOf(key));
    if (found == values->cend() || !found->isValid()) return {};
    // The file read was judged through its handle; its folder by the rule every write meets.
    if (!judged || !OnlyThisUserCanWrite()) return {std::nullopt, true};
    return {found->toString().toStdString(), true};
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
    std::lock_guard lock(writeMutex);
    if (unreadableSeen_) return {};
    const auto file = FilePath();
    // Another user could swap the file for one of their own at any time: it is left as it is, so that what
    // the user keeps in it (a key's only copy among them) is there once the folder is mended.
    if (core::storage::OpenFolderOnTheWay(file)) return {};
    // A write keeps every text the file holds: a file that cannot be read is not written over from nothing.
    FileRead read;
    ReadWhole(file, true, read);
    const std::optional<QVariantMap> values = ReadTexts(read);
    if (!values) {
        MarkUnreadable();
        return {};
    }
    const bool trusted = OnlyThisUserCanWrite();
    core::storage::MakePrivateFolder(file.parent_path());
    QSettings settings;
    // QSettings reads the file again for the write: a read that found less would write that less back.
    bool holdsAll = settings.status() == QSettings::NoError;
    for (auto it = values->cbegin(); holdsAll && it != values->cend(); ++it) holdsAll = settings.contains(it.key());
    if (!holdsAll) {
        MarkUnreadable();
        return {};
    }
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
