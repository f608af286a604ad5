/*
 * Writes Qt style sheets as text from the style and resource tables, for one theme at a time.
 * BuildStyleSheet passes one Writer through the unkeyed styles, the keyed styles, the drop-down
 * and the values that widgets set on themselves; the Writer keeps that order, which Qt uses to
 * settle ties between selectors. A style's setters are flattened by EffectiveSetters and then
 * turned into declarations, while minimum sizes and focus rings are worked out from padding and
 * border together. The calendar and the choice list get sheets of their own, with colours taken
 * through CalendarLookOf.
 */
#include "app/resources/style_sheet.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <utility>
#include <vector>

#include "app/resources/theme_style.h"
#include "core/common/errors.h"

namespace tavrel::app::resources {
namespace {

std::string Number(double v) {
    if (v == std::floor(v)) return fmt::format("{}", static_cast<long long>(v));
    return fmt::format("{}", v);
}

std::string Px(double v) { return Number(v) + "px"; }

// Whole sizes as pixels; a fractional size goes through points, as pixel sizes are whole numbers.
std::string FontSize(double v) {
    if (v == std::floor(v)) return Px(v);
    // At 96 pixels and 72 points to the inch, one pixel is 0.75 point: a size of 10.5 becomes
    // 7.875pt.
    return Number(v * 0.75) + "pt";
}

// A fully clear colour needs the keyword, as #RRGGBB has no place for alpha: Qt::transparent is
// black with alpha 0 and would come out as solid #000000. For the same reason a partial alpha does
// not reach the sheet.
std::string ColorText(const QColor& c) {
    if (c.alpha() == 0) return "transparent";
    return c.name(QColor::HexRgb).toUpper().toStdString();
}

// Accepts a literal thickness or the key of a padding entry. Another kind of value makes std::get
// throw, and an unknown key makes the lookup throw, so a wrong table entry ends the build of the
// sheet instead of passing as zero padding.
Thickness PaddingOf(const Value& v) {
    if (const auto* t = std::get_if<Thickness>(&v)) return *t;
    return Padding(std::get<KeyRef>(v).Key);
}

// Reads the three ways in which the tables write a number: a double such as 44.0, a Whole such as
// Whole{8}, or a SizeRef that is looked up by key. Like PaddingOf, it throws on other kinds of
// value.
double NumberOf(const Value& v) {
    if (const auto* d = std::get_if<double>(&v)) return *d;
    if (const auto* w = std::get_if<Whole>(&v)) return w->Value;
    return Size(std::get<SizeRef>(v).Key);
}

// Declarations are held as "name: value" without the closing semicolon, which Writer::Text adds.
struct Rule {
    std::string Selector;
    std::vector<std::string> Declarations;
};

// Collects rules for one theme and writes them in the order they were added. That order carries
// meaning: where two selectors weigh the same, the later rule wins, so callers add general rules
// before special ones.
class Writer {
public:
    explicit Writer(Theme theme) : theme_(theme) {}

    void Add(std::string selector, std::vector<std::string> declarations) {
        // An empty list leaves no rule behind, which lets callers pass a result straight on:
        // FocusDeclarations returns nothing when a state has no ring to draw.
        if (!declarations.empty()) rules_.push_back({std::move(selector), std::move(declarations)});
    }

    // ResolveColor returns nullopt for a value of another kind, such as a number, and that becomes
    // an ArgumentError here. An unknown colour key throws earlier, in the lookup itself.
    std::string Colour(const Value& v) const {
        auto c = ResolveColor(v, theme_);
        if (!c) throw ArgumentError("A colour property holds a value that is not a colour.");
        return ColorText(*c);
    }
    Theme Mode() const { return theme_; }

    std::string Text() const {
        std::string out;
        for (const auto& rule : rules_) {
            out += rule.Selector + " {";
            for (const auto& d : rule.Declarations) out += " " + d + ";";
            out += " }\n";
        }
        return out;
    }

private:
    Theme theme_;
    std::vector<Rule> rules_;
};

// What Fusion adds around the content of a text field whose sheet sets no border, per side: the frame and,
// for single-line fields, their inner margin.
double NativeFramePx(Target target) {
    // These widths count only while no border setter is present; MinimumSizes replaces them with
    // the setter's value.
    switch (target) {
    case Target::Entry:
    case Target::DatePicker: return 3;
    case Target::Editor: return 1;
    default: return 0;
    }
}

// The content-box minimum that gives the requested outer minimum, since the sheet's min-height excludes
// padding and border.
void MinimumSizes(const std::vector<Setter>& all, Target target, std::vector<std::string>& out) {
    // Needs the setters in force together, as padding, border and minimum may come from different
    // styles. A Button asks for 44 by 44 with padding 14 and 10 and no border: the height is 44 -
    // 10 - 10 = 24px, the width 44 - 14 - 14 = 16px. An Entry with border 1 and padding 8 and 0
    // gets 42px and 26px.
    const Value* minHeight = FindValue(all, Prop::MinimumHeight);
    const Value* minWidth = FindValue(all, Prop::MinimumWidth);
    if (!minHeight && !minWidth) return;
    Thickness pad;
    if (const Value* p = FindValue(all, Prop::Padding)) pad = PaddingOf(*p);
    double border = NativeFramePx(target);
    // A border setter replaces the native frame rather than adding to it. If a style held both
    // kinds, StrokeThickness would win, as it is read last.
    if (const Value* b = FindValue(all, Prop::BorderWidth)) border = NumberOf(*b);
    if (const Value* b = FindValue(all, Prop::StrokeThickness)) border = NumberOf(*b);
    if (target == Target::CheckBox) {
        // The application style draws the indicator; the box itself has no padding or border.
        pad = {};
        border = 0;
    }
    // Padding and border larger than the minimum would give a negative length, so the result stops
    // at 0.
    if (minHeight) out.push_back("min-height: " + Px(std::max(0.0, NumberOf(*minHeight) - pad.Top - pad.Bottom - 2 * border)));
    if (minWidth) out.push_back("min-width: " + Px(std::max(0.0, NumberOf(*minWidth) - pad.Left - pad.Right - 2 * border)));
}

// Declarations of the setters that a sheet can express; the others stay table data.
std::vector<std::string> Declarations(const Writer& w, const std::vector<Setter>& setters, Target target) {
    // Keeps the table order of the setters. Minimum sizes are not written here, since they depend
    // on padding and border as well; callers append them through MinimumSizes.
    std::vector<std::string> out;
    for (const auto& [prop, v] : setters) {
        switch (prop) {
        case Prop::TextColor: out.push_back("color: " + w.Colour(v)); break;
        case Prop::BackgroundColor:
            out.push_back("background-color: " + w.Colour(v));
            break;
        // The setter's value is not read; AppFontFamily is the one source of the name.
        case Prop::FontFamily: out.push_back(fmt::format("font-family: \"{}\"", AppFontFamily())); break;
        case Prop::FontSize: out.push_back("font-size: " + FontSize(NumberOf(v))); break;
        case Prop::FontAttributes:
            out.push_back(std::get<FontAttr>(v) == FontAttr::Bold ? "font-weight: bold" : "font-style: italic");
            break;
        case Prop::CornerRadius: out.push_back("border-radius: " + Px(NumberOf(v))); break;
        case Prop::StrokeShape: out.push_back("border-radius: " + Px(std::get<RoundRect>(v).CornerRadius)); break;
        case Prop::Padding: {
            Thickness t = PaddingOf(v);
            // The shorthand runs top, right, bottom, left, unlike Thickness, which starts at the
            // left: HorizontalVertical(14, 10) becomes "padding: 10px 14px 10px 14px".
            out.push_back(fmt::format("padding: {} {} {} {}", Px(t.Top), Px(t.Right), Px(t.Bottom), Px(t.Left)));
            break;
        }
        case Prop::BorderWidth:
        case Prop::StrokeThickness:
            // The width has no effect without a style, which defaults to none. The colour comes
            // from a separate Stroke setter.
            out.push_back("border-style: solid");
            out.push_back("border-width: " + Px(NumberOf(v)));
            break;
        case Prop::Stroke: out.push_back("border-color: " + w.Colour(v)); break;
        case Prop::HorizontalTextAlignment: out.push_back("qproperty-alignment: AlignCenter"); break;
        case Prop::ShellBackgroundColor:
            if (target == Target::Shell) out.push_back("background-color: " + w.Colour(v));
            break;
        case Prop::ShellForegroundColor:
            if (target == Target::Shell) out.push_back("color: " + w.Colour(v));
            break;
        // Properties without a case are passed over silently, so a new one does not show in the
        // sheet until it is handled here or in MinimumSizes.
        default: break;
        }
    }
    return out;
}

// Tells whether a keyed style touches anything that enters the minimum-size sum. If not, the
// minimum written for the type's style still holds and KeyedRules adds none.
bool HasBoxSetter(const std::vector<Setter>& setters) {
    return std::any_of(setters.begin(), setters.end(), [](const Setter& s) {
        return s.Property == Prop::Padding || s.Property == Prop::BorderWidth || s.Property == Prop::StrokeThickness ||
               s.Property == Prop::MinimumHeight || s.Property == Prop::MinimumWidth;
    });
}

// The class part of a keyed selector. Border and Grid styles both land on QFrame and are told
// apart by their keys; an empty result makes KeyedRules skip the style.
std::string_view KeyedType(Target target) {
    switch (target) {
    case Target::Button: return "QPushButton";
    case Target::Label: return "QLabel";
    case Target::Border:
    case Target::Grid: return "QFrame";
    default: return {};
    }
}

// The focused state's ring, taken from the padding so that the button keeps its size. `merged` holds every
// setter in force on the button, the type's style's included.
std::vector<std::string> FocusDeclarations(const Writer& w, const std::vector<Setter>& merged,
                                           const VisualState& focus) {
    const Value* width = FindValue(focus.Setters, Prop::BorderWidth);
    const Value* colour = FindValue(focus.Setters, Prop::Stroke);
    // The state itself must name both the ring's width and its colour; with one missing, no focus
    // rule is written.
    if (!width || !colour) return {};
    const double ring = NumberOf(*width);
    double border = 0;
    if (const Value* b = FindValue(merged, Prop::BorderWidth)) border = NumberOf(*b);
    Thickness pad;
    if (const Value* p = FindValue(merged, Prop::Padding)) pad = PaddingOf(*p);
    // The ring's extra width comes off each side of the padding, down to 0 at the least. A Button
    // has ring 2, border 0 and padding 14 and 10, so its focused padding is 12 and 8. An Entry has
    // ring 1 and border 1, so nothing is taken and its frame just changes colour.
    const double take = ring - border;
    auto less = [&](double side) { return Px(std::max(0.0, side - take)); };
    return {"border-style: solid", "border-width: " + Px(ring), "border-color: " + w.Colour(*colour),
            fmt::format("padding: {} {} {} {}", less(pad.Top), less(pad.Right), less(pad.Bottom),
                        less(pad.Left))};
}

const VisualState* FocusedState(const Style& style) {
    auto it = std::find_if(style.States.begin(), style.States.end(),
                           [](const VisualState& s) { return s.Name == State::Focused; });
    return it == style.States.end() ? nullptr : &*it;
}

// Writes the rules of a type's unkeyed style: the base rule, then disabled, then focus. The other
// states give no rule. A kind without an implicit selector is skipped whole.
void ImplicitRules(Writer& w, const Style& style) {
    auto selector = ImplicitSelector(style.TargetType);
    if (!selector) return;
    auto own = EffectiveSetters(style, std::nullopt);
    auto decl = Declarations(w, own, style.TargetType);
    MinimumSizes(own, style.TargetType, decl);
    w.Add(*selector, decl);
    // Only the indicator's size: a rule that drew it would keep the application style from drawing the tick.
    if (style.TargetType == Target::CheckBox)
        w.Add(*selector + "::indicator", {"width: " + Px(ThemeStyle::kIndicatorSide), "height: " + Px(ThemeStyle::kIndicatorSide)});
    for (const auto& state : style.States) {
        if (state.Name != State::Disabled || state.Setters.empty()) continue;
        // Holds just what the disabled state changes, for a Button its text and background
        // colours; the rest still comes from the base rule.
        w.Add(*selector + ":disabled", Declarations(w, state.Setters, style.TargetType));
    }
    if (const VisualState* focus = FocusedState(style))
        w.Add(*selector + ":focus", FocusDeclarations(w, own, *focus));
}

// A plain widget with a key matches its type's rule as well as this one. The rule therefore
// declares the keyed chain alone, while sizes and the focus ring are worked out on both sets of
// setters together.
void KeyedRules(Writer& w, const Style& style) {
    auto type = KeyedType(style.TargetType);
    if (type.empty()) return;
    auto chain = EffectiveSetters(style, std::nullopt);
    auto decl = Declarations(w, chain, style.TargetType);
    // The padding and border in force may come from the type's style.
    const Style* implicit = FindImplicitStyle(style.TargetType);
    // The type's setters go in first and the chain's replace them. CompactButton has padding 12
    // and 5 but no minimum of its own: the Button style supplies 44 by 44, which gives min-height
    // 44 - 5 - 5 = 34px and min-width 44 - 12 - 12 = 20px.
    std::vector<Setter> merged;
    if (implicit) merged = EffectiveSetters(*implicit, std::nullopt);
    for (const auto& s : chain) {
        auto it = std::find_if(merged.begin(), merged.end(),
                               [&](const Setter& m) { return m.Property == s.Property; });
        if (it == merged.end())
            merged.push_back(s);
        else
            it->Val = s.Val;
    }
    if (HasBoxSetter(chain)) MinimumSizes(merged, style.TargetType, decl);
    // Gives, for example, QPushButton[styleKey="CompactButton"], which matches a button whose
    // styleKey property holds that key.
    const std::string selector = fmt::format("{}[{}=\"{}\"]", type, kStyleKeyProperty, style.Key);
    w.Add(selector, decl);
    // A keyed style shows the focus as its type does, on its own padding.
    if (const VisualState* focus = implicit ? FocusedState(*implicit) : nullptr)
        w.Add(selector + ":focus", FocusDeclarations(w, merged, *focus));
}

// Writes a rule for each pairing of property and key in advance, so a widget picks a value by
// setting a property to a key. Colour pairs appear under their stem, already resolved for the
// Writer's theme.
void LocalRules(Writer& w) {
    auto local = [](LocalProperty p, std::string_view key) {
        return fmt::format("QWidget[{}=\"{}\"]", PropertyName(p), key);
    };
    for (const auto& key : ThemeColorNames()) {
        std::string c = ColorText(ThemeColor(key, w.Mode()));
        w.Add(local(LocalProperty::TextColor, key), {"color: " + c});
        w.Add(local(LocalProperty::BackgroundColor, key), {"background-color: " + c});
        w.Add(local(LocalProperty::BorderColor, key), {"border-color: " + c});
    }
    for (const auto& n : NumberEntries()) {
        if (n.Dict != Dictionary::SizeScale) continue;
        w.Add(local(LocalProperty::FontSize, n.Key), {"font-size: " + FontSize(n.Value)});
        w.Add(local(LocalProperty::CornerRadius, n.Key), {"border-radius: " + Px(n.Value)});
    }
    // A line that shows a failure (widgets' ShowFailureText) takes the danger colour over its own, after it.
    w.Add("QLabel[failure=\"true\"]", {"color: " + ColorText(ThemeColor("DangerRed", w.Mode()))});
}

// The one drop-down of every page: an outlined box on the subtle fill, a ring in the text's colour with the
// keys (taken from the padding, so that the box keeps its size), its chevron drawn by the drop-down itself,
// and its list in the pages' highlighted-row look.
void DropDownRules(Writer& w) {
    const auto pair = [&](std::string_view stem) { return ColorText(PairColor(stem, w.Mode())); };
    const std::string text = pair("TextPrimary"), outline = pair("Divider");
    w.Add("QComboBox", {"background-color: " + pair("SubtleButton"), "color: " + text,
                        "border: 1px solid " + outline, "border-radius: 6px", "padding: 0px 20px 0px 6px",
                        "font-size: " + FontSize(Size("FontStep5")),
                        // The list opens under the box, where Qt places it (a desktop that places popups
                        // itself, as Wayland does, keeps that place), not over it at its current item.
                        "combobox-popup: 0"});
    // At the sides, border and padding add up as before: 1 + 6 and 2 + 5 on the left, 1 + 20 and 2
    // + 19 on the right.
    w.Add("QComboBox:focus", {"border: 2px solid " + text, "padding: 0px 19px 0px 5px"});
    w.Add("QComboBox:disabled", {"color: " + pair("TextMuted")});
    w.Add("QComboBox::drop-down", {"border: none", "width: 0px"});
    w.Add("QComboBox::down-arrow", {"image: none", "width: 0px"});
    w.Add("QComboBox QAbstractItemView",
          {"background-color: " + pair("Card"), "color: " + text, "border: 1px solid " + outline, "outline: 0",
           "padding: 2px 0px"});
    // Every state names its padding: a state's rule with a background set would otherwise be the only one
    // padded.
    w.Add("QComboBox QAbstractItemView::item",
          {"min-height: 28px", "padding: 0px 8px", "background-color: transparent", "color: " + text});
    w.Add("QComboBox QAbstractItemView::item:selected",
          {"min-height: 28px", "padding: 0px 8px", "background-color: " + pair("SelectedRow"), "color: " + text});
}

}  // namespace

// These names are the agreement between widgets and sheet: LocalRules puts them into its
// selectors, so a widget must set its key under the same name. They do not always follow the
// enumerator, as backColor for BackgroundColor shows.
const char* PropertyName(LocalProperty property) {
    switch (property) {
    case LocalProperty::TextColor: return "textColor";
    case LocalProperty::BackgroundColor: return "backColor";
    case LocalProperty::BorderColor: return "borderColor";
    case LocalProperty::FontSize: return "fontSize";
    case LocalProperty::CornerRadius: return "cornerRadius";
    }
    return "";
}

// Must list the same targets as TargetName, which returns an empty view for the others. Grid is
// marked but has no implicit selector, so table styles reach it by key alone.
bool IsMarkedTarget(Target target) {
    return target == Target::Border || target == Target::BoxView || target == Target::Page ||
           target == Target::Shell || target == Target::Grid || target == Target::DatePicker;
}

std::string_view TargetName(Target target) {
    switch (target) {
    case Target::Border: return "Border";
    case Target::BoxView: return "BoxView";
    case Target::Page: return "Page";
    case Target::Shell: return "Shell";
    case Target::Grid: return "Grid";
    case Target::DatePicker: return "DatePicker";
    default: return {};
    }
}

// A leading dot matches the class itself and not its subclasses, so a class derived from
// QPushButton does not take the Button rule. Marked kinds are matched by property, as in
// QLineEdit[styleTarget="DatePicker"].
std::optional<std::string> ImplicitSelector(Target target) {
    switch (target) {
    case Target::Button: return ".QPushButton";
    case Target::CheckBox: return ".QCheckBox";
    case Target::DatePicker: return fmt::format("QLineEdit[{}=\"{}\"]", kTargetProperty, TargetName(target));
    case Target::Editor: return ".QPlainTextEdit";
    case Target::Entry: return ".QLineEdit";
    case Target::Label: return ".QLabel";
    case Target::Border:
    case Target::BoxView: return fmt::format("QFrame[{}=\"{}\"]", kTargetProperty, TargetName(target));
    case Target::Page:
    case Target::Shell: return fmt::format("QWidget[{}=\"{}\"]", kTargetProperty, TargetName(target));
    default: return std::nullopt;
    }
}

CalendarLook CalendarLookOf(Theme theme) {
    // Requires unkeyed DatePicker and Page styles in the table, holding the colours read below;
    // the results of the lookups are used directly.
    const Style& picker = *FindImplicitStyle(Target::DatePicker);
    // The setters may be a temporary: the pointer from FindValue is used up before the call
    // returns.
    auto colour = [&](const std::vector<Setter>& setters, Prop prop) { return *ResolveColor(*FindValue(setters, prop), theme); };
    CalendarLook look;
    look.Text = colour(picker.Setters, Prop::TextColor);
    // Passing the state lays its setters over the normal ones, so this reads GreyStep2 in the
    // light theme and GreyStep5 in the dark one.
    look.MutedText = colour(EffectiveSetters(picker, State::Disabled), Prop::TextColor);
    look.Background = colour(EffectiveSetters(*FindImplicitStyle(Target::Page), std::nullopt), Prop::BackgroundColor);
    // The accent and the text on it are single keys, the same in both themes, while the outline is
    // a pair.
    look.Accent = Color("AccentGreen");
    look.OnAccent = Color("White");
    look.Outline = PairColor("Divider", theme);
    return look;
}

std::string CalendarStyleSheet(Theme theme) {
    const CalendarLook look = CalendarLookOf(theme);
    const Style& picker = *FindImplicitStyle(Target::DatePicker);
    const std::string text = ColorText(look.Text), back = ColorText(look.Background);
    const std::string accent = ColorText(look.Accent), onAccent = ColorText(look.OnAccent);
    // Two declarations in one string, used below as a single list item; Writer::Text adds the
    // semicolon after the second.
    const std::string font = fmt::format("font-family: \"{}\"; font-size: {}", AppFontFamily(),
                                         FontSize(NumberOf(*FindValue(picker.Setters, Prop::FontSize))));
    Writer w(theme);
    w.Add("QCalendarWidget", {"background-color: " + back, "color: " + text});
    // The alternate row colour equals the background, so no stripes show even if the view
    // alternates its rows.
    w.Add("QCalendarWidget QTableView",
          {"background-color: " + back, "alternate-background-color: " + back, "color: " + text,
           "selection-background-color: " + accent, "selection-color: " + onAccent, "border: none", "outline: 0",
           font});
    w.Add("QCalendarWidget QTableView:disabled", {"color: " + ColorText(look.MutedText)});
    // Qt gives this object name to the bar that holds the month and year buttons. The tool buttons
    // below are transparent, so the accent shows through them.
    w.Add("QCalendarWidget QWidget#qt_calendar_navigationbar", {"background-color: " + accent});
    w.Add("QCalendarWidget QToolButton",
          {"color: " + onAccent, "background-color: transparent", "border: none", "padding: 4px 8px",
           "font-weight: bold", font});
    // A factor of 125 makes the accent a quarter brighter, which sets the hovered button off from
    // the bar.
    w.Add("QCalendarWidget QToolButton:hover", {"background-color: " + ColorText(look.Accent.lighter(125))});
    w.Add("QCalendarWidget QToolButton::menu-indicator", {"image: none", "width: 0px"});
    w.Add("QCalendarWidget QSpinBox",
          {"background-color: " + back, "color: " + text, "selection-background-color: " + accent,
           "selection-color: " + onAccent, font});
    w.Add("QCalendarWidget QMenu", {"background-color: " + back, "color: " + text});
    w.Add("QCalendarWidget QMenu::item:selected", {"background-color: " + accent, "color: " + onAccent});
    return w.Text();
}

// Takes its colours from CalendarLookOf, as the calendar does, so a change to the date picker's or
// the page's colours reaches both.
std::string ChoiceListStyleSheet(Theme theme) {
    const CalendarLook look = CalendarLookOf(theme);
    const Style& picker = *FindImplicitStyle(Target::DatePicker);
    const std::string text = ColorText(look.Text), back = ColorText(look.Background);
    const std::string font = fmt::format("font-family: \"{}\"; font-size: {}", AppFontFamily(),
                                         FontSize(NumberOf(*FindValue(picker.Setters, Prop::FontSize))));
    Writer w(theme);
    w.Add("QListView", {"background-color: " + back, "color: " + text,
                        "border: 1px solid " + ColorText(look.Outline), "outline: 0", font});
    // Every state names its padding: a state's rule with a background set would otherwise be the only one
    // padded.
    w.Add("QListView::item",
          {"padding: 0px 10px", "min-height: 30px", "background-color: " + back, "color: " + text});
    w.Add("QListView::item:selected", {"padding: 0px 10px", "background-color: " + ColorText(look.Accent),
                                       "color: " + ColorText(look.OnAccent)});
    return w.Text();
}

std::string BuildStyleSheet(Theme theme) {
    Writer w(theme);
    // Per-control styles first, keyed styles after them, values set on a widget last: at equal
    // specificity the later rule wins, and a disabled state outranks all three.
    for (const auto& style : Styles()) {
        if (style.Key.empty()) ImplicitRules(w, style);
    }
    // A second pass is needed because the table mixes the two kinds: TitleText stands before the
    // unkeyed Label style, and in a single pass the Label rule would follow it and win the tie.
    for (const auto& style : Styles()) {
        if (!style.Key.empty()) KeyedRules(w, style);
    }
    DropDownRules(w);
    LocalRules(w);
    return w.Text();
}

}  // namespace tavrel::app::resources
