#pragma once
// The editor of one dated meeting: conductor, host (a person or the Kingdom Hall) and technician through the
// person chooser, the combined flag and a note. It works on its own copy of the values and hands back one
// new occurrence; saving it is the caller's work (see EditorDialog's submit handler).
#include <array>
#include <optional>

#include "app/widgets/editor_dialog.h"
#include "core/scheduling/field_service_schedule.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tavrel::app::widgets {
class ElidedLabel;
}

namespace tavrel::app::schedule {

class OccurrenceEditPage final : public widgets::EditorDialog {
public:
    static inline const QString kPickText = QStringLiteral("Choose\u2026");
    static inline const QString kCombinedText = QStringLiteral("Combined");
    static inline const QString kCombinedExplanation =
        QStringLiteral("All groups meet together on this day; the other meetings of the day are left out.");
    static inline const QString kNoteText = QStringLiteral("Note");
    static inline const QString kNotePlaceholder = QStringLiteral("Anything the group should know (optional)");

    enum class Role { Conductor, Host, Technician };

    // The schedule is only read, and must not change while the editor is open.
    OccurrenceEditPage(const core::scheduling::FieldServiceSchedule& schedule, core::scheduling::ScheduleRow row,
                       const core::scheduling::Occurrence& occurrence, QWidget* parent = nullptr);

    // The occurrence of the editor's current values, the note trimmed (none when blank).
    core::scheduling::Occurrence Result() const;

    QLabel* ValueLabel(Role role) const;
    // What stands against the person chosen for the role on this date, hidden when nothing does.
    QLabel* WarningLabel(Role role) const;
    QPushButton* PickButton(Role role) const;
    QLabel* GroupsLabel() const { return groupsLabel_; }
    QCheckBox* CombinedSwitch() const { return combined_; }
    QPlainTextEdit* NoteEditor() const { return note_; }

private:
    QWidget* RoleRow(const QString& caption, QLabel* value, QPushButton*& button, Role role);
    void Pick(Role role);
    void RefreshValues();
    void RefreshGroupsLabel();

    const core::scheduling::FieldServiceSchedule& schedule_;
    core::scheduling::ScheduleRow row_;
    Optional<Guid> conductorId_;
    Optional<Guid> hostId_;
    bool hostIsKingdomHall_ = false;
    Optional<Guid> technicianId_;
    bool combinedValue_ = false;

    widgets::ElidedLabel* conductorValue_;
    widgets::ElidedLabel* hostValue_;
    widgets::ElidedLabel* technicianValue_;
    std::array<QLabel*, 3> warnings_{};  // conductor, host, technician
    QLabel* groupsLabel_;
    QCheckBox* combined_;
    QPlainTextEdit* note_;
    QPushButton* conductorPick_ = nullptr;
    QPushButton* hostPick_ = nullptr;
    QPushButton* technicianPick_ = nullptr;
};

}  // namespace tavrel::app::schedule
