#pragma once
// Where the libraries in the process keep files of their own: Qt's settings (the file dialog's history),
// Mesa's and NVIDIA's shader caches and fontconfig's cache go into Tavrel's cache folder when every folder on
// the way to it is the user's alone, and are turned off otherwise; fontconfig reads the user's configuration
// and fonts only from folders that are the user's alone. Set before any of these libraries first runs.
#include <filesystem>
#include <optional>
#include <string>

namespace tavrel::app {

struct LibraryPaths {
    // The folder the libraries write in, or nothing when they write nowhere.
    std::optional<std::filesystem::path> Folder;
    // Whether fontconfig reads the user's configuration (~/.config/fontconfig, ~/.fonts.conf).
    bool UserFontConfiguration = false;
    // What the start tells when the folder is not the user's alone: which folder, and what is not kept.
    std::optional<std::string> Notice;
};

// The folders the libraries would use, from the environment as they read it (HOME, XDG_CONFIG_HOME,
// XDG_CACHE_HOME, XDG_DATA_HOME).
struct UserFolders {
    std::filesystem::path Home, ConfigHome, CacheHome, DataHome;
    static UserFolders FromEnvironment();
};

// Judges the folders, makes Tavrel's libraries' folder (0700) where it may, and points the libraries there,
// through the environment and Qt's settings paths. Before the application object, once.
LibraryPaths PointLibraries(const UserFolders& folders = UserFolders::FromEnvironment());

// fontconfig's configuration as PointLibraries gives it: the system's fonts and rules, the user's fonts where
// their folder is the user's alone, the user's configuration when `userConfiguration`, and the one cache
// folder it may write, `cache`, when there is one (the system's cache is read).
std::string FontConfiguration(const UserFolders& folders, const std::optional<std::filesystem::path>& cache,
                              bool userConfiguration);

}  // namespace tavrel::app
