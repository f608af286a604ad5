/*
 * Gives form controls what assistive technology reads of them: a name from the caption, ticks as
 * they change, and a refused form's message. Naming copies the caption's text once, at the call,
 * while tick reports run from a connection for as long as the view and that model live. A refusal
 * is both kept on the field and passed to Announce.
 */
#include "app/widgets/accessible_name.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>

#include "app/widgets/announcement.h"
#include "app/widgets/date_field.h"
#include "app/widgets/drop_down.h"

namespace tavrel::app::widgets {

void NameByCaption(QLabel* caption, QWidget* field) {
    // A box drawn around a control (a drop-down's frame) names the control it holds.
    if (!(field->focusPolicy() & Qt::TabFocus)) {
        if (QWidget* proxy = field->focusProxy()) {
            field = proxy;
        } else {
            // The first descendant found that takes Tab stands for the box; with none, the box
            // itself is named.
            for (QWidget* inner : field->findChildren<QWidget*>())
                if (inner->focusPolicy() & Qt::TabFocus) {
                    field = inner;
                    break;
                }
        }
    }
    caption->setBuddy(field);
    if (auto* date = dynamic_cast<DateField*>(field)) {
        date->SetCaption(caption->text());
        return;
    }
    if (qobject_cast<QAbstractButton*>(field)) return;
    // DropDown is a QComboBox too, so it is let through: its SpokenName joins the two, caption
    // "Room" and choice "A" giving "Room: A".
    if (qobject_cast<QComboBox*>(field) && !qobject_cast<DropDown*>(field)) return;
    // The relation holds between siblings only; the name holds wherever the layout puts the two.
    field->setAccessibleName(caption->text());
}

void TellTickChanges(QAbstractItemView* view) {
    // Binds to the model the view has now; one set later is not heard.
    QObject::connect(view->model(), &QAbstractItemModel::dataChanged, view,
                     [view](const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
                         if (!QAccessible::isActive()) return;
                         // An empty role list means that any role may have changed, so it passes.
                         if (!roles.isEmpty() && !roles.contains(Qt::CheckStateRole)) return;
                         QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(view);
                         QAccessibleTableInterface* table = iface ? iface->tableInterface() : nullptr;
                         if (!table) return;
                         for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
                             for (int column = topLeft.column(); column <= bottomRight.column(); ++column) {
                                 const QModelIndex index = view->model()->index(row, column, topLeft.parent());
                                 if (!(index.flags() & Qt::ItemIsUserCheckable)) continue;
                                 QAccessibleInterface* cell = table->cellAt(row, column);
                                 if (!cell) continue;
                                 QAccessible::State changed;
                                 // Flags which state changed, not its new value: an untick sets it
                                 // too.
                                 changed.checked = true;
                                 QAccessibleStateChangeEvent event(view, changed);
                                 event.setChild(iface->indexOfChild(cell));
                                 QAccessible::updateAccessibility(&event);
                             }
                     });
}

void TellRefusal(QWidget* field, QLabel* line, const QString& message) {
    // Announce still runs for an unchanged message, so a repeated refusal is spoken again; an
    // empty one is silent.
    if (field->accessibleDescription() != message) field->setAccessibleDescription(message);
    Announce(line, message);
}

}  // namespace tavrel::app::widgets
