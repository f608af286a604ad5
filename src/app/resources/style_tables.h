#pragma once
// The application's styles as data: the keyed application styles, the common label styles and the
// per-control styles with their visual states. Values name keys of the resource tables, never colours.
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "app/resources/resource_tables.h"

namespace tavrel::app::resources {

// The control kinds that styles target.
enum class Target {
    ActivityIndicator, IndicatorView, Border, BoxView, Button, CheckBox, DatePicker, Editor, Entry,
    ImageButton, Label, Picker, ProgressBar, RadioButton, RefreshView, SearchBar, SearchHandler, Shadow,
    Slider, Span, Switch, TimePicker, Page, Shell, NavigationPage, TabbedPage, Grid,
};

enum class Prop {
    TextColor, BackgroundColor, FontFamily, FontSize, FontAttributes, CornerRadius, Padding,
    MinimumHeight, MinimumWidth, BorderWidth, Stroke, StrokeThickness, StrokeShape, HorizontalOptions,
    HorizontalTextAlignment, PlaceholderColor, Color, IndicatorColor, SelectedIndicatorColor, TitleColor,
    ProgressColor, RefreshColor, CancelButtonColor, Opacity, BorderColor, Radius, Brush, Offset,
    MinimumTrackColor, MaximumTrackColor, ThumbColor, OnColor, ShellBackgroundColor, ShellForegroundColor,
    ShellTitleColor, ShellDisabledColor, ShellUnselectedColor, ShellNavBarHasShadow, ShellTabBarBackgroundColor,
    ShellTabBarForegroundColor, ShellTabBarTitleColor, ShellTabBarUnselectedColor, BarBackgroundColor,
    BarTextColor, IconColor, UnselectedTabColor, SelectedTabColor,
};

// A static lookup of a colour or padding key.
struct KeyRef {
    std::string_view Key;
};
// A theme-dependent value of two colour keys.
struct PairRef {
    std::string_view Light, Dark;
};
// A size key followed live.
struct SizeRef {
    std::string_view Key;
};
struct TransparentColor {};
struct AppFont {};
enum class FontAttr { Bold, Italic };
enum class LayoutOption { Start, Center };
enum class TextAlign { Center };
// A stroke shape: corner radius 0 is a plain rectangle.
struct RoundRect {
    double CornerRadius;
};
struct Point {
    double X, Y;
};
// A whole number (corner radii of buttons).
struct Whole {
    int Value;
};
using Value = std::variant<double, Whole, bool, Thickness, KeyRef, PairRef, SizeRef, TransparentColor, AppFont,
                           FontAttr, LayoutOption, TextAlign, RoundRect, Point>;

struct Setter {
    Prop Property;
    Value Val;
};

// Normal and Other (a third common state) carry no setters in any style. Focused holds the ring that a
// button on a fill of its own shows while it has the focus.
enum class State { Normal, Disabled, Other, On, Off, Focused };
struct VisualState {
    State Name;
    std::vector<Setter> Setters;
};

struct Style {
    Dictionary Dict;
    Target TargetType;
    std::string_view Key;  // empty for a style applied to every control of its type
    std::string_view BasedOn;
    bool ApplyToDerivedTypes = false;
    std::vector<Setter> Setters;
    std::vector<VisualState> States;  // empty, or one group of states in order
};

// CommonStyles, ControlStyles and AppStyles in merge order, each in its own order.
std::span<const Style> Styles();
const Style* FindKeyedStyle(std::string_view key);
const Style* FindImplicitStyle(Target target);

// The value a setter resolves to in a theme; nullopt when the value is not a colour.
std::optional<QColor> ResolveColor(const Value& value, Theme theme);

// The setters in force for a style in one state: the base style's, the style's own, then the state's.
std::vector<Setter> EffectiveSetters(const Style& style, std::optional<State> state);
const Value* FindValue(const std::vector<Setter>& setters, Prop prop);

}  // namespace tavrel::app::resources
