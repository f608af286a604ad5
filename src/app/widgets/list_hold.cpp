/*
 * Disables a group of scroll areas and hides their viewports while held, then undoes both.
 */
#include "app/widgets/list_hold.h"

#include <QAbstractScrollArea>

namespace tavrel::app::widgets {

ListHold::ListHold(std::initializer_list<QAbstractScrollArea*> lists) {
    for (QAbstractScrollArea* list : lists) lists_.push_back({list, list->verticalScrollBarPolicy()});
}

void ListHold::Set(bool held) {
    // A second hold in a row would save the policy already forced to ScrollBarAlwaysOff and give
    // that back on release.
    if (held == held_) return;
    held_ = held;
    for (Held& h : lists_) {
        // The QPointer is null once its list is destroyed.
        if (!h.list) continue;
        h.list->setEnabled(!held);
        h.list->viewport()->setVisible(!held);  // what it lists may be gone: nothing of it shows
        if (held) {
            h.policy = h.list->verticalScrollBarPolicy();
            h.list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        } else {
            h.list->setVerticalScrollBarPolicy(h.policy);
        }
    }
}

}  // namespace tavrel::app::widgets
