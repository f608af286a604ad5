/*
 * Keeps one application-wide style sheet matched to the theme in force, which is a forced theme if
 * there is one and otherwise follows from the palette's window lightness. A controller object
 * listens to application events, rebuilds the sheet when the theme changes and corrects
 * placeholder colours that the sheet cannot reach. The free functions forward to it once it is
 * installed; before that, a forced theme is only remembered and replayed at installation. Styles,
 * markers and local values reach a widget as dynamic properties, followed by a repolish so that
 * the sheet's rules are matched again.
 */
#include "app/resources/theme.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QWidget>
#include <algorithm>
#include <fmt/format.h>

#include "app/resources/theme_style.h"
#include "core/common/errors.h"

namespace tavrel::app::resources {
namespace {

// Child of the application, which therefore deletes it. As an event filter on the application it
// sees the events of every widget, including those created after the sheet was set.
class ThemeController : public QObject {
public:
    explicit ThemeController(QApplication& app) : QObject(&app) {
        QApplication::setStyle(new ThemeStyle);
        app.installEventFilter(this);
        // g_controller is still null during this call, so the CurrentTheme() inside FixPlaceholder
        // answers from its fallback.
        Apply(true);
    }

    Theme Current() const { return forced_ ? *forced_ : ThemeOfPalette(QApplication::palette()); }

    void Force(std::optional<Theme> theme) {
        applying_ = true;
        // Saved only on the first force: going from Dark to Light must not store the dark forced
        // palette as the desktop's.
        if (theme && !desktop_) desktop_ = QApplication::palette();
        forced_ = theme;
        if (theme) {
            QApplication::setPalette(ForcedPalette(*theme, *desktop_));
        } else if (desktop_) {
            QApplication::setPalette(*desktop_);
            desktop_.reset();
        }
        // Cleared only after setPalette, so that the palette change it raises does not reach Apply
        // through the event filter.
        applying_ = false;
        Apply(false);
    }

    // What a desktop of the forced theme would give the widgets that no style reaches (the text of check
    // boxes, lists, scroll areas): the page background and the label text of that theme.
    static QPalette ForcedPalette(Theme theme, QPalette palette) {
        // The tables must hold implicit page and label styles with these colours, as the results
        // are dereferenced unchecked.
        auto page = EffectiveSetters(*FindImplicitStyle(Target::Page), std::nullopt);
        auto label = FindImplicitStyle(Target::Label);
        QColor back = *ResolveColor(*FindValue(page, Prop::BackgroundColor), theme);
        QColor text = *ResolveColor(*FindValue(label->Setters, Prop::TextColor), theme);
        auto disabled = EffectiveSetters(*label, State::Disabled);
        QColor muted = *ResolveColor(*FindValue(disabled, Prop::TextColor), theme);
        for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button}) palette.setColor(role, back);
        // Text is set per colour group because disabled text takes the muted colour, while the
        // backgrounds above are the same in all groups.
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
            palette.setColor(QPalette::Active, role, text);
            palette.setColor(QPalette::Inactive, role, text);
            palette.setColor(QPalette::Disabled, role, muted);
        }
        return palette;
    }

    // Re-applies when the theme in force differs from the one the sheet was built for.
    void Apply(bool always) {
        Theme theme = Current();
        // A palette change that stays on the same side of the lightness limit, say window
        // lightness 200 to 240, keeps the present sheet and avoids a full restyle.
        if (!always && applied_ && *applied_ == theme) return;
        applying_ = true;
        applied_ = theme;
        qApp->setStyleSheet(QString::fromStdString(BuildStyleSheet(theme)));
        // Widgets that paint themselves read CurrentTheme() while painting, so they need an update
        // even where no rule of the sheet matches them.
        for (QWidget* w : QApplication::allWidgets()) {
            FixPlaceholder(w);
            w->update();
        }
        applying_ = false;
    }

    static void FixPlaceholder(QWidget* w) {
        const Style* style = nullptr;
        // Compares the exact class, so a subclass of QLineEdit or QPlainTextEdit keeps its own
        // placeholder colour.
        if (w->metaObject() == &QLineEdit::staticMetaObject) style = FindImplicitStyle(Target::Entry);
        else if (w->metaObject() == &QPlainTextEdit::staticMetaObject) style = FindImplicitStyle(Target::Editor);
        if (!style) return;
        const Value* v = FindValue(style->Setters, Prop::PlaceholderColor);
        if (!v) return;
        QColor colour = *ResolveColor(*v, CurrentTheme());
        QPalette pal = w->palette();
        // Setting a palette raises PaletteChange, which leads back here through the event filter;
        // this early return ends that loop.
        if (pal.color(QPalette::Active, QPalette::PlaceholderText) == colour &&
            pal.color(QPalette::Disabled, QPalette::PlaceholderText) == colour)
            return;
        // The sheet cannot set the placeholder colour; it would otherwise be the text colour at half alpha.
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) pal.setColor(group, QPalette::PlaceholderText, colour);
        w->setPalette(pal);
    }

protected:
    bool eventFilter(QObject* obj, QEvent* event) override {
        switch (event->type()) {
        case QEvent::ApplicationPaletteChange:
            // A forced theme does not depend on the desktop, and changes made by Force or Apply
            // themselves are skipped through applying_.
            if (obj == qApp && !applying_ && !forced_) Apply(false);
            break;
        case QEvent::Polish:
            if (auto* calendar = qobject_cast<QCalendarWidget*>(obj)) calendar->setFirstDayOfWeek(Qt::Monday);
            [[fallthrough]];
        case QEvent::StyleChange:
        case QEvent::PaletteChange:
            // The sheet sets the palette again whenever it polishes, also on enabling and disabling.
            if (obj->isWidgetType()) FixPlaceholder(static_cast<QWidget*>(obj));
            break;
        default: break;
        }
        // The event is only observed, so it always goes on to its receiver.
        return false;
    }

private:
    std::optional<Theme> forced_;
    std::optional<QPalette> desktop_;  // the desktop's palette while a theme is forced
    // Theme of the last sheet built; empty until the first Apply.
    std::optional<Theme> applied_;
    bool applying_ = false;
};

// Turns null when the application deletes the controller, after which CurrentTheme() uses its
// fallback again.
QPointer<ThemeController> g_controller;
std::optional<Theme> g_forcedBeforeInstall;

void Repolish(QWidget* w) {
    // One not polished yet takes its style when it first shows; polishing it at every key set up costs a
    // match of the whole sheet each time.
    if (!w->testAttribute(Qt::WA_WState_Polished)) return;
    // Changing a dynamic property does not make Qt match the sheet's selectors again; unpolishing
    // and polishing does.
    w->style()->unpolish(w);
    w->style()->polish(w);
    ThemeController::FixPlaceholder(w);
    w->update();
}

// Tests by inheritance: a QLabel is a QFrame, so it also passes as a border, box view or grid.
// Kinds not listed are refused.
bool Accepts(Target target, QWidget* w) {
    switch (target) {
    case Target::Button: return qobject_cast<QPushButton*>(w) != nullptr;
    case Target::Label: return qobject_cast<QLabel*>(w) != nullptr;
    case Target::Border:
    case Target::BoxView:
    case Target::Grid: return qobject_cast<QFrame*>(w) != nullptr;
    case Target::DatePicker: return qobject_cast<QLineEdit*>(w) != nullptr;
    case Target::Page:
    case Target::Shell: return true;
    default: return false;
    }
}

void SetMarker(QWidget* w, Target target) {
    w->setProperty(kTargetProperty, QString::fromUtf8(TargetName(target).data(), TargetName(target).size()));
    // Without this attribute a plain QWidget subclass does not paint the background its sheet rule
    // gives.
    w->setAttribute(Qt::WA_StyledBackground);
}

}  // namespace

Theme ThemeOfPalette(const QPalette& palette) {
    // Lightness runs from 0 to 255: a window of #202020 has 32 and is dark, while exactly 128
    // counts as light.
    return palette.color(QPalette::Window).lightness() < 128 ? Theme::Dark : Theme::Light;
}

void ApplyTheme(QApplication& app) {
    if (g_controller) return;
    g_controller = new ThemeController(app);
    if (g_forcedBeforeInstall) g_controller->Force(g_forcedBeforeInstall);
}

void ForceTheme(std::optional<Theme> theme) {
    // Stored even when a controller exists, so the fallback and a later installation know the
    // latest choice.
    g_forcedBeforeInstall = theme;
    if (g_controller) g_controller->Force(theme);
}

Theme CurrentTheme() {
    if (g_controller) return g_controller->Current();
    return g_forcedBeforeInstall ? *g_forcedBeforeInstall : ThemeOfPalette(QApplication::palette());
}

void SetStyle(QWidget* widget, std::string_view key) {
    const Style* style = FindKeyedStyle(key);
    // Both checks come before any change, so a throw leaves the widget as it was.
    if (!style) throw ArgumentError(fmt::format("No style has the key '{}'.", key));
    if (!Accepts(style->TargetType, widget))
        throw ArgumentError(fmt::format("The style '{}' does not apply to a {}.", key, widget->metaObject()->className()));
    widget->setProperty(kStyleKeyProperty, QString::fromUtf8(key.data(), key.size()));
    if (IsMarkedTarget(style->TargetType)) SetMarker(widget, style->TargetType);
    auto setters = EffectiveSetters(*style, std::nullopt);
    if (const Value* option = FindValue(setters, Prop::HorizontalOptions)) {
        // A layout option keeps the widget at its own width; the alignment needs the layout it sits in.
        auto align = std::get<LayoutOption>(*option) == LayoutOption::Center ? Qt::AlignHCenter : Qt::AlignLeft;
        widget->setSizePolicy(QSizePolicy::Maximum, widget->sizePolicy().verticalPolicy());
        // Takes effect only if the widget already sits directly in the parent's layout, so add it
        // there before giving it the style.
        if (QWidget* parent = widget->parentWidget(); parent && parent->layout()) parent->layout()->setAlignment(widget, align);
    }
    Repolish(widget);
}

void MarkAs(QWidget* widget, Target target) {
    if (!IsMarkedTarget(target) || !Accepts(target, widget))
        throw ArgumentError(fmt::format("A {} cannot be marked as that kind of element.", widget->metaObject()->className()));
    SetMarker(widget, target);
    Repolish(widget);
}

void SetLocal(QWidget* widget, LocalProperty property, std::string_view key) {
    bool size = property == LocalProperty::FontSize || property == LocalProperty::CornerRadius;
    auto names = ThemeColorNames();
    // The property decides which table the key must be in: a colour key given for FontSize throws,
    // as does a size key for a colour property.
    bool known = size ? HasSize(key) : std::find(names.begin(), names.end(), key) != names.end();
    if (!known) throw ArgumentError(fmt::format("No resource '{}' for the property {}.", key, PropertyName(property)));
    widget->setProperty(PropertyName(property), QString::fromUtf8(key.data(), key.size()));
    Repolish(widget);
}

}  // namespace tavrel::app::resources
