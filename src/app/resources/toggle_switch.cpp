#include "app/resources/toggle_switch.h"

#include <QPainter>
#include <QPen>

#include "app/resources/resource_tables.h"
#include "app/resources/style_tables.h"
#include "app/resources/theme.h"

namespace tavrel::app::resources {
namespace {

constexpr int kTrackWidth = 46;
constexpr int kTrackHeight = 26;
constexpr int kThumbInset = 3;

// No style sets the off track; these are the neutral greys of the grey ramp.
const PairRef kOffTrack{"GreyStep1", "GreyStep8"};
constexpr int kRingWidth = 2;  // the ring of the keys

}  // namespace

SwitchLook SwitchLookFor(Theme theme, bool enabled, bool on) {
    const Style* style = FindImplicitStyle(Target::Switch);
    // A disabled switch shows its disabled state whether on or off; an enabled one its on or off state.
    State state = !enabled ? State::Disabled : (on ? State::On : State::Off);
    auto setters = EffectiveSetters(*style, state);
    QColor onColour = *ResolveColor(*FindValue(setters, Prop::OnColor), theme);
    QColor thumb = *ResolveColor(*FindValue(setters, Prop::ThumbColor), theme);
    return {on ? onColour : *ResolveColor(kOffTrack, theme), thumb};
}

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ToggleSwitch::sizeHint() const { return {kTrackWidth, kTrackHeight}; }
QSize ToggleSwitch::minimumSizeHint() const { return sizeHint(); }

bool ToggleSwitch::hitButton(const QPoint& pos) const { return rect().contains(pos); }

void ToggleSwitch::paintEvent(QPaintEvent*) {
    SwitchLook look = SwitchLookFor(CurrentTheme(), isEnabled(), isChecked());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QRectF track(0, (height() - kTrackHeight) / 2.0, kTrackWidth, kTrackHeight);
    p.setBrush(look.Track);
    p.drawRoundedRect(track, kTrackHeight / 2.0, kTrackHeight / 2.0);
    double d = kTrackHeight - 2 * kThumbInset;
    double x = isChecked() ? track.right() - kThumbInset - d : track.left() + kThumbInset;
    p.setBrush(look.Thumb);
    p.drawEllipse(QRectF(x, track.top() + kThumbInset, d, d));
    // With the keys (reached by keys, as a style shows its focus), a ring in the text's colour of the theme
    // around the track's edge, so that it reads on the on and the off track alike.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(PairColor("TextPrimary", CurrentTheme()), kRingWidth));
        const QRectF ring = track.adjusted(kRingWidth / 2.0, kRingWidth / 2.0, -kRingWidth / 2.0, -kRingWidth / 2.0);
        p.drawRoundedRect(ring, ring.height() / 2.0, ring.height() / 2.0);
    }
}

}  // namespace tavrel::app::resources
