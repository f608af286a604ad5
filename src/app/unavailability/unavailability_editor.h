#pragma once
// The form of one new period of unavailability: a person (found by part of the name among the given people,
// in their order; nobody chosen at first), the first and last day (today at first) and an optional reason,
// checked before it is handed on.
#include <optional>
#include <string>
#include <vector>

#include "app/widgets/editor_dialog.h"
#include "core/common/date_time.h"
#include "core/common/guid.h"
#include "core/common/types.h"
#include "core/entities/people.h"

class QLineEdit;

namespace tavrel::app::dialogs {
class PersonBox;
}
namespace tavrel::app::widgets {
class DateField;
}

namespace tavrel::app::unavailability {

class UnavailabilityEditPage final : public widgets::EditorDialog {
public:
    static inline const QString kTitle = QStringLiteral("New Period of Unavailability");
    static inline const QString kPersonText = QStringLiteral("Person");
    static inline const QString kStartText = QStringLiteral("From");
    static inline const QString kEndText = QStringLiteral("To");
    static inline const QString kReasonText = QStringLiteral("Reason");
    static inline const QString kPersonPrompt = QStringLiteral("Type part of a name");
    static inline const QString kReasonPlaceholder = QStringLiteral("Holiday, illness, travel\u2026 (optional)");

    struct EditResult {
        Guid PersonId;
        Date Start;
        Date End;
        Text Reason;  // as typed
        friend bool operator==(const EditResult&, const EditResult&) = default;
    };

    UnavailabilityEditPage(std::vector<core::entities::Person> people, Date today, QWidget* parent = nullptr);

    // Set once the input passed the checks.
    const std::optional<EditResult>& Result() const { return result_; }

    dialogs::PersonBox* PersonPicker() const { return person_; }
    widgets::DateField* StartPicker() const { return start_; }
    widgets::DateField* EndPicker() const { return end_; }
    QLineEdit* ReasonEntry() const { return reason_; }

protected:
    bool Validate() override;

private:
    // The message that refuses the input as it stands, or none.
    std::optional<std::string> CheckInput() const;
    // After an input change: the refusal shown follows it.
    void Recheck();

    std::vector<core::entities::Person> people_;
    dialogs::PersonBox* person_;
    widgets::DateField* start_;
    widgets::DateField* end_;
    QLineEdit* reason_;
    std::optional<EditResult> result_;
};

}  // namespace tavrel::app::unavailability
