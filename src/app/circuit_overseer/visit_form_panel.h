#pragma once
// The form of the open visit, in a scroll view: dates, names, the meetings for field service and, behind the
// full-programme switch, the lunches, the outreach calls and the meetings with the pioneers and with the
// elders; an inline error line and the save button. The rows keep what the user chose until the page reads
// them back as the core's form.
#include <QPointer>
#include <QScrollArea>

#include <functional>
#include <memory>
#include <vector>

#include "app/circuit_overseer/visit_editors.h"
#include "core/entities/events.h"
#include "core/entities/people.h"
#include "core/events/visit_plan_editing.h"

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;
class QVBoxLayout;

namespace tavrel::app::widgets {
class DateField;
}

namespace tavrel::app::circuit_overseer {

class VisitFormPanel final : public QScrollArea {
public:
    static inline const QString kNoHostText = QStringLiteral("Choose host\u2026");
    static inline const QString kNobodyText = QStringLiteral("Nobody");
    static inline const QString kHostTitle = QStringLiteral("Host");

    // The title the person choosers show above their own.
    explicit VisitFormPanel(QString chooserTitle, QWidget* parent = nullptr);
    ~VisitFormPanel() override;

    // The people the rows name and choose from, and the Kingdom Hall's address.
    void SetPeople(core::events::VisitPeople people, Text kingdomHallAddress);
    // Fills the form from the visit and shows it; the error line is hidden.
    void ShowVisit(const entities::RidedorudureEvent& visit);
    // Gives the keys to the form's first field that takes them (a new visit's, as it opens).
    void FocusFirstField();
    // Hides the form; its add buttons do nothing until a visit is shown again.
    void Close();
    bool IsOpen() const { return open_; }
    core::events::VisitForm Read() const;
    // True when the open form holds input that differs from the visit it was opened with.
    bool HasChanges() const;
    // The refusal of the first date field whose text is no date; empty when both hold dates.
    QString InvalidDates() const;
    // That first date field whose text is no date, or none.
    widgets::DateField* FirstInvalidDate() const;
    // The field a refusal of the form names.
    QWidget* FieldOf(const core::events::VisitFormFault& fault) const;
    // Shown in the error line and spoken.
    void ShowError(const QString& message);
    // A refusal on the field that must change: shown in the error line, the field's description, and the keys
    // given to the field, where the screen reader says it with why; spoken at once when it has them already.
    void Refuse(QWidget* field, const QString& message);
    // The refusal shown follows the input: the line and the field's description say the new one.
    void FollowRefusal(const QString& message);
    void HideError();
    void SetBusy(bool busy);
    void SetFullProgramme(bool on);

    std::function<void()> SaveRequested;
    std::function<void(bool)> FullProgrammeToggled;
    // Any input changed (a date, a name, a row's choice, a row added or removed): what a refusal of the form
    // and its unsaved mark follow.
    std::function<void()> Edited;

    QWidget* DetailPanel() const { return detailPanel_; }
    widgets::DateField* StartDatePicker() const { return startDate_; }
    widgets::DateField* EndDatePicker() const { return endDate_; }
    QLineEdit* OverseerEntry() const { return overseerEntry_; }
    QLineEdit* SpouseEntry() const { return spouseEntry_; }
    QPushButton* AddSlotButton() const { return addSlotButton_; }
    QLabel* NoSlotsLabel() const { return noSlotsLabel_; }
    QAbstractButton* FullProgramSwitch() const { return fullProgram_; }
    QWidget* FullProgramPanel() const { return fullProgramPanel_; }
    QPushButton* AddOutreachButton() const { return addOutreachButton_; }
    QLabel* ErrorLabel() const { return errorLabel_; }
    QPushButton* SaveButton() const { return saveButton_; }

    const std::vector<std::unique_ptr<SlotEditor>>& SlotEditors() const { return slotEditors_; }
    const std::vector<std::unique_ptr<LunchEditor>>& LunchEditors() const { return lunchEditors_; }
    const std::vector<std::unique_ptr<OutreachEditor>>& OutreachEditors() const { return outreachEditors_; }
    SlotEditor* PioneerMeetingEditor() const { return pioneerEditor_.get(); }
    SlotEditor* EldersMeetingEditor() const { return eldersEditor_.get(); }

    QString HostText(Optional<Guid> hostId, bool kingdomHall) const;
    QString NameOf(Optional<Guid> personId) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildLayout();
    void BuildFullProgram(const entities::RidedorudureEvent& visit);
    void AddSlotEditor(const entities::CoFieldServiceSlot& slot);
    void AddOutreachEditor(const entities::CoOutreachSlot& slot);
    void RefreshSlotsEmptyState();
    void NameRows();
    // Rows made later would otherwise stand after Save in the Tab order: every stop goes back in the order the
    // form shows it.
    void ChainTabStops();
    void TellEdited();
    // A row with the keys that goes gives them to the next row's remove button, else to `otherwise`.
    static void KeysAfterRemoval(QWidget* removed, QWidget* next, QWidget* otherwise);
    std::unique_ptr<SlotEditor> NewMeetingEditor(const entities::CoFieldServiceSlot& slot,
                                                 core::events::VisitMeeting meeting);
    // The chooser asks who hosts that meeting.
    void PickHost(core::events::VisitMeeting meeting, Optional<Guid> current,
                  std::function<void(std::optional<HostChoice>)> done);
    void PickFrom(const QString& title, const std::vector<entities::Person>& people, Optional<Guid> current,
                  std::function<void(Optional<Guid>)> done, const QString& subheading = {},
                  const QString& emptyText = {});

    QString chooserTitle_;
    std::vector<entities::Person> people_, hosts_, companions_;
    Text kingdomHallAddress_;
    bool open_ = false;
    bool filling_ = false;  // ShowVisit is filling the form: no input yet
    Guid shownId_;  // the visit the form shows or showed last
    // What the form held when it opened, to tell input from it.
    core::events::VisitForm shown_;
    QString shownFirstDay_, shownLastDay_;

    std::vector<std::unique_ptr<SlotEditor>> slotEditors_;
    std::vector<std::unique_ptr<LunchEditor>> lunchEditors_;
    std::vector<std::unique_ptr<OutreachEditor>> outreachEditors_;
    std::unique_ptr<SlotEditor> pioneerEditor_, eldersEditor_;

    QWidget* detailPanel_ = nullptr;
    widgets::DateField* startDate_ = nullptr;
    widgets::DateField* endDate_ = nullptr;
    QLineEdit* overseerEntry_ = nullptr;
    QLineEdit* spouseEntry_ = nullptr;
    QPushButton* addSlotButton_ = nullptr;
    QVBoxLayout* slotsPanel_ = nullptr;
    QLabel* noSlotsLabel_ = nullptr;
    QAbstractButton* fullProgram_ = nullptr;
    QWidget* fullProgramPanel_ = nullptr;
    QVBoxLayout* lunchPanel_ = nullptr;
    QPushButton* addOutreachButton_ = nullptr;
    QVBoxLayout* outreachPanel_ = nullptr;
    QVBoxLayout* pioneerPanel_ = nullptr;
    QVBoxLayout* eldersPanel_ = nullptr;
    QLabel* errorLabel_ = nullptr;
    QPointer<QWidget> refused_;  // the field the refusal shown names
    QPushButton* saveButton_ = nullptr;
};

}  // namespace tavrel::app::circuit_overseer
