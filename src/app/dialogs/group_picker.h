#pragma once
// The modal chooser of several groups by check boxes: Done answers the ticked groups' ids in row order (an
// empty list when none is ticked), and so does Return; Space ticks the highlighted group; Cancel or closing
// answers nothing.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/widgets/dialog_frame.h"
#include "core/common/guid.h"
#include "core/entities/people.h"

class QListWidget;
class QPushButton;

namespace tavrel::app::dialogs {

class GroupPickerPage final : public widgets::AnswerOnceDialog {
public:
    static inline const QString kTitle = QStringLiteral("Groups");
    static inline const QString kHint = QStringLiteral("Tick the groups that meet at this time.");
    static inline const QString kDoneText = QStringLiteral("Done");
    // What a screen reader says after a group's name: a list item's checked state is not spoken.
    static inline const QString kTickedSpoken = QStringLiteral(", ticked");
    static inline const QString kNotTickedSpoken = QStringLiteral(", not ticked");

    // Preselected ids that match no group are ignored.
    GroupPickerPage(const std::vector<core::entities::ServiceGroup>& groups, const std::vector<Guid>& preselected,
                    QWidget* parent = nullptr);

    std::optional<std::vector<Guid>> ShowModal();
    // Shows the dialog window-modal and calls `done` once with the answer; the dialog deletes itself.
    void Show(std::function<void(std::optional<std::vector<Guid>>)> done);

    std::optional<std::vector<Guid>> Result() const { return result_; }
    QListWidget* List() const { return list_; }
    QPushButton* DoneButton() const { return done_; }
    QPushButton* CancelButton() const { return cancel_; }

private:
    void Complete(std::optional<std::vector<Guid>> ids);
    void AnswerNothing() override { result_.reset(); }

    std::vector<Guid> ids_;
    std::optional<std::vector<Guid>> result_;
    QListWidget* list_ = nullptr;
    QPushButton* done_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace tavrel::app::dialogs
