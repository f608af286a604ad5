#pragma once
// A check box without text for a table cell: its indicator centred, the whole box takes the click.
#include <QCheckBox>

namespace tavrel::app::people {

class CellCheckBox final : public QCheckBox {
public:
    explicit CellCheckBox(QWidget* parent = nullptr) : QCheckBox(parent) {}

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace tavrel::app::people
