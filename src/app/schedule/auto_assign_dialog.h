#pragma once
// The options of one monthly auto-assignment: the month (the current one and the 15 after it), the roles to
// fill (a role without anybody to assign cannot be ticked) and whether filled roles keep their people.
#include <array>
#include <optional>
#include <vector>

#include "app/widgets/editor_dialog.h"
#include "core/common/date_time.h"
#include "core/scheduling/auto_assign_options.h"

class QCheckBox;

namespace tavrel::app::widgets {
class DropDown;
}

namespace tavrel::app::schedule {

class AutoAssignPage final : public widgets::EditorDialog {
public:
    static inline const QString kTitle = QStringLiteral("Fill a Month");
    // Also the schedule page's edit button: both assign people to meetings.
    static inline const QString kConfirmText = QStringLiteral("Assign");
    static inline const QString kIntroText =
        QStringLiteral("Chooses conductors, hosts and technicians for every meeting of the month, taking turns "
                       "by who served least recently.");
    static inline const QString kMonthText = QStringLiteral("Month");
    static inline const QString kRolesText = QStringLiteral("Roles to fill");
    static inline const QString kKeepExistingText = QStringLiteral("Keep the people already chosen");
    static inline const QString kExplanationText =
        QStringLiteral("Unavailable people are passed over, and nobody gets two roles of one meeting.");

    // The pool sizes; the month hint preselects its month when it is one of the choices.
    AutoAssignPage(int conductors, int hosts, int technicians, std::optional<Date> month, Date today,
                   QWidget* parent = nullptr);

    // Set once the user confirmed with at least one role.
    const std::optional<core::scheduling::AutoAssignOptions>& Options() const { return options_; }
    const std::vector<Date>& Months() const { return months_; }

    widgets::DropDown* MonthPicker() const { return monthPicker_; }
    QCheckBox* ConductorCheck() const { return conductor_; }
    QCheckBox* HostCheck() const { return host_; }
    QCheckBox* TechnicianCheck() const { return technician_; }
    QCheckBox* KeepExistingCheck() const { return keepExisting_; }

protected:
    bool Validate() override;

private:
    QWidget* CheckRow(const QString& caption, QCheckBox* box);
    // The refusal of the roles as ticked, or none.
    std::optional<QString> CheckRoles() const;

    std::vector<Date> months_;
    widgets::DropDown* monthPicker_;
    QCheckBox* conductor_;
    QCheckBox* host_;
    QCheckBox* technician_;
    QCheckBox* keepExisting_;
    std::optional<core::scheduling::AutoAssignOptions> options_;
    std::array<int, 3> pools_;  // conductors, hosts, technicians
};

}  // namespace tavrel::app::schedule
