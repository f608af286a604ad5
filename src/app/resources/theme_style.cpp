#include "app/resources/theme_style.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyleOption>
#include <algorithm>
#include <optional>

#include "app/resources/style_tables.h"
#include "app/resources/theme.h"

namespace tavrel::app::resources {
namespace {

constexpr double kBorder = 2;
constexpr double kRadius = 3;

}  // namespace

CheckLook CheckLookFor(Theme theme, bool enabled, bool checked) {
    const Style* style = FindImplicitStyle(Target::CheckBox);
    auto colour = [&](std::optional<State> state, Prop prop) {
        return *ResolveColor(*FindValue(EffectiveSetters(*style, state), prop), theme);
    };
    // A disabled box shows its disabled state, ticked or not; an enabled one its normal or ticked state.
    std::optional<State> state = !enabled ? std::optional(State::Disabled) : std::nullopt;
    const QColor outline = colour(state, Prop::Color);
    if (!checked) return {outline, Qt::transparent, Qt::transparent};
    const QColor fill = enabled ? colour(State::On, Prop::Color) : outline;
    return {fill, fill, colour(state, Prop::IndicatorColor)};
}

ThemeStyle::ThemeStyle() = default;

void ThemeStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const {
    // A framed push button shows the keys with a ring of its own style, which a second one inside would
    // crowd; a flat one (a drop-down's) has none.
    const auto* push = qobject_cast<const QPushButton*>(widget);
    if (element == PE_FrameFocusRect && push && !push->isFlat()) return;
    if (element == PE_FrameFocusRect) {
        // The keys' place: a ring in the text's colour of the theme, which reads on every background and
        // highlight of both themes (the desktop style's own is a tint that a dark palette loses).
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(PairColor("TextPrimary", CurrentTheme()), kBorder));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(option->rect).adjusted(kBorder / 2, kBorder / 2, -kBorder / 2, -kBorder / 2),
                                 kRadius, kRadius);
        painter->restore();
        return;
    }
    if (element != PE_IndicatorCheckBox) return QProxyStyle::drawPrimitive(element, option, painter, widget);
    const bool ticked = option->state & (State_On | State_NoChange);
    const CheckLook look = CheckLookFor(CurrentTheme(), option->state & State_Enabled, ticked);
    const double side = std::min(option->rect.width(), option->rect.height());
    QRectF box(0, 0, side, side);
    box.moveCenter(QRectF(option->rect).center());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // A box with no caption of its own has no label to ring: with the keys, its outline takes the ring's colour.
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    const bool ringed = button && button->text().isEmpty() && (option->state & State_HasFocus) &&
                        (option->state & State_KeyboardFocusChange);
    painter->setPen(QPen(ringed ? PairColor("TextPrimary", CurrentTheme()) : look.Outline, kBorder));
    painter->setBrush(look.Fill);
    painter->drawRoundedRect(box.adjusted(kBorder / 2, kBorder / 2, -kBorder / 2, -kBorder / 2), kRadius, kRadius);
    if (ticked) {
        QPen pen(look.Tick, side / 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        auto at = [&](double x, double y) { return QPointF(box.left() + x * side, box.top() + y * side); };
        if (option->state & State_NoChange) {
            painter->drawLine(at(0.28, 0.5), at(0.72, 0.5));
        } else {
            QPainterPath tick(at(0.25, 0.52));
            tick.lineTo(at(0.43, 0.70));
            tick.lineTo(at(0.76, 0.32));
            painter->drawPath(tick);
        }
    }
    painter->restore();
}

int ThemeStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    if (metric == PM_IndicatorWidth || metric == PM_IndicatorHeight) return kIndicatorSide;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

}  // namespace tavrel::app::resources
