/*
 * Makes the chosen item active each time the menu shows, and swallows Up or Down on the end item
 * it points to, leaving other key presses to QMenu.
 */
#include "app/dialogs/choice_menu.h"

#include <QKeyEvent>

namespace tavrel::app::dialogs {

namespace {

bool Selectable(const QAction* action) {
    return action->isVisible() && action->isEnabled() && !action->isSeparator();
}

// The first (or last) item that keys can reach.
QAction* EndItem(const QList<QAction*>& actions, bool last) {
    if (last) {
        for (auto it = actions.rbegin(); it != actions.rend(); ++it)
            if (Selectable(*it)) return *it;
    } else {
        for (QAction* action : actions)
            if (Selectable(action)) return action;
    }
    return nullptr;
}

}  // namespace

ChoiceMenu::ChoiceMenu(QWidget* parent) : QMenu(parent) {}

void ChoiceMenu::showEvent(QShowEvent* event) {
    QMenu::showEvent(event);
    // The pointer turns null once its action is deleted; an action taken out of the menu, hidden
    // or disabled is passed over too.
    if (chosen_ && actions().contains(chosen_.data()) && Selectable(chosen_)) setActiveAction(chosen_);
}

void ChoiceMenu::keyPressEvent(QKeyEvent* event) {
    const bool down = event->key() == Qt::Key_Down;
    if ((down || event->key() == Qt::Key_Up) && !(event->modifiers() & Qt::AltModifier)) {
        QAction* active = activeAction();
        // With items A, B and a disabled C, Down on B stays, since B is the last selectable one.
        if (active && active == EndItem(actions(), down)) {
            event->accept();  // at the end: stays, as a combo box's list does
            return;
        }
    }
    QMenu::keyPressEvent(event);
}

}  // namespace tavrel::app::dialogs
