#pragma once
// The application's widget style: the desktop's style, with the check box drawn in the theme's colours (an
// outlined box; ticked, a filled box with a tick), which a style sheet cannot draw, and the keys' place (the
// focus frame) as a ring in the theme's text colour.
#include <QColor>
#include <QProxyStyle>

#include "app/resources/resource_tables.h"

namespace tavrel::app::resources {

struct CheckLook {
    QColor Outline;
    QColor Fill;  // transparent when not ticked
    QColor Tick;  // transparent when not ticked
};
// The look of a check box in a theme and state, from the check box style and its visual states.
CheckLook CheckLookFor(Theme theme, bool enabled, bool checked);

class ThemeStyle final : public QProxyStyle {
public:
    static constexpr int kIndicatorSide = 18;

    ThemeStyle();
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
};

}  // namespace tavrel::app::resources
