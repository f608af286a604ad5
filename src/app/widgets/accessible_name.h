#pragma once
// What a screen reader says of a field and its caption, and what it is told of a change it cannot see.
#include <QAccessible>
#include <QString>

class QAbstractItemView;
class QLabel;
class QWidget;

namespace tavrel::app::widgets {

// Names the field by its caption, as a form layout's row does: the caption's buddy is the field (the relation
// a screen reader follows, and the caption's mnemonic), and a text field takes its text as its name, as a
// drop-down does before its choice. A button keeps its text as its name, the caption standing beside it by
// the relation; a date field's calendar button says which date it opens. A frame drawn around a control stands for the control.
void NameByCaption(QLabel* caption, QWidget* field);

// Tells assistive technology of each tick of the view's model that changes, as a check box tells its own: the
// cell's checked state, whether the keys, the pointer or the model changed it.
void TellTickChanges(QAbstractItemView* view);

// A form's refusal on the field it names: the message as the field's description, and spoken where the keys
// are (the field keeps them); an empty message takes the description away.
void TellRefusal(QWidget* field, QLabel* line, const QString& message);

// Qt's lists and tables tell assistive technology that their current row has the focus whenever that row
// changes, also while the keys are elsewhere and the view is hidden: a screen reader then follows that focus
// away from where the keys are and says nothing more of them (a page made while the keys are in the sidebar).
// While this lives, nothing is told: for a view made or set up before it shows.
class UntoldWhileMade {
public:
    UntoldWhileMade() : told_(QAccessible::installUpdateHandler([](QAccessibleEvent*) {})) {}
    ~UntoldWhileMade() { QAccessible::installUpdateHandler(told_); }
    UntoldWhileMade(const UntoldWhileMade&) = delete;
    UntoldWhileMade& operator=(const UntoldWhileMade&) = delete;

private:
    QAccessible::UpdateHandler told_;
};

}  // namespace tavrel::app::widgets
