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

// The kinds that a widget declares through kTargetProperty, since no Qt class stands for them (a date field
// is a line edit of its own kind).
bool IsMarkedTarget(Target target);
std::string_view TargetName(Target target);

// The selector of the per-control style of a kind; nullopt for a kind this application never creates,
// whose style stays table data.
std::optional<std::string> ImplicitSelector(Target target);

std::string BuildStyleSheet(Theme theme);

// The colours of a date field's calendar, taken from the date picker's style: its text and disabled text
// (the days of the neighbouring months) over the page background, the chosen day in the accent colour.
struct CalendarLook {
    QColor Text, MutedText, Background, Accent, OnAccent, Outline;
};
CalendarLook CalendarLookOf(Theme theme);
// The sheet that a calendar sets on itself, so that no sheet of the page it opens from reaches its cells.
std::string CalendarStyleSheet(Theme theme);
// The sheet that a field's drop-down list of choices sets on itself: the calendar's colours and the field's
// font, room around each row's text, the current row in the accent colour.
std::string ChoiceListStyleSheet(Theme theme);

}  // namespace tavrel::app::resources
