#include "app/dialogs/group_picker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "app/widgets/accessible_name.h"
#include "app/widgets/announcement.h"
#include "app/widgets/list_tab_stop.h"


namespace tavrel::app::dialogs {

GroupPickerPage::GroupPickerPage(const std::vector<core::entities::ServiceGroup>& groups,
                                 const std::vector<Guid>& preselected, QWidget* parent)
    : AnswerOnceDialog(parent) {
    setWindowTitle(kTitle);
    auto* hint = new QLabel(kHint, this);
    hint->setTextFormat(Qt::PlainText);
    hint->setWordWrap(true);
    hint->setContentsMargins(18, 12, 18, 12);
    Frame()->addWidget(hint);

    list_ = new QListWidget(this);
    // The highlight follows the keys and shows the group that Space ticks.
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The boxes stand in from the list's edge by the padding its names keep.
    list_->setStyleSheet(QStringLiteral("QListWidget{padding-left:10px;}"));
    // Group 2 before Group 10, whatever order the caller keeps.
    std::vector<core::entities::ServiceGroup> ordered(groups);
    core::entities::SortInNaturalOrder(ordered);
    for (const auto& group : ordered) {
        auto* item = new QListWidgetItem(QString::fromStdString(group.Name.value_or(std::string())), list_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        bool checked = std::find(preselected.begin(), preselected.end(), group.Id) != preselected.end();
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        item->setSizeHint(QSize(0, 38));
        ids_.push_back(group.Id);
    }
    if (list_->count() > 0) list_->setCurrentRow(0);
    widgets::TellTickChanges(list_);
    // Each group says its state, kept current, and a tick's change is spoken where the keys are; reached, the
    // list says the group that has the keys.
    auto spoken = [](const QListWidgetItem* item) {
        return item->text() + (item->checkState() == Qt::Checked ? kTickedSpoken : kNotTickedSpoken);
    };
    for (int i = 0; i < list_->count(); ++i) list_->item(i)->setData(Qt::AccessibleTextRole, spoken(list_->item(i)));
    connect(list_, &QListWidget::itemChanged, this, [this, spoken](QListWidgetItem* item) {
        const QString text = spoken(item);
        if (item->data(Qt::AccessibleTextRole).toString() == text) return;
        item->setData(Qt::AccessibleTextRole, text);
        widgets::Announce(list_, text);
    });
    widgets::TellCurrentOnFocus(list_);
    Frame()->addWidget(list_, 1);

    QHBoxLayout* buttons = AddButtonRow();
    cancel_ = AddButton(buttons, widgets::kCancelText, false);
    done_ = AddButton(buttons, kDoneText, true);
    // Return, in the list too, presses Done; Space ticks the highlighted group.
    done_->setDefault(true);
    connect(cancel_, &QPushButton::clicked, this, [this] { Complete(std::nullopt); });
    connect(done_, &QPushButton::clicked, this, [this] {
        std::vector<Guid> chosen;
        for (int i = 0; i < list_->count(); ++i)
            if (list_->item(i)->checkState() == Qt::Checked) chosen.push_back(ids_[static_cast<std::size_t>(i)]);
        Complete(std::move(chosen));
    });
    resize(420, 480);
}

void GroupPickerPage::Complete(std::optional<std::vector<Guid>> ids) {
    if (!BeginAnswer()) return;
    result_ = std::move(ids);
    QDialog::done(result_ ? QDialog::Accepted : QDialog::Rejected);
}

std::optional<std::vector<Guid>> GroupPickerPage::ShowModal() {
    exec();
    return result_;
}

void GroupPickerPage::Show(std::function<void(std::optional<std::vector<Guid>>)> done) {
    setAttribute(Qt::WA_DeleteOnClose);
    connect(this, &QDialog::finished, this, [this, done = std::move(done), called = false]() mutable {
        if (std::exchange(called, true)) return;
        done(result_);
    });
    open();
}

}  // namespace tavrel::app::dialogs
