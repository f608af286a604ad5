/*
 * Shows the groups on the left and the open group's name and members on the right, and lets the
 * user add, rename and delete groups. Storage is read and written in jobs queued on work_; a
 * finished job hands a fresh GroupsLoad to Apply, which replaces the cached rows, people and
 * eligibility, refills the list and opens a row or shows the hint. Two members tell what the right
 * side shows: open_ holds a copy of the open group, newGroup_ marks the form for a new one, and
 * with neither set the hint is shown. List signals are blocked wherever code moves the selection
 * itself, so that Open runs when the code means it to.
 */
#include "app/services/failure_report.h"
#include "app/groups/groups_page.h"

#include <QEvent>
#include <QPalette>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>

#include <algorithm>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <utility>

#include "app/widgets/dialog_frame.h"
#include "app/dialogs/dialogs.h"
#include "app/groups/group_row_delegate.h"
#include "app/groups/member_list_view.h"
#include "app/widgets/list_tab_stop.h"
#include "app/widgets/page_look.h"
#include "app/widgets/page_style.h"
#include "app/resources/resource_tables.h"
#include "app/resources/theme.h"
#include "core/storage/repository_provider.h"
#include "app/widgets/selectable_row.h"
#include "core/people/people_texts.h"

namespace tavrel::app::groups {

using core::people::GroupRow;
using core::people::GroupsLoad;
using widgets::ToQString;

namespace {

QLabel* TextLabel(const QString& text, QWidget* parent, const char* name, std::string_view colour,
                  std::string_view size) {
    QLabel* label = widgets::PlainLabel(text, parent, name);
    widgets::SetText(label, colour, size);
    return label;
}

QPushButton* RoundButton(const QString& text, const char* name, std::string_view fill, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    widgets::SetRoundButton(button, "IconButtonSize", "IconButtonCornerRadius", fill, widgets::kIconSize);
    return button;
}

}  // namespace

GroupsPage::GroupsPage(FieldServiceRepositoryProvider& provider, dialogs::IDialogs& dialogs,
                       std::shared_ptr<const IClock> clock, QWidget* parent)
    : QWidget(parent), provider_(provider), dialogs_(dialogs), clock_(std::move(clock)), work_(new SerialWork(this)) {
    setWindowTitle(kTitle);
    setObjectName(QStringLiteral("groupsPage"));
    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    // The two Build calls create the widgets that the connections, the tab order, hold_ and
    // failedSaves_ below refer to, so they come first.
    root->addWidget(BuildGroupPane());
    auto* divider = new QFrame(this);
    divider->setObjectName(QStringLiteral("divider"));
    divider->setFixedWidth(1);
    widgets::SetBackground(divider, widgets::kDivider);
    root->addWidget(divider);
    // The stretch gives this pane all the width the group pane (fixed at 320) and the divider (1)
    // leave: 679 pixels of a page 1000 wide.
    root->addWidget(BuildDetailPane(), 1);

    connect(groupList_, &QListWidget::currentRowChanged, this, [this](int row) { Open(row); });
    // The row the keys stand on after a deletion is not open yet: Return or a click opens it.
    for (auto signal : {&QListWidget::itemActivated, &QListWidget::itemClicked})
        connect(groupList_, signal, this, [this](QListWidgetItem* item) {
            // A click that changes the current row has already opened it through
            // currentRowChanged; testing open_ keeps the same click from opening it twice and
            // resetting the name being typed.
            if (!open_) Open(groupList_->row(item));
        });
    connect(add_, &QPushButton::clicked, this, [this] { OnAddClicked(); });
    connect(save_, &QPushButton::clicked, this, [this] { OnSaveClicked(); });
    // Return in the name field reaches OnSaveClicked even while the Save button is disabled, which
    // is why that method tests the button itself.
    connect(name_, &QLineEdit::returnPressed, this, [this] { OnSaveClicked(); });
    connect(delete_, &QPushButton::clicked, this, [this] { OnDeleteClicked(); });
    connect(work_, &SerialWork::BusyChanged, busy_, &QWidget::setVisible);
    groupList_->hide();
    setTabOrder(groupList_, name_);
    setTabOrder(name_, save_);
    setStyleSheet(widgets::PageGeometrySheet());
    hold_ = widgets::ListHold({groupList_, memberList_});
    failedSaves_ = std::make_unique<widgets::FailedSaves>(status_);
}

// The groups with their counts under a band with the add and delete buttons, then the status line.
QWidget* GroupsPage::BuildGroupPane() {
    auto* pane = new QFrame(this);
    pane->setObjectName(QStringLiteral("groupPane"));
    pane->setFixedWidth(320);
    widgets::SetBackground(pane, widgets::kPanelBackground);
    auto* paneLayout = new QVBoxLayout(pane);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    paneLayout->setSpacing(0);
    auto* bar = new QFrame(pane);
    bar->setObjectName(QStringLiteral("headerBand"));
    bar->setFixedHeight(52);
    widgets::SetBackground(bar, widgets::kHeaderBackground);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(14, 0, 8, 0);
    barRow->setSpacing(6);
    QLabel* heading = TextLabel(QStringLiteral("Field-service groups"), bar, "heading", widgets::kPrimaryText,
                                widgets::kNameSize);
    barRow->addWidget(heading, 1);
    delete_ = RoundButton(widgets::kRemoveGlyph, "deleteButton", widgets::kDanger, bar);
    delete_->setAccessibleName(QStringLiteral("Delete group"));
    delete_->hide();
    add_ = RoundButton(QStringLiteral("+"), "roundAddButton", "AccentGreen", bar);
    add_->setAccessibleName(QStringLiteral("Add group"));
    barRow->addWidget(delete_);
    barRow->addWidget(add_);
    paneLayout->addWidget(bar);

    groupList_ = new QListWidget(pane);
    groupList_->setObjectName(QStringLiteral("groupList"));
    groupList_->setAccessibleName(QStringLiteral("Field-service groups"));
    groupList_->setSelectionMode(QAbstractItemView::SingleSelection);
    groupList_->setFrameShape(QFrame::NoFrame);
    groupList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The view may measure one row and use its size for the rest; this holds because
    // GroupRowDelegate::sizeHint depends on the font and not on the row's content.
    groupList_->setUniformItemSizes(true);
    // A view does not own its delegate, so the list is made its parent and deletes it.
    groupList_->setItemDelegate(new GroupRowDelegate(groupList_));
    // Reached by the keys, the list stands on the open group (the first when none is) and says it.
    widgets::MakeListTabStop(groupList_, [this] {
        return groupList_->model()->index(open_ ? std::max(0, groupList_->currentRow()) : 0, 0);
    });
    // Needs groupList_ to exist; later calls come from changeEvent.
    FollowTheme();
    paneLayout->addWidget(groupList_, 1);
    groupsEmpty_ = widgets::PlainLabel(QStringLiteral("No groups yet."), pane, "emptyText");
    groupsEmpty_->setContentsMargins(14, 14, 14, 14);
    resources::SetStyle(groupsEmpty_, "HintLabel");
    groupsEmpty_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    paneLayout->addWidget(groupsEmpty_, 1);
    groupsEmpty_->hide();  // until a load says so
    busy_ = widgets::MakeBusyIndicator(pane);
    paneLayout->addWidget(busy_);
    status_ = widgets::MakeStatusLabel(pane, QMargins(14, 6, 14, 6));
    paneLayout->addWidget(status_);
    return pane;
}

// The open group's name with its save button, and its members under their count; a hint while none is open.
QWidget* GroupsPage::BuildDetailPane() {
    auto* detailPane = new QWidget(this);
    auto* grid = new QGridLayout(detailPane);
    grid->setContentsMargins(24, 20, 24, 20);
    grid->setVerticalSpacing(0);
    emptyState_ = TextLabel(QStringLiteral("Choose a group on the left, or add one."), detailPane, "emptyState",
                            widgets::kMutedText, widgets::kLargeSize);
    emptyState_->setAlignment(Qt::AlignCenter);
    emptyState_->setWordWrap(true);
    emptyState_->setContentsMargins(40, 0, 40, 0);
    // The hint spans rows 0 to 3, the same cells as the name form, the count, the note and the
    // members. ShowEmptyState and ShowDetail therefore hide one side whenever they show the other.
    grid->addWidget(emptyState_, 0, 0, 4, 1);

    detail_ = new QWidget(detailPane);
    detail_->setObjectName(QStringLiteral("detailPanel"));
    auto* detailLayout = new QVBoxLayout(detail_);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    detailLayout->setSpacing(6);
    QLabel* caption =
        TextLabel(QStringLiteral("Group name"), detail_, "caption", widgets::kSecondaryText, widgets::kBodySize);
    detailLayout->addWidget(caption);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(10);
    name_ = new QLineEdit(detail_);
    name_->setObjectName(QStringLiteral("nameEntry"));
    name_->setPlaceholderText(QStringLiteral("Name of the group"));
    resources::SetLocal(name_, resources::LocalProperty::FontSize, widgets::kLargeSize);
    caption->setBuddy(name_);
    save_ = new QPushButton(QStringLiteral("Save"), detail_);
    save_->setObjectName(QStringLiteral("saveButton"));
    save_->setAccessibleName(QStringLiteral("Save the group name"));
    resources::SetStyle(save_, "CompactButton");
    nameRow->addWidget(name_, 1);
    nameRow->addWidget(save_);
    detailLayout->addLayout(nameRow);
    detail_->hide();
    grid->addWidget(detail_, 0, 0);

    memberCount_ = TextLabel(QStringLiteral("Members"), detailPane, "memberCountLabel", widgets::kPrimaryText,
                             widgets::kLargeSize);
    // The page's sheet frames its labels, and a framed label indents its text: the count and its note stand on
    // the edge of the name field and the list.
    memberCount_->setIndent(0);
    memberCount_->hide();
    grid->addWidget(memberCount_, 1, 0);
    membersNote_ = TextLabel(QStringLiteral("A person's group is chosen on the people page."), detailPane,
                             "membersNote", widgets::kMutedText, widgets::kSmallSize);
    membersNote_->setIndent(0);
    membersNote_->hide();
    grid->addWidget(membersNote_, 2, 0);
    auto* members = new QWidget(detailPane);
    auto* membersLayout = new QVBoxLayout(members);
    membersLayout->setContentsMargins(0, 0, 0, 0);
    memberList_ = new MemberListView(members);
    memberList_->setAccessibleName(QStringLiteral("Members"));
    membersLayout->addWidget(memberList_, 1);
    membersEmpty_ = widgets::PlainLabel(QStringLiteral("Nobody is in this group yet."), members, "emptyText");
    membersEmpty_->setContentsMargins(0, 10, 0, 10);
    resources::SetStyle(membersEmpty_, "HintLabel");
    membersEmpty_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    membersLayout->addWidget(membersEmpty_, 1);
    memberList_->hide();
    membersEmpty_->hide();
    grid->addWidget(members, 3, 0);
    // Spare height goes to the members' row, so the form, the count and the note stay together at
    // the top.
    grid->setRowStretch(3, 1);
    return detailPane;
}

// Gives the list the palette and row style of the current theme, and does nothing when that theme
// is already applied. theme_ is set before the list is touched, so a style change raised by this
// work finds the themes equal and ends at the test.
void GroupsPage::FollowTheme() {
    const resources::Theme theme = resources::CurrentTheme();
    if (theme_ == theme) return;
    theme_ = theme;
    // The highlight follows the surface the list is drawn on.
    QPalette palette = groupList_->palette();
    palette.setColor(QPalette::Base, resources::ThemeColor(widgets::kPanelBackground, theme));
    groupList_->setPalette(palette);
    ApplySelectableRowStyle(groupList_);
}

void GroupsPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::StyleChange) FollowTheme();
}

void GroupsPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The groups stand while nothing was saved since.
    if (!event->spontaneous() && !loaded_.IsUnchanged(provider_)) Load();
}

void GroupsPage::StopForClose(std::function<void(std::vector<widgets::FailedSave> failures)> ended,
                              std::stop_token end) {
    StopWorkForClose(*work_, *failedSaves_, std::move(ended), std::move(end));
}

void GroupsPage::Load() {
    // Taken before the job is queued: a save that lands while the groups are being read leaves
    // this stamp behind the provider's, so the result does not pass for newer than it is.
    const auto stamp = core::storage::LoadedGeneration::Now(provider_);
    work_->Queue([provider = &provider_] { return core::people::LoadGroups(*provider->GetRepository()); },
                 [this, stamp](GroupsLoad load) {
                     loaded_.Loaded(stamp);
                     // Read when the load arrives, not when it was queued, so a group the user
                     // opened in the meantime stays open. If that group is no longer among the
                     // rows, the lambda returns null and Apply shows the hint.
                     const std::optional<Guid> previous = open_ ? std::optional<Guid>(open_->Id) : std::nullopt;
                     Apply(std::move(load), [previous](const std::vector<GroupRow>& rows) -> const GroupRow* {
                         for (const GroupRow& r : rows)
                             if (previous && r.Id == *previous) return &r;
                         return nullptr;
                     });
                 },
                 [this](std::exception_ptr e) {
                     loaded_.Forget();
                     // A failed load leaves rows_ and the list as they were, so groups from an
                     // earlier load stay usable under the failure text.
                     if (rows_.empty()) groupsEmpty_->hide();  // not empty: unknown
                     widgets::ShowFailureText(
                         status_, QStringLiteral("The groups could not be loaded: %1").arg(FailureText(e)));
                 },
                 true);
}

// Takes over a finished load and redraws both panes. `reselect` gets the new rows and returns the
// one to open, or null for none; an empty function means none too. The pointer must point into the
// vector it was given, because the list row is computed from it.
void GroupsPage::Apply(GroupsLoad load, const Reselect& reselect) {
    eligibility_ = std::move(load.Eligibility);
    people_ = std::move(load.People);
    rows_ = std::move(load.Rows);
    {
        // rows_ already holds the new groups while the list still holds the old ones; a row number
        // signalled during the refill would make Open read a group that does not belong to it.
        QSignalBlocker block(groupList_);
        groupList_->clear();
        for (const GroupRow& row : rows_) {
            const QString name = QString::fromStdString(row.Name);
            const QString count = QString::fromStdString(row.MemberCountLabel());
            auto* item = new QListWidgetItem(name, groupList_);
            item->setData(GroupRowDelegate::kCountRole, count);
            // The item's text is the name alone and the count is painted from its own role, so the
            // spoken text has to join the two.
            item->setData(Qt::AccessibleTextRole, name + QStringLiteral(", ") + count);
        }
    }
    groupList_->setVisible(!rows_.empty());
    groupsEmpty_->setVisible(rows_.empty());
    status_->setText(ToQString(core::people::GroupCountText(rows_.size())) + QStringLiteral(" \u00B7 ") +
                     ToQString(core::people::PeopleCountText(static_cast<std::size_t>(load.Ungrouped))) +
                     QStringLiteral(" without a group"));
    const GroupRow* pick = reselect ? reselect(rows_) : nullptr;
    if (!pick) {
        ShowEmptyState();
        return;
    }
    // The distance from the first element is the row number, since items were added in the order
    // of rows_: a pointer to the third group gives 2.
    const int index = static_cast<int>(pick - rows_.data());
    {
        // Blocked so that the group is opened once, by the call below, and not by
        // currentRowChanged as well.
        QSignalBlocker block(groupList_);
        groupList_->setCurrentRow(index);
    }
    Open(index);  // always redraws the members, also when the same row is selected again
}

// Leaves the list's current row alone, so a row can be current while no group is open.
// OnSaveClicked and OnDeleteClicked do nothing to storage in this state.
void GroupsPage::ShowEmptyState() {
    open_.reset();
    newGroup_ = false;
    emptyState_->show();
    detail_->hide();
    delete_->hide();
    memberCount_->hide();
    membersNote_->hide();
    memberList_->hide();
    membersEmpty_->hide();
}

void GroupsPage::Open(int row) {
    // Also takes the -1 that the list signals when it has no current row; what is open then stays
    // open.
    if (row < 0 || row >= static_cast<int>(rows_.size())) return;
    // A copy, so open_ stays valid when Apply replaces rows_.
    open_ = rows_[static_cast<std::size_t>(row)];
    newGroup_ = false;
    name_->setText(QString::fromStdString(open_->Name));
    ShowDetail(open_->Id);
}

// Shows the form for an existing group, or for a new one when `groupId` is absent. A new group has
// no members and cannot be deleted, so the count, the note, the list and the delete button stay
// hidden for it. The name field is left to the callers, who fill or clear it first.
void GroupsPage::ShowDetail(const std::optional<Guid>& groupId) {
    emptyState_->hide();
    detail_->show();
    const bool existing = groupId.has_value();
    delete_->setVisible(existing);
    memberCount_->setVisible(existing);
    membersNote_->setVisible(existing);
    members_.clear();
    if (!existing) {
        memberList_->SetMembers(members_);
        memberList_->hide();
        membersEmpty_->hide();
        return;
    }
    // Worked out from the people and eligibility of the last load without reading storage, so
    // moving through the groups queues no job.
    members_ = core::people::MembersOf(*groupId, people_, eligibility_);
    // A model reset, painted by the delegate: no widget per member, so a group of thousands opens at once.
    memberList_->SetMembers(members_);
    memberList_->setVisible(!members_.empty());
    membersEmpty_->setVisible(members_.empty());
    memberCount_->setText(QStringLiteral("Members: %1").arg(members_.size()));
}

void GroupsPage::OnAddClicked() {
    {
        QSignalBlocker block(groupList_);
        groupList_->clearSelection();
        // Without a current row, a click on the group that was open before counts as a change:
        // from -1 back to 2, say, currentRowChanged fires and Open leaves the new-group form.
        groupList_->setCurrentRow(-1);
    }
    open_.reset();
    newGroup_ = true;
    name_->clear();
    ShowDetail(std::nullopt);
    // Comes after ShowDetail, because the field cannot take the focus while its panel is hidden.
    name_->setFocus();
}

// The disabled buttons double as the mark that a write is under way: OnSaveClicked and
// OnDeleteClicked test them before starting. Each way out of a write, whether success, failure or
// a declined question, has to call this with false, or both buttons stay disabled.
void GroupsPage::SetWriting(bool writing) {
    busyKeys_.Toggle(writing, [&] {
        save_->setEnabled(!writing);
        delete_->setEnabled(!writing);
    });
}

void GroupsPage::OnSaveClicked() {
    // The trimmed name is what gets saved and searched for afterwards: "  North " becomes "North",
    // and a name of blanks counts as missing.
    const std::string name = Trim(name_->text().toStdString());
    if (name.empty()) {
        dialogs_.ShowMessage(this, QStringLiteral("Group name"), ToQString(core::people::kMissingNameText));
        return;
    }
    if (!newGroup_ && !open_) return;
    if (!save_->isEnabled()) return;
    SetWriting(true);
    // Absent for a new group. Fixed here, so opening another group while the job waits does not
    // redirect the name to it.
    const std::optional<Guid> openId = open_ ? std::optional<Guid>(open_->Id) : std::nullopt;
    work_->QueueSave(
        [provider = &provider_, openId, name, clock = clock_](std::stop_token stop) {
            auto repository = provider->GetRepository();
            core::people::SaveGroupName(*repository, openId, name, *clock, stop);
            // Loaded in the same job, after the save, so the rows handed back already contain the
            // new name.
            return core::people::LoadGroups(*repository);
        },
        [this, name](GroupsLoad load) {
            SetWriting(false);
            newGroup_ = false;
            Apply(std::move(load), [name](const std::vector<GroupRow>& rows) {
                // Found by name because the job returns no id for a group it has just created.
                return core::people::FirstRowNamed(rows, name);
            });
        },
        [this](std::exception_ptr e) {
            // The form is left as it is, with the typed name, open_ and newGroup_ unchanged, so
            // pressing Save again repeats the attempt.
            SetWriting(false);
            failedSaves_->Show(QStringLiteral("The group was not saved"), FailureText(e));
        },
        true);
}

// Deletes in two jobs with a question between them: the first reads what names the group, its
// result handler asks, and a yes queues the second, which deletes and reloads. The buttons are
// locked from before the first job until the end, so no save or second deletion starts from this
// page while the question is open.
void GroupsPage::OnDeleteClicked() {
    if (!open_ || !delete_->isEnabled()) return;
    // A copy, so the question and the deletion concern the group that was open at the click, even
    // if another is opened or the rows are replaced before the answer.
    const GroupRow row = *open_;
    SetWriting(true);
    const auto failed = [this](std::exception_ptr e) {
        SetWriting(false);
        failedSaves_->Show(QStringLiteral("The group was not deleted"), FailureText(e));
    };
    // The question says what the meeting times that name the group keep, as they are stored now.
    work_->Queue(
        [provider = &provider_, id = row.Id] { return core::people::MeetingTimesNaming(*provider->GetRepository(), id); },
        [this, row, failed](core::people::GroupUse use) {
            const QString question = ToQString(core::people::DeleteGroupQuestion(row.Name, row.MemberCount, use));
            if (!dialogs_.Confirm(this, QStringLiteral("Delete group"), question, widgets::kDeleteText,
                                  widgets::kCancelText, dialogs::ConfirmLook::Destructive)) {
                SetWriting(false);
                return;
            }
            work_->QueueSave(
                [provider = &provider_, id = row.Id, clock = clock_](std::stop_token stop) {
                    auto repository = provider->GetRepository();
                    core::people::DeleteGroup(*repository, id, *clock, stop);
                    return core::people::LoadGroups(*repository);
                },
                [this, at = groupList_->currentRow(), name = ToQString(row.Name)](GroupsLoad load) {
                    SetWriting(false);
                    ShowEmptyState();
                    // Must run before StandAfterRemoval: it refills the list and writes the new
                    // counts into status_, whose text is part of the message below. With no
                    // reselect it opens nothing.
                    Apply(std::move(load), {});
                    // The keys on the group that took its place, else on Add group, which stays closed until
                    // an arrow opens one; the deletion said with what the list now holds.
                    QSignalBlocker closed(groupList_);
                    widgets::StandAfterRemoval(groupList_, std::max(at, 0), 0, add_,
                                               QStringLiteral("%1 was deleted. %2.").arg(name, status_->text()));
                },
                failed, true);
        },
        failed);
}

}  // namespace tavrel::app::groups
