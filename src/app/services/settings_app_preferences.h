#pragma once
// The preferences over QSettings (one instance per call, so any thread may use them), and the application's
// one typed setting on top of them. The preferences file is kept 0600 in a 0700 folder.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/storage/app_preferences.h"

namespace tavrel::app {

class SettingsAppPreferences final : public core::storage::IAppPreferences {
public:
    // `guarded`: the prefixes of the keys whose texts are trusted only from a file that no other user can
    // write; a write to a file that another user could have written drops them first.
    explicit SettingsAppPreferences(std::vector<std::string> guarded = {}) : guarded_(std::move(guarded)) {}

    Text Get(std::string_view key, const Text& defaultValue) const override;
    void Set(std::string_view key, std::string_view value) override;
    void Remove(std::string_view key) override;
    // The file (with its links resolved) and its folder are this user's and closed to others' writes, and no
    // folder on the way to it is open (core::storage::OpenFolderOnTheWay); true while there is no file and no
    // folder on the way is open.
    bool OnlyThisUserCanWrite() const override;

    // Makes an existing file 0600 and its folder 0700, dropping the guarded texts first when another user
    // could have written them; the keys dropped. Like every write, nothing while a folder on the way to the
    // file is open.
    std::vector<std::string> KeepPrivate();

    // The preferences file.
    static std::filesystem::path FilePath();
    // The sentence naming a folder on the way to the file that another user could swap, and the change that
    // mends it; nothing when there is none.
    static std::optional<std::string> OpenFolderRefusal();

private:
    template <typename Change>
    std::vector<std::string> Write(Change change);
    std::vector<std::string> guarded_;
};

class AppSettings {
public:
    static constexpr std::string_view kFullCircuitOverseerProgramKey = "FullCircuitOverseerProgram";
    static constexpr std::string_view kTrueText = "true";
    static constexpr std::string_view kFalseText = "false";

    explicit AppSettings(core::storage::IAppPreferences& preferences) : preferences_(preferences) {}

    // False unless the stored text is exactly the true text.
    bool FullCircuitOverseerProgram() const;
    void SetFullCircuitOverseerProgram(bool value);

private:
    core::storage::IAppPreferences& preferences_;
};

}  // namespace tavrel::app
