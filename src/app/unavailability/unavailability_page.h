#pragma once
// The recorded periods of unavailability, latest start first, those that include today highlighted, with a
// summary; adds one through the form and removes one after a confirmation. Reads and writes run off the main
// thread; of two overlapping loads the later one is shown.
#include <QAbstractTableModel>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "app/widgets/failed_saves.h"
#include "app/widgets/list_hold.h"
#include "app/widgets/busy_keys.h"
#include "app/widgets/shell_page.h"
#include "core/common/clock.h"
#include "core/entities/people.h"
#include "core/scheduling/unavailability_rows.h"
#include "core/storage/repository_provider.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QRect;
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
namespace tavrel::app::widgets {
class ElidedLabel;
}

namespace tavrel::app::unavailability {

class UnavailabilityEditPage;

class UnavailabilityModel final : public QAbstractTableModel {
public:
    enum Column { Person, Start, End, Reason, Remove, ColumnCount };
    using QAbstractTableModel::QAbstractTableModel;

    void Reset(std::vector<core::scheduling::UnavailabilityRow> rows);
    // While a save or removal runs the rows' remove buttons are disabled.
    void SetBusy(bool busy);
    const core::scheduling::UnavailabilityRow& At(int row) const { return rows_[static_cast<std::size_t>(row)]; }
    int Count() const { return static_cast<int>(rows_.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::vector<core::scheduling::UnavailabilityRow> rows_;
    bool busy_ = false;
};

class UnavailabilityPage final : public QWidget, public widgets::ShellPage {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("Unavailability");
    static inline const QString kHeaderText = QStringLiteral("Periods in which people cannot take part");
    static inline const QString kAddText = QStringLiteral("Add Period");
    // The status line tells that nothing is recorded; the list's own empty text says what to do.
    static inline const QString kEmptyText = QStringLiteral("Add a period when someone cannot take part.");
    static inline const QString kNoActivePeopleMessage = QStringLiteral("There are no active people to choose from.");
    static inline const QString kLoadingText = QStringLiteral("Loading\u2026");
    // Add pressed while the people are being read: the form opens once they are.
    static inline const QString kLoadingPeopleText = QStringLiteral("Loading the people\u2026");

    explicit UnavailabilityPage(FieldServiceRepositoryProvider& provider,
                                std::shared_ptr<const IClock> clock = SystemClock::Shared(), QWidget* parent = nullptr);

    void HoldRows(bool held) override { hold_.Set(held); }
    void StopForClose(std::function<void(std::vector<widgets::FailedSave> failures)> ended,
                      std::stop_token end) override;

    void Load();
    bool IsBusy() const { return busy_; }
    bool IsLoading() const { return loading_; }
    const std::vector<core::entities::Person>& ActivePeople() const { return activePeople_; }
    UnavailabilityModel* Model() const { return model_; }
    QTableView* List() const { return list_; }
    QPushButton* AddButton() const { return add_; }
    QLabel* StatusLabel() const { return status_; }
    // The remove button of the list's row, in the list's viewport.
    QRect RemoveButtonRect(int row) const;
    // The row's reason, cut to its column with the whole reason as its tooltip.
    widgets::ElidedLabel* ReasonLabel(int row) const;

Q_SIGNALS:
    void Loaded();
    void WorkFinished();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Snapshot {
        std::vector<core::entities::Person> active;
        std::vector<core::scheduling::UnavailabilityRow> rows;
    };

    void OnAddClicked();
    void OnRemoveClicked(int index);
    void Save(UnavailabilityEditPage* editor);
    void SetBusy(bool busy);
    void AttachReasonLabels();
    // The person and reason columns share the list's width by their widest texts, measured once per list.
    void ShareColumns();
    std::array<int, 2> MeasureNeeds() const;

    FieldServiceRepositoryProvider& provider_;
    std::shared_ptr<const IClock> clock_;
    std::vector<core::entities::Person> activePeople_;
    std::optional<std::array<int, 2>> needs_;  // of the person and reason columns; none until measured
    bool busy_ = false;
    bool loading_ = false;
    int loadGeneration_ = 0;
    core::storage::LoadedGeneration loaded_;  // with the day the rows were built for
    Date loadedDay_;
    QString coveredMeetings_;  // what the last save's period covers, told with the next summary
    bool tellNextSummary_ = false;  // the load after a save speaks what the page now holds
    // The load after a removal: the keys go to the row that took the removed one's place (its index), and
    // the removal is spoken with what the page now holds.
    std::optional<int> standAfterRemoval_;
    QString removedText_;

    UnavailabilityModel* model_ = nullptr;
    QTableView* list_ = nullptr;
    QWidget* empty_ = nullptr;
    QString loadFailure_;  // the latest load's failure, empty after a load that worked
    bool addAfterLoad_ = false;  // Add was pressed while the people were unknown: go on once they are read
    QPushButton* add_ = nullptr;
    QPointer<UnavailabilityEditPage> editor_;  // the open form; Add waits until it closes
    QLabel* status_ = nullptr;
    QProgressBar* busyBar_ = nullptr;
    widgets::ListHold hold_;
    widgets::BusyKeys busyKeys_{this};
    SerialWork* work_ = nullptr;  // the saves and removals, in order; a close lets them finish
    std::unique_ptr<widgets::FailedSaves> failedSaves_;
};

}  // namespace tavrel::app::unavailability
