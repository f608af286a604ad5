#pragma once
// The weekly meetings for field service: one editable row per meeting time (day, start time, groups), kept in
// memory until Save, which checks every time, deletes the removed ones, writes every row and reloads. Shown
// again, it reads groups and meeting times anew and keeps the user's unsaved rows. The same page serves the
// sidebar and, with its Close button, a dialog of the schedule page.
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "app/widgets/failed_saves.h"
#include "app/widgets/list_hold.h"
#include "app/widgets/busy_keys.h"
#include "app/widgets/shell_page.h"
#include "core/common/guid.h"
#include "core/common/types.h"
#include "core/entities/field_service.h"
#include "core/scheduling/hidden_meetings.h"
#include "core/scheduling/meeting_time_row.h"
#include "core/storage/repository_provider.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace tavrel::core::storage {
class FieldServiceRepositoryProvider;
}
namespace tavrel::app {
class SerialWork;
}
namespace tavrel::app {
using core::storage::FieldServiceRepositoryProvider;
}
namespace tavrel::core::storage {
class IRidedorudureRepository;
}

namespace tavrel::app::meeting_times {

class MeetingTimesPage final : public QWidget, public widgets::ShellPage {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("Meeting Times");
    static inline const QString kHeaderText = QStringLiteral("The weekly meetings for field service and the groups that meet");
    static inline const QString kAddText = QStringLiteral("Add Meeting Time");
    static inline const QString kCloseText = QStringLiteral("Close");
    static inline const QString kDayText = QStringLiteral("Day");
    static inline const QString kStartText = QStringLiteral("Start");
    static inline const QString kEmptyText = QStringLiteral("No meeting times yet. Add one to start.");
    static inline const QString kTimeHint = QStringLiteral("HH:MM");
    // "1 meeting time", "2 meeting times".
    static QString CountText(std::size_t count);
    static inline const QString kNoTimesText = QStringLiteral("No meeting times saved.");
    static inline const QString kPendingText = QStringLiteral("Unsaved changes: press Save to keep them.");
    static inline const QString kUnsavedInputText = QStringLiteral("meeting times added, changed or removed");
    static inline const QString kSavedPrefix = QStringLiteral("Saved: ");
    static inline const QString kLoadingText = QStringLiteral("Loading\u2026");
    static inline const QString kSavingText = QStringLiteral("Saving\u2026");
    static inline const QString kInvalidTimeTitle = QStringLiteral("Invalid time");
    static inline const QString kSameStartTitle = QStringLiteral("One meeting in two rows");
    // "Meeting time added: Saturday 09:00, No groups, row 3 of 3. Press Save to keep it."
    static QString AddedText(const core::scheduling::MeetingTimeRow& row, std::size_t count);
    // "Meeting time Saturday 09:00 removed: 2 meeting times left. Press Save to keep the change."
    static QString RemovedText(const core::scheduling::MeetingTimeRow& row, std::size_t left);
    static inline const QString kNoGroupsTitle = QStringLiteral("No groups");
    static inline const QString kNoGroupsMessage = QStringLiteral("There are no field-service groups yet. Add them on the Groups page.");

    explicit MeetingTimesPage(FieldServiceRepositoryProvider& provider, QWidget* parent = nullptr);

    void HoldRows(bool held) override { hold_.Set(held); }
    void StopForClose(std::function<void(std::vector<widgets::FailedSave> failures)> ended,
                      std::stop_token end) override;
    // A row added or changed since the last read, or a removal, that no save has taken yet.
    QString UnsavedInput() const override;
    bool SaveUnsaved() override;
    ~MeetingTimesPage() override;

    // Shows a new page as a window-modal dialog over `parent`; `closed` runs once, when that window closes.
    static MeetingTimesPage* ShowAsDialog(FieldServiceRepositoryProvider& provider, QWidget* parent,
                                          std::function<void()> closed);

    void Load();
    bool IsBusy() const { return busy_; }
    int RowCount() const { return static_cast<int>(rows_.size()); }
    core::scheduling::MeetingTimeRow& RowAt(int index) { return rows_[static_cast<std::size_t>(index)]->row; }
    QWidget* RowWidget(int index) const { return rows_[static_cast<std::size_t>(index)]->widget; }
    const std::vector<Guid>& RemovedIds() const { return removedIds_; }
    QLabel* StatusLabel() const { return status_; }
    QPushButton* AddButton() const { return add_; }
    QPushButton* SaveButton() const { return save_; }
    QPushButton* CloseButton() const { return close_; }
    bool ShowsEmptyText() const;

Q_SIGNALS:
    void Loaded();
    void Saved();

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Entry {
        core::scheduling::MeetingTimeRow row;
        QWidget* widget = nullptr;
    };
    struct Snapshot {
        std::vector<core::entities::ServiceGroup> groups;
        std::vector<core::entities::FieldServiceMeetingTime> times;
        core::scheduling::StoredMeetings filled;
    };

    static Snapshot ReadSnapshot(core::storage::IRidedorudureRepository& repo);
    void OnAdd();
    void OnRemove(Entry* entry);
    void OnGroups(Entry* entry);
    // False when a time is refused (told), or the user kept the filled meetings it would hide in view, and
    // nothing was queued.
    bool OnSave();
    // ". Rows 2 and 3 are both Saturday 09:00: ..." for shown rows at one weekday and start, else empty.
    QString MergeText() const;
    // Tells the refusal, then gives the keys to the row's start, which says why.
    void Refuse(const Entry& entry, const QString& title, const QString& why);
    bool ConfirmHiddenMeetings(const std::vector<core::entities::FieldServiceMeetingTime>& times);
    void Read(bool keepEdits);
    void Apply(Snapshot snapshot);
    void ApplyKeepingEdits(Snapshot snapshot);
    void ShowRows(std::vector<core::scheduling::MeetingTimeRow> rows,
                  const std::vector<core::entities::FieldServiceMeetingTime>& read);
    void AddRow(core::scheduling::MeetingTimeRow row);
    QWidget* BuildRowWidget(Entry* entry);
    // The names of the row's fields and buttons to assistive technology, which say the meeting time they are of.
    static void NameRow(const Entry& entry);
    void OrderTabStops();
    void SetBusy(bool busy, const QString& text);
    void UpdateEmpty();

    FieldServiceRepositoryProvider& provider_;
    std::vector<std::unique_ptr<Entry>> rows_;
    std::shared_ptr<const std::vector<core::entities::ServiceGroup>> groups_;
    std::vector<Guid> removedIds_;
    // The meeting times as last read, by id: what a row was read from, and its location, never shown.
    std::map<Guid, core::entities::FieldServiceMeetingTime> read_;
    // The filled dated meetings stored at the last read, by weekday and start time.
    core::scheduling::StoredMeetings filled_;
    bool busy_ = false;
    bool saving_ = false;  // a save is queued: what the rows hold is on its way
    int loadGeneration_ = 0;
    core::storage::LoadedGeneration loaded_;

    QVBoxLayout* rowsLayout_ = nullptr;
    QStackedLayout* listOrEmpty_ = nullptr;
    QLabel* status_ = nullptr;
    QProgressBar* busyBar_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* close_ = nullptr;
    widgets::ListHold hold_;
    widgets::BusyKeys busyKeys_{this};
    SerialWork* work_ = nullptr;  // the saves, in order; a close lets them finish
    std::unique_ptr<widgets::FailedSaves> failedSaves_;
};

}  // namespace tavrel::app::meeting_times
