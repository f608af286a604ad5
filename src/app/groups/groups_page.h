#pragma once
// The groups page: the field-service groups with their member counts on the left, the open group's name and
// members with their roles on the right; adding, renaming and deleting groups. Loads on every appearing; all
// store work runs off the main thread, one piece at a time.
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

#include "app/widgets/failed_saves.h"
#include "app/widgets/list_hold.h"
#include "app/services/serial_work.h"
#include "app/resources/resource_tables.h"
#include "app/widgets/busy_keys.h"
#include "app/widgets/shell_page.h"
#include "core/common/clock.h"
#include "core/people/groups.h"
#include "core/storage/repository_provider.h"

class QLabel;
class QLineEdit;
class QListWidget;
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

namespace tavrel::app::groups {

class MemberListView;

class GroupsPage final : public QWidget, public widgets::ShellPage {
public:
    static inline const QString kTitle = QStringLiteral("Groups");

    GroupsPage(FieldServiceRepositoryProvider& provider, dialogs::IDialogs& dialogs,
               std::shared_ptr<const IClock> clock = SystemClock::Shared(), QWidget* parent = nullptr);

    void HoldRows(bool held) override { hold_.Set(held); }
    // The group's save or deletion already queued still runs; the failures are those not read yet in the status
    // line.
    void StopForClose(std::function<void(std::vector<widgets::FailedSave> failures)> ended,
                      std::stop_token end) override;

    const std::vector<core::people::GroupRow>& Rows() const { return rows_; }
    const std::vector<core::people::MemberRow>& Members() const { return members_; }
    const std::optional<core::people::GroupRow>& OpenRow() const { return open_; }
    bool IsNewGroup() const { return newGroup_; }
    bool IsIdle() const { return work_->IsIdle(); }

    QListWidget* GroupList() const { return groupList_; }
    MemberListView* MemberList() const { return memberList_; }
    QLabel* StatusLabel() const { return status_; }
    QLabel* EmptyState() const { return emptyState_; }
    QWidget* DetailPanel() const { return detail_; }
    QLineEdit* NameEntry() const { return name_; }
    QLabel* MemberCountLabel() const { return memberCount_; }
    QLabel* MembersNote() const { return membersNote_; }
    QPushButton* AddButton() const { return add_; }
    QPushButton* SaveButton() const { return save_; }
    QPushButton* DeleteButton() const { return delete_; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Reloads, then opens the group `reselect` picks from the new rows (none: no group is open).
    using Reselect = std::function<const core::people::GroupRow*(const std::vector<core::people::GroupRow>&)>;
    QWidget* BuildGroupPane();
    QWidget* BuildDetailPane();
    void Load();
    void Apply(core::people::GroupsLoad load, const Reselect& reselect);
    void ShowEmptyState();
    void Open(int row);
    void ShowDetail(const std::optional<Guid>& groupId);
    void OnAddClicked();
    void OnSaveClicked();
    void OnDeleteClicked();
    void SetWriting(bool writing);
    void FollowTheme();

    FieldServiceRepositoryProvider& provider_;
    dialogs::IDialogs& dialogs_;
    std::shared_ptr<const IClock> clock_;
    core::storage::LoadedGeneration loaded_;
    SerialWork* work_;
    widgets::BusyKeys busyKeys_{this};
    core::scheduling::FieldServiceEligibility eligibility_;
    std::vector<core::entities::Person> people_;
    std::vector<core::people::GroupRow> rows_;
    std::vector<core::people::MemberRow> members_;
    std::optional<core::people::GroupRow> open_;
    bool newGroup_ = false;
    std::optional<resources::Theme> theme_;

    QPushButton* delete_;
    QPushButton* add_;
    QListWidget* groupList_;
    QLabel* status_;
    QProgressBar* busy_;
    QLabel* emptyState_;
    QWidget* detail_;
    QLineEdit* name_;
    QPushButton* save_;
    QLabel* memberCount_;
    QLabel* membersNote_;
    MemberListView* memberList_;
    QLabel* membersEmpty_;
    QLabel* groupsEmpty_;
    widgets::ListHold hold_;
    std::unique_ptr<widgets::FailedSaves> failedSaves_;
};

}  // namespace tavrel::app::groups
