#pragma once
// The application theme: the style sheet of the light or the dark appearance, following the desktop
// (taken from the palette's lightness) unless a theme is forced, and the ways a widget takes a style by key.
#include <optional>
#include <string_view>

#include "app/resources/style_sheet.h"

class QApplication;
class QPalette;
class QWidget;

namespace tavrel::app::resources {

// Installs the theme on the application: the style sheet of the current theme, a re-apply whenever the
// desktop palette changes, and the behaviour a sheet cannot express (Monday-first calendars, placeholder
// colours). Call once, after the QApplication exists.
void ApplyTheme(QApplication& app);

// Forces a theme (nullopt follows the desktop again) and re-styles every open window at once.
void ForceTheme(std::optional<Theme> theme);
Theme CurrentTheme();

// Dark when the window colour of the palette is dark.
Theme ThemeOfPalette(const QPalette& palette);

// Gives the widget the keyed style; throws ArgumentError for an unknown key or a style of another kind.
void SetStyle(QWidget* widget, std::string_view key);
// Declares the widget one of the kinds without a Qt class of their own: a page, the shell's own surface
// (its sidebar list), a border or a box view (QFrames).
void MarkAs(QWidget* widget, Target target);
// A colour (single key or pair stem) or a size taken by key and set on the widget itself.
void SetLocal(QWidget* widget, LocalProperty property, std::string_view key);

}  // namespace tavrel::app::resources
