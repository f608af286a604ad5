#pragma once
// The people page: one editable row per person who is not removed (group, hosting, technician, conductor and
// public witnessing, each saved as soon as it changes) in a list that paints only the rows in view, a live
// search, adding, removing and importing people. All store work runs off the main thread, one piece at a
// time.
#include <QWidget>
#include <memory>
#include <utility>
#include <vector>

#include "app/people/people_model.h"
#include "app/widgets/announcement.h"
#include "app/widgets/failed_saves.h"
#include "app/widgets/list_hold.h"
#include "app/services/serial_work.h"
#include "app/widgets/shell_page.h"
#include "core/common/clock.h"
#include "core/people/people_edits.h"
#include "core/storage/repository_provider.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace tavrel::core::storage {
class FieldServiceRepositoryProvider;
}
namespace tavrel::app {
using core::storage::FieldServiceRepositoryProvider;
namespace dialogs {
class IDialogs;
}
}  // namespace tavrel::app

namespace tavrel::app::people {

class PeopleImportFlow;
class PeopleList;

class PeoplePage final : public QWidget, public widgets::ShellPage {
public:
    static inline const QString kTitle = QStringLiteral("People");
    // The pause in typing after which a search says its result.
    static constexpr int kSearchPauseMs = 700;
    // Why a save that its stop ended (the window closed while the database was busy) was not saved.
    static inline const QString kStoppedText = QStringLiteral("it was stopped before the database took it.");

    PeoplePage(FieldServiceRepositoryProvider& provider, dialogs::IDialogs& dialogs,
               std::shared_ptr<const IClock> clock = SystemClock::Shared(), QWidget* parent = nullptr);

    // The rows of the latest load, with the values they show.
    const std::vector<core::people::PersonRow>& Rows() const;
    const core::people::GroupCatalog& Groups() const;
    // The index of the row of that person, or -1.
    int RowOf(const Guid& personId) const;
    bool IsRowShown(int index) const;
    bool IsIdle() const { return work_->IsIdle(); }
    void HoldRows(bool held) override { hold_.Set(held); }
    // A running import is stopped and says what it kept; the saves of the rows' settings still run. The
    // failures are the saves' not read yet in the status line.
    void StopForClose(std::function<void(std::vector<widgets::FailedSave> failures)> ended,
                      std::stop_token end) override;

    PeopleList* List() const { return list_; }
    PeopleModel* Model() const { return model_; }
    QPushButton* CancelImportButton() const;
    QLineEdit* SearchEntry() const { return search_; }
    QLabel* StatusLabel() const { return status_; }
    QLabel* EmptyText() const { return empty_; }
    QPushButton* AddButton() const { return add_; }
    QPushButton* ImportButton() const { return importButton_; }
    QProgressBar* BusyIndicator() const { return busy_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Load(std::function<void()> then = {});
    void Apply(core::people::PeopleLoad load);
    void ReloadGroups();
    void ApplyFilter();
    QString SummaryText() const;
    void ShowSummary();
    void OnEdited(const PeopleModel::Edit& edit);
    void OnAddClicked();
    void OnRemoveClicked(int index);
    void ShowFailure(const QString& lead, std::exception_ptr failure);
    // A save's failure, which a window that closes tells again while it may be unread.
    void ShowSaveFailure(const QString& lead, std::exception_ptr failure);

    FieldServiceRepositoryProvider& provider_;
    dialogs::IDialogs& dialogs_;
    std::shared_ptr<const IClock> clock_;
    SerialWork* work_;
    core::storage::LoadedGeneration loaded_;
    bool loading_ = false;
    bool loadFailed_ = false;  // the latest load: what the list holds is not known
    // Read and changed by the saves on the worker, replaced by a load's result on the main thread: the serial
    // work runs one piece at a time and hands its result back before the next starts, so never by two
    // threads at once.
    std::shared_ptr<core::scheduling::FieldServiceEligibility> eligibility_;
    PeopleModel* model_;  // the rows, as shown and as stored, and their edits

    QLineEdit* search_;
    core::people::RowSearch rowSearch_;  // the rows' folded texts, kept between keys
    QPushButton* importButton_;
    QPushButton* add_;
    bool adding_ = false;  // the new-person form is open or its save runs
    PeopleList* list_;
    QLabel* empty_;
    QProgressBar* busy_;
    QLabel* status_;
    PeopleImportFlow* importFlow_;
    widgets::ProgressAnnouncer importProgress_;
    widgets::ListHold hold_;
    std::unique_ptr<widgets::FailedSaves> failedSaves_;
};

}  // namespace tavrel::app::people
