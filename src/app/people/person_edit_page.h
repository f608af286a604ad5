#pragma once
// The new-person form: a name (required), an address and a group. Save, or Return in an entry, answers the
// checked input; Cancel, Escape or closing answers nothing.
#include <functional>
#include <optional>
#include <vector>

#include "app/widgets/dialog_frame.h"
#include "core/entities/people.h"
#include "core/people/people_edits.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tavrel::app::widgets {
class DropDown;
}

namespace tavrel::app::people {

class PersonEditPage final : public widgets::AnswerOnceDialog {
public:
    static inline const QString kTitle = QStringLiteral("New person");
    static inline const QString kSaveText = QStringLiteral("Save");
    // The dynamic property that is true while the name field holds a refused name.
    static constexpr char kInvalidProperty[] = "invalidName";

    PersonEditPage(const std::vector<core::entities::ServiceGroup>& groups, QWidget* parent = nullptr);

    // Shows the dialog window-modal and calls `done` once with the answer; the dialog deletes itself.
    void Show(std::function<void(std::optional<core::people::NewPerson>)> done);
    const std::optional<core::people::NewPerson>& Result() const { return result_; }

    QLineEdit* NameEntry() const { return name_; }
    QLineEdit* AddressEntry() const { return address_; }
    widgets::DropDown* GroupPicker() const { return group_; }
    QLabel* ErrorLabel() const { return error_; }
    QPushButton* SaveButton() const { return save_; }
    QPushButton* CancelButton() const { return cancel_; }

private:
    void OnSave();
    // Marks the name field with the refusal and tells it where the keys are; an empty one takes it away.
    void MarkName(const QString& refusal);
    void AnswerNothing() override { result_.reset(); }

    std::vector<std::optional<Guid>> ids_;
    std::optional<core::people::NewPerson> result_;
    QLineEdit* name_;
    QLineEdit* address_;
    widgets::DropDown* group_;
    QLabel* error_;
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace tavrel::app::people
