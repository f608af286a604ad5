#include "app/widgets/return_presses_buttons.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

namespace tavrel::app::widgets {

ReturnPressesButtons::ReturnPressesButtons(QWidget* window) : QObject(window), window_(window) {
    qApp->installEventFilter(this);
}

bool ReturnPressesButtons::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
        (key->modifiers() & ~Qt::KeypadModifier) || key->isAutoRepeat())
        return false;
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (!button || !button->hasFocus() || !button->isEnabled()) return false;
    if (qobject_cast<QPushButton*>(button)) {
        // A dialog's push buttons answer through its default button, as Qt makes them.
        if (button->window() != window_) return false;
    } else if (!qobject_cast<QToolButton*>(button) || !OwnedByWindow(button->window())) {
        return false;  // a tool button answers nowhere else, in the window or in a dialog of it
    }
    button->click();
    return true;
}

bool ReturnPressesButtons::OwnedByWindow(const QWidget* window) const {
    for (const QWidget* w = window; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
        if (w == window_) return true;
    return false;
}

}  // namespace tavrel::app::widgets
