#pragma once
// Turns the resource and style tables into the application's Qt style sheet for one theme.
#include <optional>
#include <string>
#include <string_view>

#include "app/resources/style_tables.h"

namespace tavrel::app::resources {

// Dynamic properties that the sheet's selectors read.
inline constexpr char kStyleKeyProperty[] = "styleKey";
inline constexpr char kTargetProperty[] = "styleTarget";

// Values a widget sets on itself by key; they win over keyed and per-control styles.
enum class LocalProperty { TextColor, BackgroundColor, BorderColor, FontSize, CornerRadius };
const char* PropertyName(LocalProperty property);

// The kinds that a widget declares through kTargetProperty, since no Qt class stands for them.
bool IsMarkedTarget(Target target);
std::string_view TargetName(Target target);

// The selector of the per-control style of a kind; nullopt for a kind this application never creates,
// whose style stays table data.
std::optional<std::string> ImplicitSelector(Target target);

std::string BuildStyleSheet(Theme theme);

}  // namespace tavrel::app::resources
