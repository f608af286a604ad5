/*
 * Reads and writes preferences as UTF-8 text through a QSettings made anew in each call, and lays
 * a yes-or-no setting over them.
 */
#include "app/shell/settings_app_preferences.h"

#include <QSettings>
#include <QString>

namespace tavrel::app {

namespace {
QString KeyOf(std::string_view key) { return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())); }
}  // namespace

Text SettingsAppPreferences::Get(std::string_view key, const Text& defaultValue) const {
    QSettings settings;
    QVariant value = settings.value(KeyOf(key));
    // Tells a key that was never set from one set to empty text: the first gives the default, the
    // second an empty string.
    if (!value.isValid()) return defaultValue;
    return value.toString().toStdString();
}

void SettingsAppPreferences::Set(std::string_view key, std::string_view value) {
    QSettings settings;
    settings.setValue(KeyOf(key), QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())));
}

void SettingsAppPreferences::Remove(std::string_view key) {
    QSettings settings;
    settings.remove(KeyOf(key));
}

bool AppSettings::FullCircuitOverseerProgram() const {
    // The comparison is exact: "True" or "1" reads as false, as does a missing entry through its
    // default.
    return preferences_.Get(kFullCircuitOverseerProgramKey, std::string(kFalseText)) == kTrueText;
}

void AppSettings::SetFullCircuitOverseerProgram(bool value) {
    preferences_.Set(kFullCircuitOverseerProgramKey, value ? kTrueText : kFalseText);
}

}  // namespace tavrel::app
