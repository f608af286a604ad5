#pragma once
// The application's named colours, brushes, sizes, spacings and paddings, each written once, by key.
#include <QBrush>
#include <QColor>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel::app::resources {

enum class Theme { Light, Dark };

// The seven dictionaries; keys are unique across all of them.
enum class Dictionary { TemplateColors, ColorPalette, SizeScale, SpacingScale, CommonStyles, ControlStyles, AppStyles };

// Left, top, right, bottom.
struct Thickness {
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
    friend bool operator==(const Thickness&, const Thickness&) = default;
};
constexpr Thickness Uniform(double v) { return {v, v, v, v}; }
// Left and right take the first value, top and bottom the second.
constexpr Thickness HorizontalVertical(double h, double v) { return {h, v, h, v}; }

struct ColorEntry {
    std::string_view Key;
    Dictionary Dict;
    QRgb Value;
};
struct BrushEntry {
    std::string_view Key;
    std::string_view ColorKey;
};
struct NumberEntry {
    std::string_view Key;
    Dictionary Dict;
    double Value;
};
struct PaddingEntry {
    std::string_view Key;
    Thickness Value;
};

// The tables in the order in which their dictionaries add the entries.
std::span<const ColorEntry> ColorEntries();     // TemplateColors' 19 colours, then ColorPalette's 35
std::span<const BrushEntry> BrushEntries();     // TemplateColors' 13 brushes
std::span<const NumberEntry> NumberEntries();   // SizeScale's 22, then SpacingScale's 5 numbers
std::span<const PaddingEntry> PaddingEntries(); // SpacingScale's 4 paddings

// The font family that every control style names.
std::string_view AppFontFamily();

// Lookups; an unknown key throws ArgumentError (there is no fallback value).
QColor Color(std::string_view key);
QBrush Brush(std::string_view key);
double Size(std::string_view key);
Thickness Padding(std::string_view key);
bool HasColor(std::string_view key);
bool HasSize(std::string_view key);

// A light/dark pair by its stem ("TextPrimary" reads TextPrimaryLight or TextPrimaryDark).
bool IsPairStem(std::string_view stem);
QColor PairColor(std::string_view stem, Theme theme);
// A colour named either by a single key or by a pair stem, in the given theme.
QColor ThemeColor(std::string_view keyOrStem, Theme theme);
// Every name ThemeColor takes: the single colours by key and the pairs by stem, in table order
// (a pair member alone is never a value).
std::vector<std::string> ThemeColorNames();

}  // namespace tavrel::app::resources
