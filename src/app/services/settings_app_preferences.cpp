#include "app/services/settings_app_preferences.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <openssl/crypto.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QSettings>
#include <QString>
#include <QVariantMap>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "core/common/errors.h"
#include "core/storage/database/file_handle.h"
#include "core/storage/database/kept_file.h"
#include "core/storage/database/owned_files.h"
#include "core/storage/database/users_lock.h"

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

// Whether every line is one that QSettings writes: blank, a comment, a [section] or key=value (a value may go
// on over an escaped line end), in UTF-8 without control characters. QSettings' own reader skips any other
// line without a word, so a file of other bytes would pass for one without settings and be written over.
bool AllLinesAreSettings(std::string_view bytes) {
    const QByteArray raw = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (QString::fromUtf8(raw).toUtf8() != raw ||  // not UTF-8: each wrong byte reads as a replacement mark
        std::any_of(bytes.begin(), bytes.end(), [](char c) {
            const auto u = static_cast<unsigned char>(c);
            return (u < 0x20 && c != '\t' && c != '\r' && c != '\n') || u == 0x7f;
        }))
        return false;
    bool continued = false;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t end = std::min(bytes.find('\n', at), bytes.size());
        std::string_view line = bytes.substr(at, end - at);
        at = end + 1;
        const bool wasContinued = std::exchange(continued, false);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        std::size_t slashes = 0;
        while (slashes < line.size() && line[line.size() - 1 - slashes] == '\\') ++slashes;
        continued = slashes % 2 == 1;
        if (wasContinued) continue;
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[' && line.back() == ']') continue;
        if (line.find('=') == std::string_view::npos || line.front() == '=') return false;
    }
    return true;
}

// The texts of the bytes, parsed by QSettings' own reader through a file in memory, so that what was read
// and judged is what is parsed; nullopt when they hold other lines or QSettings finds them malformed.
std::optional<QVariantMap> ParseSettings(const std::string& bytes) {
    QVariantMap values;
    if (bytes.empty()) return values;
    if (!AllLinesAreSettings(bytes)) return std::nullopt;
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

// A key as QSettings' own writer spells it: a "/" as "\\", letters, digits and "_-." as they are, any other
// code unit as %XX or %UXXXX.
void AppendKey(const QString& key, std::string& out) {
    for (const QChar c : key) {
        const char16_t u = c.unicode();
        if (u == '/') out += '\\';
        else if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
                 u == '-' || u == '.')
            out += static_cast<char>(u);
        else if (u <= 0xff)
            out += fmt::format("%{:02X}", static_cast<unsigned>(u));
        else
            out += fmt::format("%U{:04X}", static_cast<unsigned>(u));
    }
}

// A text value as QSettings' own writer spells it: escapes for quotes, backslashes and control characters,
// quoted where a separator or an outer space would change how it reads, a leading "@" doubled.
void AppendText(const QString& value, std::string& out) {
    const QString text = value.startsWith(u'@') ? QStringLiteral("@") + value : value;
    std::string escaped;
    bool quoted = false, hexBefore = false;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text[at];
        const char16_t u = c.unicode();
        const bool hex = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
        if (hexBefore && hex) {
            escaped += fmt::format("\\x{:x}", static_cast<unsigned>(u));
            continue;
        }
        hexBefore = false;
        quoted = quoted || u == ';' || u == ',' || u == '=';
        switch (u) {
            case '\n': escaped += "\\n"; break;
            case '\r': escaped += "\\r"; break;
            case '\t': escaped += "\\t"; break;
            case '"': escaped += "\\\""; break;
            case '\\': escaped += "\\\\"; break;
            default:
                if (u < 0x20 || u == 0x7f) {
                    escaped += fmt::format("\\x{:x}", static_cast<unsigned>(u));
                    hexBefore = true;
                } else {
                    // A character beyond the first plane is two code units, encoded together.
                    const bool pair = c.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate();
                    escaped += text.mid(at, pair ? 2 : 1).toUtf8().toStdString();
                    at += pair ? 1 : 0;
                }
        }
    }
    quoted = quoted || (!escaped.empty() && (escaped.front() == ' ' || escaped.back() == ' '));
    out += quoted ? '"' + escaped + '"' : escaped;
}

// The file's text for `values` into `text`, in QSettings' own form, built in memory; false for a value that is
// neither a text nor a list of texts (no one writes others here).
bool SettingsText(const QVariantMap& values, std::string& text) {
    std::map<QString, std::vector<std::pair<QString, QVariant>>> sections;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const qsizetype slash = it.key().indexOf(u'/');
        sections[slash < 0 ? QString() : it.key().left(slash)].emplace_back(
            slash < 0 ? it.key() : it.key().mid(slash + 1), it.value());
    }
    for (const auto& [section, entries] : sections) {
        std::string name;
        AppendKey(section, name);
        if (section.isEmpty()) name = "General";
        // A group of that name, in any case, is marked apart from the keys of no group; the reader keeps its case.
        else if (QString::fromStdString(name).compare(u"general", Qt::CaseInsensitive) == 0) name = "%" + name;
        text += (text.empty() ? "[" : "\n[") + name + "]\n";
        for (const auto& [key, value] : entries) {
            AppendKey(key, text);
            text += '=';
            if (value.typeId() == QMetaType::QString) {
                AppendText(value.toString(), text);
            } else if (value.typeId() == QMetaType::QStringList) {
                const QStringList list = value.toStringList();
                if (list.isEmpty()) text += "@Invalid()";
                for (qsizetype i = 0; i < list.size(); ++i) {
                    if (i != 0) text += ", ";
                    AppendText(list[i], text);
                }
            } else {
                return false;
            }
            text += '\n';
        }
    }
    return true;
}

// Wiped when it ends: the text may hold a key copy.
struct WipedText {
    std::string text;
    ~WipedText() { OPENSSL_cleanse(text.data(), text.size()); }
};

// Writes of this process, one at a time: each starts from the file as the one before it left it.
std::mutex writeMutex;

}  // namespace

std::filesystem::path SettingsAppPreferences::FilePath() {
    return std::filesystem::path(QSettings().fileName().toStdString());
}

void SettingsAppPreferences::MarkUnwritable() {
    std::call_once(toldUnwritable_, [this] {
        try {
            if (unwritable_) unwritable_();
        } catch (...) {
        }
    });
}

void SettingsAppPreferences::MarkBusy() {
    std::call_once(toldBusy_, [this] {
        try {
            if (busy_) busy_();
        } catch (...) {
        }
    });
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

// `change` makes the change on the texts; `holds` tells whether the texts read back from the file hold it.
template <typename Change, typename Holds>
SettingsAppPreferences::Written SettingsAppPreferences::Write(Change change, Holds holds,
                                                              std::chrono::milliseconds wait) {
    std::lock_guard lock(writeMutex);
    if (unreadableSeen_) return {};
    const auto file = FilePath();
    // Another user could swap the file for one of their own at any time: it is left as it is, so that what
    // the user keeps in it (a key's only copy among them) is there once the folder is mended.
    if (core::storage::OpenFolderOnTheWay(file)) return {};
    const bool trusted = OnlyThisUserCanWrite();
    core::storage::MakePrivateFolder(file.parent_path());
    // The user's other processes write it in turn, each from the file as the one before left it: else a
    // change told stored could be written over from an older read. One that keeps writing (stopped, hung) is
    // waited for only so long: the change is then not stored, and told so.
    core::storage::UsersLock turn;
    try {
        turn =
            core::storage::TakeUsersLock(file.parent_path(), "." + file.filename().string() + ".lock", wait);
    } catch (const DatabaseError& e) {
        if (e.Kind == DatabaseFailure::InUse) {
            if (wait.count() > 0) MarkBusy();
        } else {
            MarkUnwritable();
        }
        return {};
    } catch (const std::exception&) {
        MarkUnwritable();
        return {};
    }
    // A write keeps every text the file holds: a file that cannot be read is not written over from nothing.
    FileRead read;
    ReadWhole(file, true, read);
    const std::optional<QVariantMap> values = ReadTexts(read);
    if (!values) {
        MarkUnreadable();
        return {};
    }
    // A link at the name: neither the file it leads to nor the link is this file to rewrite.
    struct stat at {};
    if (::lstat(file.c_str(), &at) == 0 && !S_ISREG(at.st_mode)) {
        MarkUnwritable();
        return {};
    }
    Written written;
    QVariantMap next = *values;
    // Once the file is tightened it is trusted: what another user may have put there goes first.
    if (!trusted)
        for (const QString& key : values->keys())
            for (const auto& prefix : guarded_)
                if (key.startsWith(KeyOf(prefix))) {
                    next.remove(key);
                    written.Dropped.push_back(key.toStdString());
                    break;
                }
    change(next);
    // The new text is made in memory, and read as every later read will before it is written: no copy of it
    // is ever left beside the file, and what is written holds every text as it is meant.
    WipedText text;
    const bool made = SettingsText(next, text.text);
    const std::optional<QVariantMap> reads = made ? ParseSettings(text.text) : std::nullopt;
    if (!reads || *reads != next) {
        MarkUnwritable();
        return {};
    }
    try {
        core::storage::ReplaceKeptFile(file, text.text);
    } catch (const std::exception&) {
        MarkUnwritable();
        return {};
    }
    TightenOwn(file, 0600);
    // What the file holds now, read back as every later read will.
    FileRead back;
    ReadWhole(file, true, back);
    const std::optional<QVariantMap> stored = ReadTexts(back);
    bool dropped = stored.has_value();
    for (const auto& key : written.Dropped)
        dropped = dropped && !stored->contains(QString::fromStdString(key));
    if (!dropped || !holds(*stored)) {
        MarkUnwritable();
        return {};
    }
    written.Stored = true;
    return written;
}

std::vector<std::string> SettingsAppPreferences::KeepPrivate() {
    const auto file = FilePath();
    // What a write killed before its rename left beside the file (a key copy among its texts) goes, also when
    // no file is written now.
    if (!core::storage::OpenFolderOnTheWay(file) && core::storage::OnlyTheUserMayChange(file.parent_path(), true))
        core::storage::RemoveKeptFileLeftovers(file.parent_path());
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec))) return {};
    return Write([](QVariantMap&) {}, [](const QVariantMap&) { return true; }, std::chrono::milliseconds(0))
        .Dropped;
}

bool SettingsAppPreferences::Set(std::string_view key, std::string_view value) {
    const QString text = QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
    return Write([&](QVariantMap& values) { values.insert(KeyOf(key), text); },
                 [&](const QVariantMap& stored) {
                     const auto found = stored.constFind(KeyOf(key));
                     return found != stored.cend() && found->toString() == text;
                 })
        .Stored;
}

bool SettingsAppPreferences::Remove(std::string_view key) {
    return Write([&](QVariantMap& values) { values.remove(KeyOf(key)); },
                 [&](const QVariantMap& stored) { return !stored.contains(KeyOf(key)); })
        .Stored;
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

bool AppSettings::SetFullCircuitOverseerProgram(bool value) {
    return preferences_.Set(kFullCircuitOverseerProgramKey, value ? kTrueText : kFalseText);
}

}  // namespace tavrel::app
