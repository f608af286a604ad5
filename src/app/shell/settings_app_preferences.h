#pragma once
// The preferences over QSettings (one instance per call, so any thread may use them), and the application's
// one typed setting on top of them.
#include <string_view>

#include "core/storage/app_preferences.h"

namespace tavrel::app {

class SettingsAppPreferences final : public core::storage::IAppPreferences {
public:
    Text Get(std::string_view key, const Text& defaultValue) const override;
    void Set(std::string_view key, std::string_view value) override;
    void Remove(std::string_view key) override;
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
