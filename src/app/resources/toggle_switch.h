#pragma once
// A switch: a track with a round thumb, coloured by the switch style for its on, off and disabled states.
#include <QAbstractButton>

#include "app/resources/resource_tables.h"

namespace tavrel::app::resources {

struct SwitchLook {
    QColor Track;
    QColor Thumb;
};
// The look of a switch in a theme and state, from the switch style and its visual states.
SwitchLook SwitchLookFor(Theme theme, bool enabled, bool on);

class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
};

}  // namespace tavrel::app::resources
