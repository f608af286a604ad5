/*
 * Holds the application's styles as one table and answers lookups in it. BuildStyles fills the
 * table on the first call of Styles, and FindKeyedStyle and FindImplicitStyle return pointers into
 * it. EffectiveSetters flattens a style by laying its base, its own setters and, if asked, one
 * state over each other; FindValue then picks one property from the result, and ResolveColor turns
 * a colour value into a QColor. Named colours are held as keys, so the theme matters only at that
 * last step.
 */
#include "app/resources/style_tables.h"

#include <algorithm>

namespace tavrel::app::resources {
namespace {

constexpr auto CS = Dictionary::CommonStyles;
constexpr auto CT = Dictionary::ControlStyles;
constexpr auto AS = Dictionary::AppStyles;

// Light key first, dark key second, both written in full. Nothing is looked up here: an unknown
// key shows itself when ResolveColor reads the pair.
PairRef P(std::string_view light, std::string_view dark) { return {light, dark}; }

// The disabled grey that many styles below share, so a change here reaches them together. Button,
// CheckBox and DatePicker name their own disabled colours instead.
const PairRef kMutedDisabled = P("GreyStep3", "GreyStep6");

// Holds no setters, so laying it over a style changes nothing; it records that the state exists.
// Other works the same way.
VisualState Normal() { return {State::Normal, {}}; }
// Takes just the setters that differ from the normal look; EffectiveSetters keeps the rest from
// the style itself.
VisualState Disabled(std::vector<Setter> setters) { return {State::Disabled, std::move(setters)}; }
VisualState Other() { return {State::Other, {}}; }

// The text look shared by the text controls: transparent background, the application font, 14 followed live.
std::vector<Setter> TextLook(std::vector<Setter> colours, bool minimumSize) {
    using enum Prop;
    // Appends without looking for duplicates, so callers must not pass a property that is added
    // here. With two entries FindValue would return the first, while EffectiveSetters would keep
    // the value of the last.
    colours.push_back({BackgroundColor, TransparentColor{}});
    colours.push_back({FontFamily, AppFont{}});
    colours.push_back({FontSize, SizeRef{"FontStep7"}});
    if (minimumSize) {
        colours.push_back({MinimumHeight, 44.0});
        colours.push_back({MinimumWidth, 44.0});
    }
    return colours;
}

// The frame of the fields a user types into, so that they read as editable in either theme.
std::vector<Setter> FieldFrame(std::vector<Setter> setters) {
    using enum Prop;
    // Inside this function Padding means the property, as the using declaration hides the lookup
    // function of that name. With border 1 and padding 8 and 0, a field of minimum 44 by 44 keeps
    // 42 by 26 for its content. Like TextLook, this appends without a check for duplicates.
    setters.push_back({BorderWidth, 1.0});
    setters.push_back({Stroke, P("GreyStep3", "GreyStep5")});
    setters.push_back({CornerRadius, Whole{6}});
    setters.push_back({Padding, HorizontalVertical(8, 0)});
    return setters;
}

std::vector<Style> BuildStyles() {
    using enum Prop;
    using enum Target;
    // Each entry gives dictionary, target, key, base key, a flag, setters and states, in that
    // order. An empty key makes it the type's own style, which FindImplicitStyle finds; the
    // lookups take the first match, so a key or an unkeyed target should appear once. The using
    // declarations cover Prop and Target but not State, so Normal, Disabled and Other are the
    // helper functions above, while State::On and State::Focused are written out.
    std::vector<Style> s;
    // CommonStyles
    s.push_back({CS, Label, "TitleText", {}, false,
                 {{FontSize, SizeRef{"FontStep12"}}, {FontAttributes, FontAttr::Bold},
                  {TextColor, P("TextPrimaryLight", "TextPrimaryDark")}}, {}});
    s.push_back({CS, Label, "SubtitleText", {}, false,
                 {{FontSize, SizeRef{"FontStep8"}}, {FontAttributes, FontAttr::Bold},
                  {TextColor, P("TextPrimaryLight", "TextPrimaryDark")}}, {}});
    s.push_back({CS, Label, "SecondaryText", {}, false,
                 {{FontSize, SizeRef{"FontStep6"}}, {TextColor, P("TextSecondaryLight", "TextSecondaryDark")}}, {}});
    s.push_back({CS, Label, "CaptionText", {}, false,
                 {{FontSize, SizeRef{"FontStep3"}}, {TextColor, P("TextMutedLight", "TextMutedDark")}}, {}});

    // ControlStyles 1 to 5
    s.push_back({CT, ActivityIndicator, {}, {}, false, {{Color, P("AccentGreen", "White")}}, {}});
    s.push_back({CT, IndicatorView, {}, {}, false,
                 {{IndicatorColor, P("GreyStep2", "GreyStep5")}, {SelectedIndicatorColor, P("GreyStep8", "GreyStep1")}}, {}});
    // StrokeThickness and StrokeShape play the part for borders that BorderWidth and CornerRadius
    // play for buttons: the sheet turns both pairs into a border width and a radius.
    s.push_back({CT, Border, {}, {}, false,
                 {{Stroke, P("GreyStep2", "GreyStep5")}, {StrokeShape, RoundRect{0}}, {StrokeThickness, 1.0}}, {}});
    s.push_back({CT, BoxView, {}, {}, false, {{BackgroundColor, P("GreyStep8", "GreyStep2")}}, {}});
    s.push_back({CT, Button, {}, {}, false,
                 {{TextColor, P("White", "OnAccentBright")}, {BackgroundColor, P("AccentGreen", "AccentGreenBright")},
                  {FontFamily, AppFont{}}, {FontSize, SizeRef{"FontStep7"}}, {BorderWidth, 0.0},
                  {CornerRadius, Whole{8}}, {Padding, HorizontalVertical(14, 10)}, {MinimumHeight, 44.0}, {MinimumWidth, 44.0}},
                 {Normal(),
                  Disabled({{TextColor, P("GreyStep8", "GreyStep2")}, {BackgroundColor, P("GreyStep2", "GreyStep6")}}),
                  Other(),
                  // The style's focus frame hardly shows on a fill: every table-styled button, keyed or not,
                  // takes this ring in the text's colour, in its padding.
                  {State::Focused, {{BorderWidth, 2.0}, {Stroke, P("TextPrimaryLight", "TextPrimaryDark")}}}}});
    // 6 to 11
    // Color outlines the box; ticked, the box is filled with the On colour and the tick drawn in IndicatorColor.
    // Disabled, the outline and the label take one grey that still stands out from the page in either theme.
    s.push_back({CT, CheckBox, {}, {}, false,
                 {{Color, P("AccentGreen", "White")}, {IndicatorColor, P("White", "OnAccentBright")},
                  {MinimumHeight, 44.0}, {MinimumWidth, 44.0}},
                 {Normal(),
                  Disabled({{Color, P("GreyStep3", "GreyStep5")}, {TextColor, P("GreyStep3", "GreyStep5")},
                            {IndicatorColor, P("White", "GreyStep8")}}),
                  {State::On, {{Color, P("AccentGreen", "AccentGreenBright")}}}}});
    // The calendar and choice-list sheets also read this style: its text colour, its font size and
    // the text colour of its disabled state. A change here shows in those popups too, and removing
    // one of these setters would leave them without a value.
    s.push_back({CT, DatePicker, {}, {}, false, FieldFrame(TextLook({{TextColor, P("GreyStep7", "White")}}, true)),
                 {Normal(), Disabled({{TextColor, P("GreyStep2", "GreyStep5")}})}});
    for (Target t : {Editor, Entry}) {
        // Built afresh in each pass, because the list is moved into the table at the end of the
        // loop body.
        auto setters = FieldFrame(TextLook({{TextColor, P("Black", "White")}}, false));
        setters.push_back({PlaceholderColor, P("GreyStep2", "GreyStep5")});
        // The same two minimums that TextLook adds on request; it is called with false here, so
        // they are not added twice.
        setters.push_back({MinimumHeight, 44.0});
        setters.push_back({MinimumWidth, 44.0});
        // With the keys, the frame takes the text's colour, as the buttons' ring does (the caret alone hardly
        // shows); as wide as before, so that the field keeps its size.
        s.push_back({CT, t, {}, {}, false, std::move(setters),
                     {Normal(), Disabled({{TextColor, kMutedDisabled}}),
                      {State::Focused, {{BorderWidth, 1.0}, {Stroke, P("TextPrimaryLight", "TextPrimaryDark")}}}}});
    }
    // The sheet has no selector for this kind, so its values are there to be read from the table.
    // Disabled halves the opacity and leaves the other setters as they are.
    s.push_back({CT, ImageButton, {}, {}, false,
                 {{Opacity, 1.0}, {BorderColor, TransparentColor{}}, {BorderWidth, 0.0}, {CornerRadius, Whole{0}},
                  {MinimumHeight, 44.0}, {MinimumWidth, 44.0}},
                 {Normal(), Disabled({{Opacity, 0.5}}), Other()}});
    // The keyed Label styles name neither a font family nor a background. A plain QLabel with a
    // key takes both from this style, since its rule matches that label too. No minimum size is
    // set, so a label may be as small as its text.
    s.push_back({CT, Label, {}, {}, false, TextLook({{TextColor, P("Black", "White")}}, false),
                 {Normal(), Disabled({{TextColor, kMutedDisabled}})}});
    // 12 to 18
    s.push_back({CT, Label, "CenteredTitleLabel", {}, false,
                 {{TextColor, P("DeepGreen", "White")}, {FontSize, SizeRef{"FontStep15"}},
                  {HorizontalOptions, LayoutOption::Center}, {HorizontalTextAlignment, TextAlign::Center}}, {}});
    s.push_back({CT, Label, "CenteredSubtitleLabel", {}, false,
                 {{TextColor, P("DeepGreen", "White")}, {FontSize, SizeRef{"FontStep14"}},
                  {HorizontalOptions, LayoutOption::Center}, {HorizontalTextAlignment, TextAlign::Center}}, {}});
    s.push_back({CT, Picker, {}, {}, false,
                 TextLook({{TextColor, P("GreyStep7", "White")}, {TitleColor, P("GreyStep7", "GreyStep2")}}, true),
                 {Normal(), Disabled({{TextColor, kMutedDisabled}, {TitleColor, kMutedDisabled}})}});
    s.push_back({CT, ProgressBar, {}, {}, false, {{ProgressColor, P("AccentGreen", "White")}},
                 {Normal(), Disabled({{ProgressColor, kMutedDisabled}})}});
    {
        // The same six setters that TextLook gives with a minimum size, in a slightly different
        // order, so a change to the shared text look has to be repeated here.
        std::vector<Setter> radio{{BackgroundColor, TransparentColor{}}, {TextColor, P("Black", "White")},
                                  {FontFamily, AppFont{}}, {FontSize, SizeRef{"FontStep7"}},
                                  {MinimumHeight, 44.0}, {MinimumWidth, 44.0}};
        s.push_back({CT, RadioButton, {}, {}, false, std::move(radio), {Normal(), Disabled({{TextColor, kMutedDisabled}})}});
    }
    s.push_back({CT, RefreshView, {}, {}, false, {{RefreshColor, P("GreyStep7", "GreyStep2")}}, {}});
    // The placeholder and cancel button use a single key and look the same in both themes, whereas
    // the text colour is a pair.
    s.push_back({CT, SearchBar, {}, {}, false,
                 TextLook({{TextColor, P("GreyStep7", "White")}, {PlaceholderColor, KeyRef{"GreyStep5"}},
                           {CancelButtonColor, KeyRef{"GreyStep5"}}}, true),
                 {Normal(), Disabled({{TextColor, kMutedDisabled}, {PlaceholderColor, kMutedDisabled}})}});
    // 19 to 23
    s.push_back({CT, SearchHandler, {}, {}, false,
                 TextLook({{TextColor, P("GreyStep7", "White")}, {PlaceholderColor, KeyRef{"GreyStep5"}}}, false),
                 {Normal(), Disabled({{TextColor, kMutedDisabled}, {PlaceholderColor, kMutedDisabled}})}});
    s.push_back({CT, Shadow, {}, {}, false,
                 {{Radius, 15.0}, {Opacity, 0.5}, {Brush, P("White", "White")}, {Offset, Point{10, 10}}}, {}});
    s.push_back({CT, Slider, {}, {}, false,
                 {{MinimumTrackColor, P("AccentGreen", "White")}, {MaximumTrackColor, P("GreyStep2", "GreyStep6")},
                  {ThumbColor, P("AccentGreen", "White")}},
                 {Normal(), Disabled({{MinimumTrackColor, kMutedDisabled}, {MaximumTrackColor, kMutedDisabled},
                                      {ThumbColor, kMutedDisabled}})}});
    s.push_back({CT, Span, {}, {}, false, {{BackgroundColor, P("White", "Black")}}, {}});
    // The On state replaces both colours, the Off state just the thumb: asked for Off,
    // EffectiveSetters returns OnColor from the normal setters and ThumbColor from the state.
    s.push_back({CT, Switch, {}, {}, false, {{OnColor, P("AccentGreen", "White")}, {ThumbColor, KeyRef{"White"}}},
                 {Normal(), Disabled({{OnColor, kMutedDisabled}, {ThumbColor, kMutedDisabled}}),
                  {State::On, {{OnColor, P("PaleGreen", "AccentGreenBright")}, {ThumbColor, P("AccentGreen", "White")}}},
                  {State::Off, {{ThumbColor, P("GreyStep4", "GreyStep5")}}}}});
    // 24 to 28
    s.push_back({CT, TimePicker, {}, {}, false, FieldFrame(TextLook({{TextColor, P("GreyStep7", "White")}}, true)),
                 {Normal(), Disabled({{TextColor, kMutedDisabled}})}});
    // The background here also becomes the background of the calendar and the choice list, through
    // CalendarLookOf.
    s.push_back({CT, Page, {}, {}, true, {{Padding, Uniform(0)}, {BackgroundColor, P("White", "Charcoal")}}, {}});
    // Of these setters the sheet writes the background and foreground colours; the title, tab bar
    // and other values stay in the table. ShellNavBarHasShadow is a bool, for which ResolveColor
    // returns nullopt.
    s.push_back({CT, Shell, {}, {}, true,
                 {{ShellBackgroundColor, P("White", "Charcoal")}, {ShellForegroundColor, P("Black", "MintGreen")},
                  {ShellTitleColor, P("Black", "MintGreen")}, {ShellDisabledColor, P("GreyStep2", "GreyStep8")},
                  {ShellUnselectedColor, P("GreyStep2", "GreyStep2")}, {ShellNavBarHasShadow, false},
                  {ShellTabBarBackgroundColor, P("White", "Black")},
                  {ShellTabBarForegroundColor, P("AccentGreen", "AccentGreenBright")},
                  {ShellTabBarTitleColor, P("AccentGreen", "AccentGreenBright")},
                  {ShellTabBarUnselectedColor, P("GreyStep7", "GreyStep2")}}, {}});
    s.push_back({CT, NavigationPage, {}, {}, false,
                 {{BarBackgroundColor, P("White", "Charcoal")}, {BarTextColor, P("GreyStep2", "White")},
                  {IconColor, P("GreyStep2", "White")}}, {}});
    s.push_back({CT, TabbedPage, {}, {}, false,
                 {{BarBackgroundColor, P("White", "GreyStep8")}, {BarTextColor, P("AccentGreen", "AccentGreenBright")},
                  {UnselectedTabColor, P("GreyStep2", "GreyStep8")}, {SelectedTabColor, P("GreyStep8", "GreyStep2")}}, {}});

    // AppStyles
    auto actionBase = [](std::string_view key, std::string_view base, std::string_view colour) {
        // Makes a variant that changes the background alone and takes the rest from its base. The
        // base must be the key of a style in this table: EffectiveSetters passes over an unknown
        // one without an error, and the button would lose the base's font size, radius and
        // padding.
        return Style{AS, Button, key, base, false, {{BackgroundColor, KeyRef{colour}}}, {}};
    };
    // Lowers the minimum height from the Button style's 44 to 40 and leaves the width at the
    // type's 44. With padding 14 and 8 and no border, the sheet gets 40 - 8 - 8 = 24px for the
    // height and 44 - 14 - 14 = 16px for the width.
    s.push_back({AS, Button, "ActionButton", {}, false,
                 {{BackgroundColor, KeyRef{"AccentGreen"}}, {TextColor, KeyRef{"OnActionText"}},
                  {FontSize, SizeRef{"FontStep7"}}, {CornerRadius, Whole{8}}, {Padding, HorizontalVertical(14, 8)},
                  {MinimumHeight, 40.0}}, {}});
    // Resolves to ActionButton's six setters with BackgroundColor changed from AccentGreen to
    // ActionGreen.
    s.push_back(actionBase("ActionButtonGreen", "ActionButton", "ActionGreen"));
    s.push_back(actionBase("ActionButtonBlue", "ActionButton", "ActionBlue"));
    s.push_back(actionBase("ActionButtonDanger", "ActionButton", "DangerRed"));
    s.push_back(actionBase("ActionButtonTeal", "ActionButton", "ActionTeal"));
    // Names no minimum, so the Button style's 44 by 44 still applies however small the padding is.
    s.push_back({AS, Button, "CompactButton", {}, false,
                 {{BackgroundColor, KeyRef{"AccentGreen"}}, {TextColor, KeyRef{"OnActionText"}},
                  {FontSize, SizeRef{"FontStep5"}}, {CornerRadius, Whole{6}}, {Padding, HorizontalVertical(12, 5)}}, {}});
    s.push_back(actionBase("CompactButtonGreen", "CompactButton", "ActionGreen"));
    s.push_back(actionBase("CompactButtonBlue", "CompactButton", "ActionBlue"));
    s.push_back(actionBase("CompactButtonDanger", "CompactButton", "DangerRed"));
    s.push_back(actionBase("CompactButtonTeal", "CompactButton", "ActionTeal"));
    // Has no base and sets no padding, border or minimum, so those stay as the Button style gives
    // them. Its focus ring is likewise cut from the type's padding of 14 and 10.
    s.push_back({AS, Button, "SubtleButton", {}, false,
                 {{BackgroundColor, P("SubtleButtonLight", "SubtleButtonDark")},
                  {TextColor, P("TextPrimaryLight", "TextPrimaryDark")}, {FontSize, SizeRef{"FontStep6"}},
                  {CornerRadius, Whole{6}}, {HorizontalOptions, LayoutOption::Start}}, {}});
    // The padding is a key, which PaddingOf looks up when the sheet is built. The radius of 8
    // replaces the square corners of the unkeyed Border style.
    s.push_back({AS, Border, "CardBorder", {}, false,
                 {{BackgroundColor, P("CardLight", "CardDark")}, {Stroke, P("DividerLight", "DividerDark")},
                  {StrokeThickness, 1.0}, {StrokeShape, RoundRect{8}}, {Padding, KeyRef{"CardPadding"}}}, {}});
    // Grid has no unkeyed style in this table, so the look rests on these two setters alone.
    s.push_back({AS, Grid, "AccentBar", {}, false,
                 {{BackgroundColor, P("AccentBarLight", "AccentBarDark")}, {Padding, KeyRef{"AccentBarPadding"}}}, {}});
    // Has the same values as CaptionText but is not based on it, so a change to one does not reach
    // the other.
    s.push_back({AS, Label, "StatusLabel", {}, false,
                 {{TextColor, P("TextMutedLight", "TextMutedDark")}, {FontSize, SizeRef{"FontStep3"}}}, {}});
    s.push_back({AS, Label, "ErrorLabel", {}, false, {{TextColor, KeyRef{"DangerRed"}}, {FontSize, SizeRef{"FontStep3"}}}, {}});
    s.push_back({AS, Label, "HintLabel", {}, false,
                 {{TextColor, P("TextMutedLight", "TextMutedDark")}, {FontSize, SizeRef{"FontStep5"}},
                  {FontAttributes, FontAttr::Italic}}, {}});
    return s;
}

// A property already present keeps its place and takes the new value; a new one goes to the end.
// Into a list of TextColor and FontSize, an overlay of FontSize and Padding gives TextColor, the
// new FontSize, Padding.
void Overlay(std::vector<Setter>& into, const std::vector<Setter>& from) {
    for (const auto& setter : from) {
        auto it = std::find_if(into.begin(), into.end(), [&](const Setter& x) { return x.Property == setter.Property; });
        if (it == into.end()) into.push_back(setter);
        else it->Val = setter.Val;
    }
}

}  // namespace

// Built once, on the first call, and kept until the program ends. Pointers and spans into the
// table therefore stay valid, and callers may hold on to them.
std::span<const Style> Styles() {
    static const std::vector<Style> styles = BuildStyles();
    return styles;
}

// An empty key finds nothing. Without that test it would match the first unkeyed style, and a
// widget with no key would get the look of an unrelated type.
const Style* FindKeyedStyle(std::string_view key) {
    auto all = Styles();
    auto it = std::find_if(all.begin(), all.end(), [&](const Style& s) { return !s.Key.empty() && s.Key == key; });
    return it == all.end() ? nullptr : &*it;
}

// Skips keyed styles, so a Label lookup passes over TitleText and returns the unkeyed entry. The
// result is null for a target without one, such as Grid.
const Style* FindImplicitStyle(Target target) {
    auto all = Styles();
    auto it = std::find_if(all.begin(), all.end(), [&](const Style& s) { return s.Key.empty() && s.TargetType == target; });
    return it == all.end() ? nullptr : &*it;
}

// A single key gives the same colour in both themes, a pair gives its light or dark member. Other
// kinds of value, such as numbers, give nullopt, which lets a caller tell that the value is no
// colour; a key that names no colour throws instead.
std::optional<QColor> ResolveColor(const Value& value, Theme theme) {
    if (const auto* key = std::get_if<KeyRef>(&value)) return Color(key->Key);
    if (const auto* pair = std::get_if<PairRef>(&value)) return Color(theme == Theme::Light ? pair->Light : pair->Dark);
    if (std::holds_alternative<TransparentColor>(value)) return QColor(Qt::transparent);
    return std::nullopt;
}

// Later layers win: base, then own setters, then the state. The base is asked for without a state,
// so its states are not inherited. Nor is the unkeyed style of the type included; KeyedRules
// merges that itself. BasedOn must not lead back to the same style, as the recursion ends only at
// a style without a base.
std::vector<Setter> EffectiveSetters(const Style& style, std::optional<State> state) {
    std::vector<Setter> result;
    if (!style.BasedOn.empty()) {
        if (const Style* base = FindKeyedStyle(style.BasedOn)) result = EffectiveSetters(*base, std::nullopt);
    }
    Overlay(result, style.Setters);
    if (state) {
        for (const auto& vs : style.States) {
            if (vs.Name == *state) Overlay(result, vs.Setters);
        }
    }
    return result;
}

// The pointer leads into the given list, so it is valid only while that list lives and is not
// changed. Null means that the property is not set.
const Value* FindValue(const std::vector<Setter>& setters, Prop prop) {
    auto it = std::find_if(setters.begin(), setters.end(), [&](const Setter& s) { return s.Property == prop; });
    return it == setters.end() ? nullptr : &it->Val;
}

}  // namespace tavrel::app::resources
