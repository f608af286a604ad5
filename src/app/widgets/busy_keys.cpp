#include "app/widgets/busy_keys.h"

namespace tavrel::app::widgets {

QWidget* BusyKeys::StopBefore(QWidget* command) const {
    for (QWidget* w = command->previousInFocusChain(); w && w != command; w = w->previousInFocusChain())
        if (page_->isAncestorOf(w) && w->isEnabled() && w->isVisible() && (w->focusPolicy() & Qt::TabFocus) &&
            !w->focusProxy())
            return w;
    return nullptr;
}

void BusyKeys::Toggle(bool busy, const std::function<void()>& toggle) {
    // The window's focus widget, not the application's: a form or dialog above it has the keys meanwhile, and
    // they come back to this one when it closes.
    QWidget* window = page_->window();
    QWidget* before = window->focusWidget();
    toggle();
    QWidget* after = window->focusWidget();
    if (busy) {
        if (before && before != after && page_->isAncestorOf(before) && !before->isEnabled()) {
            // Qt hands the keys on along the window's chain, out of the page (to the sidebar) when the command
            // was its last stop: they stay on the page, on the nearest stop before the command.
            if (!after || !page_->isAncestorOf(after))
                if (QWidget* stop = StopBefore(before)) {
                    stop->setFocus(Qt::OtherFocusReason);
                    after = window->focusWidget();
                }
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
