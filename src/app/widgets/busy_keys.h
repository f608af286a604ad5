#pragma once
// The keys through a page's work: a command disabled while it has the keys hands them to the next control (Qt
// moves them; kept on the page when that would leave it), so a page that disables its commands for its work gives them back to the one that had them once
// they are enabled again, unless the user has moved the keys meanwhile. A form's Save or a dialog that starts
// the work so leaves the keys where the user was, on the control that opened it.
#include <QPointer>
#include <QWidget>

#include <functional>
#include <utility>

namespace tavrel::app::widgets {

class BusyKeys {
public:
    explicit BusyKeys(QWidget* page) : page_(page) {}

    // Runs `toggle`, which enables or disables the page's commands: disabling, it notes where the keys were
    // and where Qt moved them; enabling, it gives them back.
    void Toggle(bool busy, const std::function<void()>& toggle);

private:
    // The page's nearest stop of the keys before `command` in the window's chain, or null.
    QWidget* StopBefore(QWidget* command) const;

    QWidget* page_;
    QPointer<QWidget> had_;
    QPointer<QWidget> movedTo_;
};

}  // namespace tavrel::app::widgets
