#pragma once
// The circuit overseer page: the stored visits newest first on the left, the open visit's form on the right.
// Loading, saving and deleting run off the main thread; their failures show in the status or error line and
// leave the form as it was.
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

#include "app/circuit_overseer/visit_form_panel.h"
#include "app/circuit_overseer/visit_list_panel.h"
#include "app/widgets/failed_saves.h"
#include "app/widgets/list_hold.h"
#include "app/widgets/busy_keys.h"
#include "app/widgets/shell_page.h"
#include "core/entities/events.h"
#include "core/storage/repository_provider.h"

namespace tavrel::core::storage {
class FieldServiceRepositoryProvider;
}
namespace tavrel::app {
class SerialWork;
}
namespace tavrel::app {
class AppSettings;
using core::storage::FieldServiceRepositoryProvider;
namespace dialogs {
class IDialogs;
}
}  // namespace tavrel::app

namespace tavrel::app::circuit_overseer {

class CircuitOverseerPage final : public QWidget, public widgets::ShellPage {
public:
    static inline const QString kTitle = QStringLiteral("Circuit Overseer");
    static inline const QString kLoadingText = QStringLiteral("Loading\u2026");
    static inline const QString kSavingText = QStringLiteral("Saving\u2026");
    static inline const QString kLoadFailedPrefix = QStringLiteral("Could not load the visits: ");
    static inline const QString kSaveFailedPrefix = QStringLiteral("Could not save the visit: ");
    static inline const QString kDeleteFailedPrefix = QStringLiteral("Could not delete the visit: ");
    static inline const QString kDeleteWord = QStringLiteral("Delete");
    static inline const QString kCancelWord = QStringLiteral("Cancel");
    static inline const QString kDeleteOpening = QStringLiteral("Delete the visit of ");
    static inline const QString kDeleteClosing = QStringLiteral("? This cannot be undone.");
    static inline const QString kPendingText = QStringLiteral("Unsaved changes: press Save to keep them.");
    static inline const QString kUnsavedInputText = QStringLiteral("a visit added or changed");

    CircuitOverseerPage(FieldServiceRepositoryProvider& provider, AppSettings& settings,
                        dialogs::IDialogs& dialogs, QWidget* parent = nullptr);

    void HoldRows(bool held) override { hold_.Set(held); }
    void StopForClose(std::function<void(std::vector<widgets::FailedSave> failures)> ended,
                      std::stop_token end) override;
    // The open form's input that differs from the visit it opened with, while no save has taken it.
    QString UnsavedInput() const override;
    bool SaveUnsaved() override;
    ~CircuitOverseerPage() override;

    // Reloads people, profile and visits and closes the form.
    void Load(std::optional<Guid> reselect = std::nullopt);
    bool IsBusy() const { return busy_; }

    VisitListPanel* List() const { return list_; }
    VisitFormPanel* Form() const { return form_; }
    QLabel* EmptyStateLabel() const { return emptyStateLabel_; }
    const entities::RidedorudureEvent* OpenVisit() const { return openVisit_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Loaded;
    void ShowLoaded(Loaded loaded, std::optional<Guid> reselect);
    void ShowEmptyState();
    void OnVisitSelected(Guid id);
    void OnAddClicked();
    void ShowDetail(entities::RidedorudureEvent& visit);
    // False when nothing was queued: no form, a load under way, or the form refused (told).
    bool OnSaveClicked();
    // The status line says that the form holds unsaved input, and no longer once it does not.
    void ShowPending();
    struct Refusal {
        QString message;
        QWidget* field;  // the field that must change, or none
    };
    // The form's refusal, or nothing when `visit` took the form.
    std::optional<Refusal> FormRefusal(entities::RidedorudureEvent& visit) const;
    void RecheckForm();
    void OnDeleteClicked();
    void SetBusy(bool busy);

    FieldServiceRepositoryProvider& provider_;
    AppSettings& settings_;
    dialogs::IDialogs& dialogs_;

    std::vector<entities::RidedorudureEvent> visits_;
    entities::RidedorudureEvent* openVisit_ = nullptr;
    std::unique_ptr<entities::RidedorudureEvent> newVisit_;
    bool busy_ = false;
    bool saving_ = false;  // a save is queued: the form's input is on its way
    QString shownCheck_;  // the form's refusal on show, which follows the input
    // The load after a removal: the keys go to the row that took the removed visit's place, and the removal
    // is spoken with what the list now holds.
    std::optional<int> standAfterRemoval_;
    QString removedText_;
    core::storage::LoadedGeneration loaded_;

    VisitListPanel* list_ = nullptr;
    VisitFormPanel* form_ = nullptr;
    QLabel* emptyStateLabel_ = nullptr;
    widgets::ListHold hold_;
    widgets::BusyKeys busyKeys_{this};
    SerialWork* work_ = nullptr;  // the saves and removals, in order; a close lets them finish
    std::unique_ptr<widgets::FailedSaves> failedSaves_;
};

}  // namespace tavrel::app::circuit_overseer
