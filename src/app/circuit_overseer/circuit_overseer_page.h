#pragma once
// The circuit overseer page: the stored visits newest first on the left, the open visit's form on the right
// (dates, names, the meetings for field service and, behind the full-programme switch, the lunches, the
// outreach calls and the meetings with the pioneers and with the elders). Loading, saving and deleting run off
// the main thread; their failures show in the status or error line and leave the form as it was.
#include <memory>
#include <optional>
#include <vector>

#include <QWidget>

#include "app/circuit_overseer/visit_editors.h"
#include "core/entities/events.h"
#include "core/events/visit_plan_editing.h"
#include "core/storage/repository_provider.h"

class QAbstractButton;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tavrel::core::storage {
class FieldServiceRepositoryProvider;
}
namespace tavrel::app {
class AppSettings;
using core::storage::FieldServiceRepositoryProvider;
namespace dialogs {
class IDialogs;
}
}  // namespace tavrel::app

namespace tavrel::app::circuit_overseer {

class CircuitOverseerPage final : public QWidget {
public:
    static inline const QString kNoVisitsText = QStringLiteral("No visits planned");
    static inline const QString kVisitCountText = QStringLiteral(" planned");
    static inline const QString kNoOverseerText = QStringLiteral("(no name)");
    static inline const QString kNoHostText = QStringLiteral("Choose host\u2026");
    static inline const QString kNobodyText = QStringLiteral("Nobody");
    static inline const QString kHostTitle = QStringLiteral("Host");
    static inline const QString kHostSubheading = QStringLiteral("Who hosts the meeting for field service?");
    static inline const QString kLoadingText = QStringLiteral("Loading\u2026");
    static inline const QString kSavingText = QStringLiteral("Saving\u2026");
    static inline const QString kLoadFailedPrefix = QStringLiteral("Could not load the visits: ");
    static inline const QString kSaveFailedPrefix = QStringLiteral("Could not save the visit: ");
    static inline const QString kDeleteFailedPrefix = QStringLiteral("Could not delete the visit: ");
    static inline const QString kDeleteWord = QStringLiteral("Delete");
    static inline const QString kCancelWord = QStringLiteral("Cancel");
    static inline const QString kDeleteOpening = QStringLiteral("Delete the visit of ");
    static inline const QString kDeleteClosing = QStringLiteral("? This cannot be undone.");

    CircuitOverseerPage(FieldServiceRepositoryProvider& provider, AppSettings& settings, dialogs::IDialogs& dialogs,
                        QWidget* parent = nullptr);
    ~CircuitOverseerPage() override;

    // Reloads people, profile and visits and closes the form.
    void Load(std::optional<Guid> reselect = std::nullopt);
    bool IsBusy() const { return busy_; }

    // The named elements.
    QPushButton* DeleteButton() const { return deleteButton_; }
    QPushButton* AddButton() const { return addButton_; }
    QListWidget* VisitList() const { return visitList_; }
    QLabel* StatusLabel() const { return statusLabel_; }
    QWidget* DetailPanel() const { return detailPanel_; }
    QDateEdit* StartDatePicker() const { return startDate_; }
    QDateEdit* EndDatePicker() const { return endDate_; }
    QLineEdit* OverseerEntry() const { return overseerEntry_; }
    QLineEdit* SpouseEntry() const { return spouseEntry_; }
    QPushButton* AddSlotButton() const { return addSlotButton_; }
    QLabel* NoSlotsLabel() const { return noSlotsLabel_; }
    QAbstractButton* FullProgramSwitch() const { return fullProgram_; }
    QWidget* FullProgramPanel() const { return fullProgramPanel_; }
    QPushButton* AddOutreachButton() const { return addOutreachButton_; }
    QLabel* ErrorLabel() const { return errorLabel_; }
    QLabel* EmptyStateLabel() const { return emptyStateLabel_; }
    QPushButton* SaveButton() const { return saveButton_; }

    const std::vector<std::unique_ptr<SlotEditor>>& SlotEditors() const { return slotEditors_; }
    const std::vector<std::unique_ptr<LunchEditor>>& LunchEditors() const { return lunchEditors_; }
    const std::vector<std::unique_ptr<OutreachEditor>>& OutreachEditors() const { return outreachEditors_; }
    SlotEditor* PioneerMeetingEditor() const { return pioneerEditor_.get(); }
    SlotEditor* EldersMeetingEditor() const { return eldersEditor_.get(); }
    const entities::RidedorudureEvent* OpenVisit() const { return openVisit_; }

    QString HostText(Optional<Guid> hostId, bool kingdomHall) const;
    QString NameOf(Optional<Guid> personId) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Loaded;
    void BuildLayout();
    void ShowLoaded(Loaded loaded, std::optional<Guid> reselect);
    void ShowEmptyState();
    void OnVisitSelected();
    void OnAddClicked();
    void ShowDetail(entities::RidedorudureEvent& visit);
    void BuildFullProgram(const entities::RidedorudureEvent& visit);
    void AddSlotEditor(const entities::CoFieldServiceSlot& slot);
    void AddOutreachEditor(const entities::CoOutreachSlot& slot);
    void RefreshSlotsEmptyState();
    std::unique_ptr<SlotEditor> NewMeetingEditor(const entities::CoFieldServiceSlot& slot);
    void OnSaveClicked();
    void OnDeleteClicked();
    void Fail(const QString& message);
    void SetBusy(bool busy);
    core::events::VisitForm ReadForm() const;
    void PickHost(Optional<Guid> current, std::function<void(std::optional<HostChoice>)> done);
    void PickFrom(const QString& title, const std::vector<entities::Person>& people, Optional<Guid> current,
                  std::function<void(Optional<Guid>)> done);

    FieldServiceRepositoryProvider& provider_;
    AppSettings& settings_;
    dialogs::IDialogs& dialogs_;

    std::vector<entities::Person> people_, hosts_, companions_;
    Text kingdomHallAddress_;
    std::vector<entities::RidedorudureEvent> visits_;
    std::vector<Guid> rowIds_;
    entities::RidedorudureEvent* openVisit_ = nullptr;
    std::unique_ptr<entities::RidedorudureEvent> newVisit_;
    bool busy_ = false;
    core::storage::LoadedGeneration loaded_;
    bool loadedOnce_ = false;

    std::vector<std::unique_ptr<SlotEditor>> slotEditors_;
    std::vector<std::unique_ptr<LunchEditor>> lunchEditors_;
    std::vector<std::unique_ptr<OutreachEditor>> outreachEditors_;
    std::unique_ptr<SlotEditor> pioneerEditor_, eldersEditor_;

    QPushButton* deleteButton_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QListWidget* visitList_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* detailPanel_ = nullptr;
    QDateEdit* startDate_ = nullptr;
    QDateEdit* endDate_ = nullptr;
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
    QPushButton* saveButton_ = nullptr;
    QLabel* emptyStateLabel_ = nullptr;
};

}  // namespace tavrel::app::circuit_overseer
