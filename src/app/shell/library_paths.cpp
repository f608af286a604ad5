#include "app/shell/library_paths.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <QSettings>
#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/shell/application.h"
#include "core/storage/database/file_handle.h"
#include "core/storage/database/kept_file.h"
#include "core/storage/database/owned_files.h"

namespace tavrel::app {

namespace {

namespace fs = std::filesystem;

// A folder named by an XDG variable: its value when absolute, else the default below the home.
fs::path XdgFolder(const char* variable, const fs::path& home, std::string_view fallback) {
    const char* value = std::getenv(variable);
    if (value && value[0] == '/') return value;
    return home / fallback;
}

// A folder that exists, is the user's, closed to others' writes, with no folder on the way that another user
// could swap.
bool UsersAlone(const fs::path& folder) { return static_cast<bool>(core::storage::OpenUsersFolder(folder)); }

bool Exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// A file of the user's configuration: missing, or the user's and closed to others, in a folder on the way
// that no one else could swap.
bool UsersFileOrMissing(const fs::path& file) {
    if (!Exists(file)) return !core::storage::OpenFolderOnTheWay(file);
    return !core::storage::OpenFolderOnTheWay(file) &&
           core::storage::OnlyTheUserMayChange(file, fs::is_directory(file));
}

std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// The system's rules, from its folder of them, in their order; the one that reads the user's configuration
// only when `user`.
constexpr std::string_view kSystemRules = "/etc/fonts/conf.d";
constexpr std::string_view kUserRules = "50-user.conf";

// The aliases and refusals that the system's own fonts.conf holds besides its folders.
constexpr std::string_view kSystemMatches = R"(
  <match target="pattern"><test qual="any" name="family"><string>mono</string></test>
    <edit name="family" mode="assign" binding="same"><string>monospace</string></edit></match>
  <match target="pattern"><test qual="any" name="family"><string>sans serif</string></test>
    <edit name="family" mode="assign" binding="same"><string>sans-serif</string></edit></match>
  <match target="pattern"><test qual="any" name="family"><string>sans</string></test>
    <edit name="family" mode="assign" binding="same"><string>sans-serif</string></edit></match>
  <match target="pattern"><test qual="any" name="family"><string>system ui</string></test>
    <edit name="family" mode="assign" binding="same"><string>system-ui</string></edit></match>
  <selectfont><rejectfont><glob>*.dpkg-tmp</glob></rejectfont></selectfont>
  <selectfont><rejectfont><glob>*.dpkg-new</glob></rejectfont></selectfont>
)";

// Qt's own settings in the libraries' folder; the application's preferences keep their name in the user's
// configuration folder under a format of their own, since Qt's default format would follow Qt's path. The
// preferences are read and written by their own code, never through QSettings' values: this format keeps
// none.
bool ReadNothing(QIODevice&, QSettings::SettingsMap&) { return true; }
bool WriteNothing(QIODevice&, const QSettings::SettingsMap&) { return false; }

void PointQtSettings(const std::optional<fs::path>& folder) {
    const QSettings::Format preferences =
        QSettings::registerFormat(QStringLiteral("conf"), ReadNothing, WriteNothing);
    if (preferences != QSettings::InvalidFormat) QSettings::setDefaultFormat(preferences);
    // Without a folder nothing can be made where Qt looks: the file dialog then keeps no history.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString(folder ? (*folder / "qt").string() : std::string("/dev/null")));
}

void PointShaderCaches(const std::optional<fs::path>& folder) {
    if (folder) {
        const std::string mesa = (*folder / "mesa").string();
        ::setenv("MESA_SHADER_CACHE_DIR", mesa.c_str(), 1);
        ::setenv("MESA_GLSL_CACHE_DIR", mesa.c_str(), 1);
        ::setenv("__GL_SHADER_DISK_CACHE_PATH", (*folder / "nvidia").c_str(), 1);
    } else {
        ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        ::setenv("MESA_GLSL_CACHE_DISABLE", "true", 1);
        ::setenv("__GL_SHADER_DISK_CACHE", "0", 1);
        ::unsetenv("MESA_SHADER_CACHE_DIR");
        ::unsetenv("MESA_GLSL_CACHE_DIR");
        ::unsetenv("__GL_SHADER_DISK_CACHE_PATH");
    }
}

// fontconfig reads its configuration by name, more than once (each library that makes a configuration of its
// own reads it again): a file in the libraries' folder, written whole. Without that folder it is given through
// a pipe, which no one can swap, read once; a later reader falls back to fontconfig's own defaults.
void PointFontConfig(const std::optional<fs::path>& folder, const std::string& text) {
    if (folder) {
        const fs::path file = *folder / "fonts.conf";
        try {
            core::storage::ReplaceKeptFile(file, text);
            ::setenv("FONTCONFIG_FILE", file.c_str(), 1);
            return;
        } catch (const std::exception&) {
        }
    }
    int ends[2];
    if (text.size() > 65536 || ::pipe2(ends, O_CLOEXEC) != 0) return;
    core::storage::FileHandle read(ends[0]), write(ends[1]);
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(write.Get(), text.data() + written, text.size() - written);
        if (n <= 0) return;
        written += static_cast<std::size_t>(n);
    }
    write.Reset();
    const std::string name = "/proc/self/fd/" + std::to_string(read.Release());
    ::setenv("FONTCONFIG_FILE", name.c_str(), 1);
}

// A folder of Tavrel's own below `parent`, made 0700 where no folder on the way is another user's to change.
std::optional<fs::path> OwnFolder(const fs::path& parent) {
    const fs::path folder = parent / App::kOrganization / App::kApplicationName / "libraries";
    core::storage::MakePrivateFolder(folder);
    if (UsersAlone(folder)) return folder;
    return std::nullopt;
}

}  // namespace

UserFolders UserFolders::FromEnvironment() {
    UserFolders folders;
    // As Qt finds it: HOME, else the user's entry (which is what Mesa reads).
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') {
        folders.Home = home;
    } else {
        std::vector<char> buffer(16384);
        passwd entry{}, *found = nullptr;
        if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
            found->pw_dir && found->pw_dir[0] == '/')
            folders.Home = found->pw_dir;
        else
            folders.Home = "/nonexistent";
    }
    folders.ConfigHome = XdgFolder("XDG_CONFIG_HOME", folders.Home, ".config");
    folders.CacheHome = XdgFolder("XDG_CACHE_HOME", folders.Home, ".cache");
    folders.DataHome = XdgFolder("XDG_DATA_HOME", folders.Home, ".local/share");
    return folders;
}

std::string FontConfiguration(const UserFolders& folders, const std::optional<fs::path>& cache,
                              bool userConfiguration) {
    std::string text =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n"
        "  <dir>/usr/share/fonts</dir>\n  <dir>/usr/local/share/fonts</dir>\n";
    // The user's fonts, where only the user could have put them.
    for (const fs::path& dir : {folders.DataHome / "fonts", folders.Home / ".fonts"})
        if (UsersAlone(dir)) text += "  <dir>" + Escaped(dir.string()) + "</dir>\n";
    text += kSystemMatches;
    std::vector<std::string> rules;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fs::path(kSystemRules), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with(".conf") && (userConfiguration || name != kUserRules)) rules.push_back(name);
    }
    std::sort(rules.begin(), rules.end());
    for (const auto& name : rules)
        text += "  <include ignore_missing=\"yes\">" + Escaped((fs::path(kSystemRules) / name).string()) +
                "</include>\n";
    // fontconfig writes into the first of these it may write: the libraries' folder, before the system's.
    if (cache) text += "  <cachedir>" + Escaped((*cache / "fontconfig").string()) + "</cachedir>\n";
    text += "  <cachedir>/var/cache/fontconfig</cachedir>\n";
    text += "  <config><rescan><int>30</int></rescan></config>\n</fontconfig>\n";
    return text;
}

LibraryPaths PointLibraries(const UserFolders& folders) {
    LibraryPaths paths;
    // The libraries' folder lies in Tavrel's own cache folder, beside the printouts on their way; where that
    // is not the user's alone, in the data folder.
    const fs::path cache = folders.CacheHome / App::kOrganization / App::kApplicationName;
    paths.Folder = OwnFolder(folders.CacheHome);
    if (!paths.Folder) {
        paths.Folder = OwnFolder(folders.DataHome);
        const std::string refused =
            std::string("the printouts cannot be made") +
            (paths.Folder ? "" : ", and the file dialogs' history and the font and graphics caches are not kept");
        if (const auto open = core::storage::OpenFolderOnTheWay(cache / "entry"))
            paths.Notice = core::storage::OpenFolderText(*open, "Tavrel's cache folder", refused, "start Tavrel again");
        else
            paths.Notice = "Tavrel's cache folder " + cache.string() + " is not a folder of your user's alone, so " +
                           refused + ". Make it a folder that only you can change (chmod 700 " + cache.string() +
                           "), then start Tavrel again.";
    }
    // The user's own configuration, read only when no one else could have written it.
    const fs::path fontconfig = folders.ConfigHome / "fontconfig";
    paths.UserFontConfiguration =
        UsersAlone(folders.Home) && UsersAlone(folders.ConfigHome) &&
        (!Exists(fontconfig) || UsersAlone(fontconfig)) && UsersFileOrMissing(fontconfig / "fonts.conf") &&
        UsersFileOrMissing(fontconfig / "conf.d") && UsersFileOrMissing(folders.Home / ".fonts.conf") &&
        UsersFileOrMissing(folders.Home / ".fonts.conf.d");
    PointQtSettings(paths.Folder);
    PointShaderCaches(paths.Folder);
    PointFontConfig(paths.Folder, FontConfiguration(folders, paths.Folder, paths.UserFontConfiguration));
    return paths;
}

}  // namespace tavrel::app
