#pragma once
// The dated schedule of meetings for field service: every row of the loaded window (meetings and circuit
// overseer notices), scrolled to the next meeting, with a line of counts or status; edits one meeting through
// the occurrence editor, the weekly meeting times in a dialog, and fills a month automatically. Loads, saves
// and the monthly run happen off the main thread; the later of two overlapping loads wins.
#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/widgets/failed_saves.h"
#include "app/widgets/list_hold.h"
#include "app/widgets/busy_keys.h"
#include "app/widgets/shell_page.h"
#include "core/common/clock.h"
#include "core/scheduling/auto_assign_options.h"
#include "core/scheduling/field_service_schedule.h"
#include "core/storage/repository_provider.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;

namespace tavrel::core::storage {
class FieldServiceRepositoryProvider;
}
namespace tavrel::app {
class SerialWork;
}
namespace tavrel::app {
using core::storage::FieldServiceRepositoryProvider;
}

namespace tavrel::app::schedule {

class ScheduleModel;

class SchedulePage final : public QWidget, public widgets::ShellPage {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("Schedule");
    static inline const QString kHeaderText = QStringLiteral("Meetings for field service, four weeks back to four months ahead");
    static inline const QString kEmptyText = QStringLiteral("Nothing scheduled. Add weekly meeting times to fill the schedule.");
    static inline const QString kNoMeetingsMessage = QStringLiteral("There are no meetings to fill. Add weekly meeting times first.");
    static inline const QString kLoadingText = QStringLiteral("Loading\u2026");
    static inline const QString kSavingText = QStringLiteral("Saving\u2026");
    static inline const QString kFillingText = QStringLiteral("Filling the month\u2026");

    explicit SchedulePage(FieldServiceRepositoryProvider& provider,
                          std::shared_ptr<const IClock> clock = SystemClock::Shared(), QWidget* parent = nullptr);

    void HoldRows(bool held) override { hold_.Set(held); }
    void StopForClose(std::function<void(std::vector<widgets::FailedSave> failures)> ended,
                      std::stop_token end) override;
    ~SchedulePage() override;

    void Load();
    bool IsLoading() const { return loading_; }
    bool IsBusy() const { return busy_; }
    // The schedule of the last applied load.
    const core::scheduling::FieldServiceSchedule& Schedule() const { return *schedule_; }
    bool SkipsNextAppearing() const { return skipNextAppearing_; }

    QTableView* List() const { return list_; }
    ScheduleModel* Model() const { return model_; }
    QPushButton* EditButton() const { return edit_; }
    QPushButton* TimesButton() const { return times_; }
    QPushButton* AutoAssignButton() const { return autoAssign_; }
    QLabel* StatusLabel() const { return status_; }
    bool ShowsEmptyText() const;

Q_SIGNALS:
    // A load was applied or failed.
    void Loaded();
    // An edit's save or a monthly run ended (well or not).
    void WorkFinished();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnRowSelected();
    void OnEditClicked();
    void OnEditTimesClicked();
    void OnAutoAssignClicked();
    void RunAutoAssign(std::vector<core::scheduling::ScheduleRow> rows, core::scheduling::AutoAssignOptions options);
    int SelectedMeetingRow() const;
    // The row current and selected, in view.
    void ChooseRow(int row);
    // After an edit's save: the keys and the choice on its row.
    void StandOnEdited();
    void SetBusy(bool busy, const QString& text = {});
    void UpdateCommands();
    void UpdateBusyIndicator();
    void ShareNameColumns();
    // What the date's, the time's and the groups' sections need for their widest texts and headings.
    std::array<int, 3> MeasureFixedNeeds() const;

    FieldServiceRepositoryProvider& provider_;
    std::shared_ptr<const IClock> clock_;
    std::shared_ptr<core::scheduling::FieldServiceSchedule> schedule_;
    bool skipNextAppearing_ = false;
    bool loading_ = false;
    bool busy_ = false;
    int loadGeneration_ = 0;
    core::storage::LoadedGeneration loaded_;  // with the day the rows were built for
    Date loadedDay_;
    std::optional<QString> statusAfterLoad_;
    QString statusBeforeWork_;
    std::optional<std::pair<tavrel::Date, TimeOfDay>> edited_;  // the slot whose save just ended

    QTableView* list_ = nullptr;
    std::vector<int> sections_;  // the headings' sections as the grid gives them; the names' follow the width
    std::optional<std::array<int, 3>> fixedNeeds_;  // of the rows shown; none until measured
    ScheduleModel* model_ = nullptr;
    QWidget* empty_ = nullptr;
    QString loadFailure_;  // the latest load's failure, empty after a load that worked
    bool fillAfterLoad_ = false;  // the fill was asked for while the rows were unknown: go on once read
    QPushButton* times_ = nullptr;
    QPushButton* autoAssign_ = nullptr;
    QPushButton* edit_ = nullptr;
    QLabel* status_ = nullptr;
    QProgressBar* busyBar_ = nullptr;
    widgets::ListHold hold_;
    widgets::BusyKeys busyKeys_{this};
    SerialWork* work_ = nullptr;  // the saves and the fill, in order; a close lets them finish
    std::unique_ptr<widgets::FailedSaves> failedSaves_;
};

}  // namespace tavrel::app::schedule
