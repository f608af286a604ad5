#include "app/widgets/busy_keys.h"

namespace tavrel::app::widgets {

void BusyKeys::Toggle(bool busy, const std::function<void()>& toggle) {
    // The window's focus widget, not the application's: a form or dialog above it has the keys meanwhile, and
    // they come back to this one when it closes.
    QWidget* window = page_->window();
    QWidget* before = window->focusWidget();
    toggle();
    QWidget* after = window->focusWidget();
    if (busy) {
        if (before && before != after && page_->isAncestorOf(before) && !before->isEnabled()) {
            had_ = before;
            movedTo_ = after;
        }
        return;
    }
    QPointer<QWidget> had = std::exchange(had_, nullptr);
    if (!had || !had->isEnabled() || !had->isVisible() || after != movedTo_.data()) return;
    had->setFocus(Qt::OtherFocusReason);
}

}  // namespace tavrel::app::widgets
