#pragma once
// A menu of exclusive choices that keys move through as through a combo box's list: it opens on the chosen
// item, and Up and Down stop at its ends rather than wrapping round to the other end.
#include <QMenu>
#include <QPointer>

namespace tavrel::app::dialogs {

class ChoiceMenu final : public QMenu {
public:
    explicit ChoiceMenu(QWidget* parent = nullptr);

    // The item the menu opens on; null opens it on none, as a choice not made yet.
    void SetChosen(QAction* action) { chosen_ = action; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPointer<QAction> chosen_;
};

}  // namespace tavrel::app::dialogs
