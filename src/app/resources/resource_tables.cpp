/*
 * Holds the application's colours, brushes, sizes and paddings in constant tables and looks them
 * up by key. The lookups that return a value throw ArgumentError for an unknown key, while the Has
 * functions and IsPairStem only answer yes or no. A brush is resolved through the colour it names.
 * Theme colours rest on a naming rule: two colour keys that differ only in the ending Light or
 * Dark form a pair, addressed by their common stem.
 */
#include "app/resources/resource_tables.h"

#include <algorithm>
#include <array>
#include <fmt/format.h>

#include "core/common/errors.h"

namespace tavrel::app::resources {
namespace {

// Short names that keep the table rows below on one line.
constexpr auto TC = Dictionary::TemplateColors;
constexpr auto CP = Dictionary::ColorPalette;
constexpr auto SZ = Dictionary::SizeScale;
constexpr auto SP = Dictionary::SpacingScale;

// Values are written as 0xRRGGBB: 0x297552 is red 0x29, green 0x75 and blue 0x52. Keys must be
// unique, as a lookup stops at the first match. A themed colour needs both its Light and its Dark
// row; with one alone the key counts as a plain colour. ThemeColorNames returns its names in the
// order of this table.
constexpr std::array kColors{
    // TemplateColors
    ColorEntry{"AccentGreen", TC, 0x297552},
    ColorEntry{"AccentGreenBright", TC, 0x5BB98C},
    ColorEntry{"OnAccentBright", TC, 0x242424},
    ColorEntry{"PaleGreen", TC, 0xD4E8DC},
    ColorEntry{"MintGreen", TC, 0x5BB98C},
    ColorEntry{"ForestGreen", TC, 0x20603F},
    ColorEntry{"White", TC, 0xFFFFFF},  // Qt's named white; the key is also its colour name
    ColorEntry{"Black", TC, 0x000000},  // Qt's named black
    ColorEntry{"AccentMagenta", TC, 0xD600AA},
    ColorEntry{"DeepGreen", TC, 0x20603F},
    ColorEntry{"Charcoal", TC, 0x1F1F1F},
    ColorEntry{"GreyStep1", TC, 0xE1E1E1},
    ColorEntry{"GreyStep2", TC, 0xC8C8C8},
    ColorEntry{"GreyStep3", TC, 0xACACAC},
    ColorEntry{"GreyStep4", TC, 0x919191},
    ColorEntry{"GreyStep5", TC, 0x6E6E6E},
    ColorEntry{"GreyStep6", TC, 0x404040},
    ColorEntry{"GreyStep7", TC, 0x212121},
    ColorEntry{"GreyStep8", TC, 0x141414},
    // ColorPalette
    ColorEntry{"ActionGreen", CP, 0x2E8B57},
    ColorEntry{"ActionTeal", CP, 0x2E6E8E},
    ColorEntry{"ActionBlue", CP, 0x2E5EA8},
    ColorEntry{"ActionNavy", CP, 0x243B6E},
    ColorEntry{"ActionSky", CP, 0x8EB4E8},
    ColorEntry{"DangerRed", CP, 0xC0392B},
    ColorEntry{"WarningAmber", CP, 0xE0A800},
    ColorEntry{"WarningOchre", CP, 0xB7791F},
    ColorEntry{"OnActionText", CP, 0xFFFFFF},
    ColorEntry{"CanvasLight", CP, 0xFAFAFB},
    ColorEntry{"CanvasDark", CP, 0x191926},
    ColorEntry{"CardLight", CP, 0xFFFFFF},
    ColorEntry{"CardDark", CP, 0x1F2533},
    ColorEntry{"CardAltLight", CP, 0xE6E9EF},
    ColorEntry{"CardAltDark", CP, 0x22223A},
    ColorEntry{"DividerLight", CP, 0xDDDDDD},
    ColorEntry{"DividerDark", CP, 0x333333},
    ColorEntry{"TextPrimaryLight", CP, 0x222222},
    ColorEntry{"TextPrimaryDark", CP, 0xEEEEEE},
    ColorEntry{"TextSecondaryLight", CP, 0x555555},
    ColorEntry{"TextSecondaryDark", CP, 0xBBBBBB},
    ColorEntry{"TextMutedLight", CP, 0x6B6B6B},
    ColorEntry{"TextMutedDark", CP, 0x999999},
    ColorEntry{"AccentBarLight", CP, 0x2E5EA8},
    ColorEntry{"AccentBarDark", CP, 0x243B6E},
    ColorEntry{"PanelLight", CP, 0xF4F4F6},
    ColorEntry{"PanelDark", CP, 0x1E1E2E},
    ColorEntry{"BlueTintLight", CP, 0xCBE0F7},
    ColorEntry{"BlueTintDark", CP, 0x33405C},
    ColorEntry{"GreenTintLight", CP, 0xE8F5E9},
    ColorEntry{"GreenTintDark", CP, 0x1B3B1E},
    ColorEntry{"SubtleButtonLight", CP, 0xEEF1F6},
    ColorEntry{"SubtleButtonDark", CP, 0x2A2A40},
    ColorEntry{"YellowTintLight", CP, 0xFBFBE8},
    ColorEntry{"YellowTintDark", CP, 0x2A2A20},
    // The pages' highlighted row: a list's selected row and a drop-down's row under the keys.
    ColorEntry{"SelectedRowLight", CP, 0xD6E9FF},
    ColorEntry{"SelectedRowDark", CP, 0x2B4A6F},
};

// The second string is a key of kColors. A misspelt one still compiles and fails only when that
// brush is asked for.
constexpr std::array kBrushes{
    BrushEntry{"AccentGreenBrush", "AccentGreen"}, BrushEntry{"PaleGreenBrush", "PaleGreen"},
    BrushEntry{"ForestGreenBrush", "ForestGreen"}, BrushEntry{"WhiteBrush", "White"},
    BrushEntry{"BlackBrush", "Black"},             BrushEntry{"GreyStep1Brush", "GreyStep1"},
    BrushEntry{"GreyStep2Brush", "GreyStep2"},     BrushEntry{"GreyStep3Brush", "GreyStep3"},
    BrushEntry{"GreyStep4Brush", "GreyStep4"},     BrushEntry{"GreyStep5Brush", "GreyStep5"},
    BrushEntry{"GreyStep6Brush", "GreyStep6"},     BrushEntry{"GreyStep7Brush", "GreyStep7"},
    BrushEntry{"GreyStep8Brush", "GreyStep8"},
};

// Font sizes, button measures and spacings share this table and one lookup, so a key must be
// unique across both groups. Each corner radius is half its button size, 16 for 32 and 14 for 28,
// which makes the buttons round; change the two together.
constexpr std::array kNumbers{
    // SizeScale
    NumberEntry{"FontStep1", SZ, 11},
    NumberEntry{"FontStep2", SZ, 11.5},
    NumberEntry{"FontStep3", SZ, 12},
    NumberEntry{"FontStep4", SZ, 12.5},
    NumberEntry{"FontStep5", SZ, 13},
    NumberEntry{"FontStep6", SZ, 13.5},
    NumberEntry{"FontStep7", SZ, 14},
    NumberEntry{"FontStep8", SZ, 15},
    NumberEntry{"FontStep9", SZ, 16},
    NumberEntry{"FontStep10", SZ, 17},
    NumberEntry{"FontStep11", SZ, 18},
    NumberEntry{"FontStep12", SZ, 20},
    NumberEntry{"FontStep13", SZ, 22},
    NumberEntry{"FontStep14", SZ, 24},
    NumberEntry{"FontStep15", SZ, 32},
    NumberEntry{"FontStep16", SZ, 40},
    NumberEntry{"FontStep17", SZ, 46},
    NumberEntry{"FontStep18", SZ, 52},
    NumberEntry{"IconButtonSize", SZ, 32},
    NumberEntry{"IconButtonCornerRadius", SZ, 16},
    NumberEntry{"IconButtonSizeSmall", SZ, 28},
    NumberEntry{"IconButtonCornerRadiusSmall", SZ, 14},
    // SpacingScale
    NumberEntry{"SpacingStep1", SP, 4},
    NumberEntry{"SpacingStep2", SP, 8},
    NumberEntry{"SpacingStep3", SP, 12},
    NumberEntry{"SpacingStep4", SP, 16},
    NumberEntry{"SpacingStep5", SP, 24},
};

// CardPadding and Padding16x12 hold equal values under separate keys, so changing one leaves the
// other as it is.
constexpr std::array kPaddings{
    PaddingEntry{"Padding16", Uniform(16)},
    PaddingEntry{"CardPadding", HorizontalVertical(16, 12)},
    PaddingEntry{"AccentBarPadding", HorizontalVertical(12, 8)},
    PaddingEntry{"Padding16x12", HorizontalVertical(16, 12)},
};

// Searches from the start for an exact match, case included, and returns the table's end when
// there is none. Callers must compare with end() before using the result.
template <typename Table>
auto Find(const Table& table, std::string_view key) {
    return std::find_if(table.begin(), table.end(), [&](const auto& e) { return e.Key == key; });
}

// Never returns, so the callers may use their iterator right after the check. Color("Foo") gives
// "No colour resource has the key 'Foo'."
[[noreturn]] void Unknown(std::string_view what, std::string_view key) {
    throw ArgumentError(fmt::format("No {} resource has the key '{}'.", what, key));
}

}  // namespace

// These spans view the constant tables without copying, so they stay valid for the whole run of
// the program.
std::span<const ColorEntry> ColorEntries() { return kColors; }
std::span<const BrushEntry> BrushEntries() { return kBrushes; }
std::span<const NumberEntry> NumberEntries() { return kNumbers; }
std::span<const PaddingEntry> PaddingEntries() { return kPaddings; }

std::string_view AppFontFamily() { return "DejaVu Sans"; }

bool HasColor(std::string_view key) { return Find(kColors, key) != kColors.end(); }
// Also true for spacing keys such as SpacingStep1, which stand in the same table.
bool HasSize(std::string_view key) { return Find(kNumbers, key) != kNumbers.end(); }

QColor Color(std::string_view key) {
    auto it = Find(kColors, key);
    if (it == kColors.end()) Unknown("colour", key);
    // The value has no alpha part, so the colour is opaque.
    return QColor(it->Value);
}

QBrush Brush(std::string_view key) {
    auto it = Find(kBrushes, key);
    if (it == kBrushes.end()) Unknown("brush", key);
    // Two lookups: PaleGreenBrush names PaleGreen, which gives 0xD4E8DC. If the colour key is
    // missing, the error speaks of a colour and not of the brush.
    return QBrush(Color(it->ColorKey));
}

double Size(std::string_view key) {
    auto it = Find(kNumbers, key);
    if (it == kNumbers.end()) Unknown("size", key);
    return it->Value;
}

Thickness Padding(std::string_view key) {
    auto it = Find(kPaddings, key);
    if (it == kPaddings.end()) Unknown("padding", key);
    return it->Value;
}

// Both halves must exist. "Card" is a stem because CardLight and CardDark are in the table;
// "White" is not.
bool IsPairStem(std::string_view stem) {
    return HasColor(std::string(stem) + "Light") && HasColor(std::string(stem) + "Dark");
}

QColor PairColor(std::string_view stem, Theme theme) {
    // Checked first so that the error names the stem the caller gave, not a key with an ending
    // added to it.
    if (!IsPairStem(stem)) Unknown("light/dark colour pair", stem);
    return Color(std::string(stem) + (theme == Theme::Light ? "Light" : "Dark"));
}

// A stem follows the theme: "Panel" gives PanelDark, 0x1E1E2E, in the dark one. A full key such as
// "White" or "PanelDark" gives the same colour in both. The pair is tried first, so a plain colour
// named like a stem would be hidden by it.
QColor ThemeColor(std::string_view keyOrStem, Theme theme) {
    return IsPairStem(keyOrStem) ? PairColor(keyOrStem, theme) : Color(keyOrStem);
}

// Lists each name ThemeColor should be asked for once: the stem for a pair, the key itself for a
// single colour.
std::vector<std::string> ThemeColorNames() {
    std::vector<std::string> names;
    for (const auto& c : kColors) {
        std::string_view key = c.Key;
        // The Light half stands for its pair: CanvasLight loses its 5 last letters and is listed
        // as Canvas.
        if (key.ends_with("Light") && IsPairStem(key.substr(0, key.size() - 5))) {
            names.emplace_back(key.substr(0, key.size() - 5));
        } else if (!(key.ends_with("Dark") && IsPairStem(key.substr(0, key.size() - 4)))) {
            // Reached by single colours only. The Dark half of a pair matches neither branch and
            // is left out, as its stem is already given by the Light half. A key that merely ends
            // in Light or Dark, without its partner, is kept whole.
            names.emplace_back(key);
        }
    }
    return names;
}

}  // namespace tavrel::app::resources
