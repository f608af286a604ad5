#include "app/widgets/return_presses_buttons.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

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
    auto* button = qobject_cast<QPushButton*>(watched);
    if (!button || button->window() != window_ || !button->hasFocus() || !button->isEnabled()) return false;
    button->click();
    return true;
}

}  // namespace tavrel::app::widgets
