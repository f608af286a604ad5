#pragma once
// The people page: one editable row per person who is not removed (group, hosting, technician, conductor and
// public witnessing, each saved as soon as it changes), a live search, adding, removing and importing people.
// All store work runs off the main thread, one piece at a time.
#include <QWidget>

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "app/widgets/serial_work.h"
#include "core/common/clock.h"
#include "core/people/people_edits.h"
#include "core/storage/repository_provider.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tavrel::core::storage {
class FieldServiceRepositoryProvider;
}
namespace tavrel::app {
using core::storage::FieldServiceRepositoryProvider;
namespace dialogs {
class IDialogs;
class MenuPicker;
}  // namespace dialogs
namespace widgets {
class ElidedLabel;
}
}  // namespace tavrel::app

namespace tavrel::app::people {

// The view of one row; the page keeps the values.
struct PersonRowView {
    QWidget* Row = nullptr;
    widgets::ElidedLabel* Name = nullptr;
    widgets::ElidedLabel* Address = nullptr;
    dialogs::MenuPicker* Group = nullptr;
    std::map<core::people::PersonField, QCheckBox*> Checks;
    QPushButton* Remove = nullptr;
};

class PeoplePage final : public QWidget {
public:
    static inline const QString kTitle = QStringLiteral("People");

    PeoplePage(FieldServiceRepositoryProvider& provider, dialogs::IDialogs& dialogs,
               std::shared_ptr<const IClock> clock = SystemClock::Shared(), QWidget* parent = nullptr);

    // The rows of the latest load, with the values they show.
    const std::vector<core::people::PersonRow>& Rows() const { return rows_; }
    const core::people::GroupCatalog& Groups() const { return groups_; }
    const std::vector<PersonRowView>& Views() const { return views_; }
    // The index of the row of that person, or -1.
    int RowOf(const Guid& personId) const;
    bool IsRowShown(int index) const;
    bool IsIdle() const { return work_->IsIdle(); }

    QLineEdit* SearchEntry() const { return search_; }
    QLabel* StatusLabel() const { return status_; }
    QLabel* EmptyText() const { return empty_; }
    QPushButton* AddButton() const { return add_; }
    QPushButton* ImportButton() const { return import_; }
    QProgressBar* BusyIndicator() const { return busy_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Load(std::function<void()> then = {});
    void Apply(core::people::PeopleLoad load);
    void ReloadGroups();
    void ApplyFilter();
    QString SummaryText() const;
    void ShowSummary();
    void BuildRows();
    // The name column as wide as the widest name (measured by BuildRows), within the room the address keeps.
    void FitNameColumn();
    static int TextWidth(QLabel* label, const QString& text);
    PersonRowView MakeRowView(int index, QWidget* block);
    void ShowRow(int index);
    void OnSettingChanged(int index, core::people::PersonField field, bool value, int groupIndex);
    void OnAddClicked();
    void OnRemoveClicked(int index);
    void OnImportClicked();
    void ShowFailure(const QString& lead, std::exception_ptr failure);

    FieldServiceRepositoryProvider& provider_;
    dialogs::IDialogs& dialogs_;
    std::shared_ptr<const IClock> clock_;
    widgets::SerialWork* work_;
    core::storage::LoadedGeneration loaded_;
    bool loading_ = false;
    int generation_ = 0;
    // Touched only by the serial work, never by two threads at once.
    std::shared_ptr<core::scheduling::FieldServiceEligibility> eligibility_;
    core::people::GroupCatalog groups_ = core::people::GroupCatalog::Empty();
    std::vector<core::people::PersonRow> rows_;    // what the rows show
    std::vector<core::people::PersonRow> stored_;  // what the store holds, as far as this page knows
    std::map<std::pair<int, core::people::PersonField>, int> pendingSaves_;
    std::vector<PersonRowView> views_;
    std::vector<QWidget*> blocks_;  // of the list, each holding the next run of rows
    int widestName_ = 0;        // of the names and the heading, in the names' font
    int nameColumnWidth_ = -1;  // as last set
    std::vector<bool> shown_;

    QLineEdit* search_;
    QPushButton* import_;
    QPushButton* add_;
    QLabel* nameHeading_ = nullptr;
    QLabel* addressHeading_ = nullptr;
    QScrollArea* list_;
    QWidget* listBody_;
    QVBoxLayout* rowsLayout_;
    QLabel* empty_;
    QProgressBar* busy_;
    QLabel* status_;
};

}  // namespace tavrel::app::people
