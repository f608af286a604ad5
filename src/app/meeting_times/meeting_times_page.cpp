#include "app/meeting_times/meeting_times_page.h"

#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QListWidget>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "app/dialogs/dialogs.h"
#include "app/dialogs/group_picker.h"
#include "app/services/background.h"
#include "core/storage/repository_provider.h"
#include "app/widgets/announcement.h"
#include "app/widgets/dialog_frame.h"
#include "app/widgets/drop_down.h"
#include "app/widgets/failed_saves.h"
#include "app/widgets/page_frame.h"
#include "app/widgets/page_style.h"
#include "app/widgets/plain_text.h"
#include "app/widgets/selectable_row.h"
#include "app/services/serial_work.h"
#include "app/widgets/time_field.h"
#include "core/common/clock.h"
#include "core/common/number_text.h"
#include "core/common/time_entry.h"
#include "core/scheduling/hidden_meetings.h"

namespace tavrel::app::meeting_times {

using core::entities::FieldServiceMeetingTime;
using core::scheduling::MeetingTimeRow;
using namespace widgets;

namespace {
constexpr std::initializer_list<int> kColumns = {170, 110, -1, 44};
}

MeetingTimesPage::Snapshot MeetingTimesPage::ReadSnapshot(core::storage::IRidedorudureRepository& repo) {
    Snapshot s;
    s.groups = repo.GroupsAndLinks().GetAllServiceGroups({});
    core::entities::SortInNaturalOrder(s.groups);  // the groups text and the chooser: Group 2 before Group 10
    s.times = repo.FieldService().GetAllFieldServiceMeetingTimes({});
    core::scheduling::SortMeetingTimes(s.times);
    s.filled = core::scheduling::ReadStoredMeetings(repo.Schedule(), {});
    return s;
}

QString MeetingTimesPage::CountText(std::size_t count) {
    return QString::fromStdString(tavrel::CountText(count, "meeting time", "meeting times"));
}

MeetingTimesPage::MeetingTimesPage(FieldServiceRepositoryProvider& provider, QWidget* parent)
    : QWidget(parent), provider_(provider), groups_(std::make_shared<const std::vector<core::entities::ServiceGroup>>()) {
    QVBoxLayout* root = PageRoot(this, kTitle, QStringLiteral("MeetingTimesPage"));
    QHBoxLayout* commands = TopBand(root, this, kHeaderText);
    add_ = RoleButton(kAddText, role::kPrimaryButton, this);
    add_->setObjectName(QStringLiteral("addButton"));
    commands->addWidget(add_);

    QFrame* headings = Band(role::kHeadingBand, 18, 8, this);
    auto* headingGrid = static_cast<QGridLayout*>(headings->layout());
    SetColumns(headingGrid, kColumns);
    int column = 0;
    for (const QString& text : {kDayText, kStartText, dialogs::GroupPickerPage::kTitle}) {
        auto* heading = PlainLabel(text, 0, headings);
        SetRole(heading, role::kHeading);
        headingGrid->addWidget(heading, 0, column++);
    }
    root->addWidget(headings);
    root->addWidget(Separator(this));

    auto* listArea = new QWidget(this);
    listOrEmpty_ = new QStackedLayout(listArea);
    auto* scroll = new QScrollArea(listArea);
    scroll->setObjectName(QStringLiteral("TimesList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Not a stop of its own: Tab goes through the rows' fields, which show where it is.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* content = new QWidget(scroll);
    rowsLayout_ = new QVBoxLayout(content);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(0);
    rowsLayout_->addStretch(1);
    scroll->setWidget(content);
    listOrEmpty_->addWidget(scroll);
    listOrEmpty_->addWidget(EmptyText(kEmptyText, listArea));
    root->addWidget(listArea, 1);

    QFrame* footer = Band(role::kHeadingBand, 18, 10, this);
    auto* footerGrid = static_cast<QGridLayout*>(footer->layout());
    footerGrid->setHorizontalSpacing(12);
    status_ = PlainLabel(QString(), 0, footer);
    status_->setObjectName(QStringLiteral("StatusLabel"));
    SetRole(status_, role::kStatus);
    status_->setWordWrap(true);
    footerGrid->addWidget(status_, 0, 0, Qt::AlignVCenter);
    busyBar_ = BusyBar(footer);
    work_ = new SerialWork(this);
    failedSaves_ = std::make_unique<widgets::FailedSaves>(status_);
    footerGrid->addWidget(busyBar_, 0, 1, Qt::AlignVCenter);
    close_ = RoleButton(kCloseText, role::kSecondaryButton, footer);
    close_->setObjectName(QStringLiteral("CloseButton"));
    close_->hide();
    save_ = RoleButton(kSaveText, role::kPrimaryButton, footer);
    save_->setObjectName(QStringLiteral("saveButton"));
    footerGrid->addWidget(close_, 0, 2);
    footerGrid->addWidget(save_, 0, 3);
    footerGrid->setColumnStretch(0, 1);
    root->addWidget(footer);

    connect(add_, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(save_, &QPushButton::clicked, this, [this] { OnSave(); });
    setTabOrder(add_, save_);
    ApplyPageStyle(this);
    listOrEmpty_->setCurrentIndex(0);  // the empty text waits for a load that says so
    hold_ = widgets::ListHold({scroll});
}

MeetingTimesPage::~MeetingTimesPage() = default;

void MeetingTimesPage::StopForClose(std::function<void(std::vector<widgets::FailedSave> failures)> ended,
                              std::stop_token end) {
    StopWorkForClose(*work_, *failedSaves_, std::move(ended), std::move(end));
}

QString MeetingTimesPage::UnsavedInput() const {
    if (saving_) return {};
    bool pending = !removedIds_.empty();
    for (const auto& entry : rows_) {
        auto read = read_.find(entry->row.Id());
        pending = pending || read == read_.end() || entry->row.ChangedFrom(read->second);
    }
    return pending ? kUnsavedInputText : QString();
}

bool MeetingTimesPage::SaveUnsaved() {
    if (saving_) return true;
    if (busy_) {
        // A read keeping the edits is running: the save goes first, and that read's rows are not shown.
        ++loadGeneration_;
        SetBusy(false, {});
    }
    return OnSave();
}

MeetingTimesPage* MeetingTimesPage::ShowAsDialog(FieldServiceRepositoryProvider& provider, QWidget* parent,
                                                 std::function<void()> closed) {
    auto* dialog = new QDialog(parent);
    dialog->setWindowTitle(kTitle);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* page = new MeetingTimesPage(provider, dialog);
    layout->addWidget(page);
    page->close_->show();
    connect(page->close_, &QPushButton::clicked, dialog, &QDialog::accept);
    // Completes once, when this window closes: a group chooser over it is a window of its own.
    auto done = std::make_shared<std::function<void()>>(std::move(closed));
    connect(dialog, &QDialog::finished, parent, [done] {
        if (!*done) return;
        auto call = std::exchange(*done, nullptr);
        call();
    });
    QSize size(900, 560);
    if (parent && parent->window()) size = size.boundedTo(parent->window()->size() - QSize(40, 40));
    dialog->resize(size);
    dialog->open();
    return page;
}

void MeetingTimesPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous() || busy_) return;
    // Groups and meeting times may have changed on other pages meanwhile; unsaved edits stay, unless a
    // restore or reset replaced the database they were made on.
    Read(loaded_.IsCurrent(provider_));
}

bool MeetingTimesPage::ShowsEmptyText() const { return listOrEmpty_->currentIndex() == 1; }

void MeetingTimesPage::SetBusy(bool busy, const QString& text) {
    busy_ = busy;
    busyBar_->setVisible(busy);
    busyKeys_.Toggle(busy, [&] {
        add_->setEnabled(!busy);
        save_->setEnabled(!busy);
        rowsLayout_->parentWidget()->setEnabled(!busy);
    });
    if (busy) status_->setText(text);
}

void MeetingTimesPage::UpdateEmpty() { listOrEmpty_->setCurrentIndex(rows_.empty() ? 1 : 0); }

void MeetingTimesPage::Load() { Read(false); }

void MeetingTimesPage::Read(bool keepEdits) {
    const int generation = ++loadGeneration_;
    const std::uint64_t database = provider_.Generation();
    SetBusy(true, kLoadingText);
    RunInBackground(
        this,
        [&provider = provider_] {
            return ReadSnapshot(*provider.GetRepository());
        },
        [this, generation, database, keepEdits](Snapshot s) {
            if (generation != loadGeneration_) return;
            loaded_.Loaded(database);
            SetBusy(false, {});
            if (keepEdits)
                ApplyKeepingEdits(std::move(s));
            else
                Apply(std::move(s));
            Q_EMIT Loaded();
        },
        [this, generation](std::exception_ptr e) {
            if (generation != loadGeneration_) return;
            SetBusy(false, {});
            if (rows_.empty()) listOrEmpty_->setCurrentIndex(0);  // not empty: unknown
            widgets::ShowFailureText(status_, FailureMessage(e));
            Q_EMIT Loaded();
        });
}

void MeetingTimesPage::Apply(Snapshot s) {
    filled_ = std::move(s.filled);
    groups_ = std::make_shared<const std::vector<core::entities::ServiceGroup>>(std::move(s.groups));
    removedIds_.clear();
    std::vector<MeetingTimeRow> rows;
    for (const auto& t : s.times) rows.emplace_back(t.Id, t.DayOfWeek, t.StartTime, t.GroupIds, groups_);
    ShowRows(std::move(rows), s.times);
    status_->setText(rows_.empty() ? kNoTimesText : CountText(rows_.size()) + MergeText());
}

QString MeetingTimesPage::MergeText() const {
    // Rows at one start that a sync, a restore or an older version stored: the user is told to merge them.
    std::vector<FieldServiceMeetingTime> shown;
    for (const auto& entry : rows_) {
        auto parsed = entry->row.ParseTime();
        if (!parsed) return {};  // the Save names that row first
        FieldServiceMeetingTime t;
        t.DayOfWeek = entry->row.Day();
        t.StartTime = *parsed;
        shown.push_back(std::move(t));
    }
    const auto same = core::scheduling::FindMeetingTimesAtOneStart(shown);
    if (same.empty()) return {};
    return QStringLiteral(". ") + ToQString(core::scheduling::SameStartMergeText(same));
}

void MeetingTimesPage::ApplyKeepingEdits(Snapshot s) {
    std::vector<MeetingTimeRow> shown;
    for (const auto& entry : rows_) shown.push_back(entry->row);
    filled_ = std::move(s.filled);
    groups_ = std::make_shared<const std::vector<core::entities::ServiceGroup>>(std::move(s.groups));
    auto reread = core::scheduling::RereadMeetingTimeRows(shown, read_, s.times, removedIds_, groups_);
    ShowRows(std::move(reread.Rows), s.times);
    if (reread.Pending)
        status_->setText(kPendingText);
    else
        status_->setText(rows_.empty() ? kNoTimesText : CountText(rows_.size()) + MergeText());
}

void MeetingTimesPage::ShowRows(std::vector<MeetingTimeRow> rows,
                                const std::vector<FieldServiceMeetingTime>& read) {
    for (auto& entry : rows_) delete entry->widget;
    rows_.clear();
    read_.clear();
    for (const auto& t : read) read_.emplace(t.Id, t);
    for (auto& row : rows) AddRow(std::move(row));
    UpdateEmpty();
}

void MeetingTimesPage::AddRow(MeetingTimeRow row) {
    auto entry = std::make_unique<Entry>(Entry{std::move(row), nullptr});
    entry->widget = BuildRowWidget(entry.get());
    rowsLayout_->insertWidget(rowsLayout_->count() - 1, entry->widget);
    entry->widget->show();
    rows_.push_back(std::move(entry));
    OrderTabStops();
}

void MeetingTimesPage::OrderTabStops() {
    // A row made later would otherwise stand after Save in the Tab order; the rows go between Add and the
    // footer, in their order on the page.
    QWidget* previous = add_;
    for (const auto& entry : rows_)
        for (const char* name : {"dayPicker", "timeEntry", "groupsButton", "removeButton"})
            if (auto* stop = entry->widget->findChild<QWidget*>(QString::fromLatin1(name))) {
                setTabOrder(previous, stop);
                previous = stop;
            }
    setTabOrder(previous, close_);
    setTabOrder(close_, save_);
}

QWidget* MeetingTimesPage::BuildRowWidget(Entry* entry) {
    auto* w = new QWidget;
    w->setMinimumHeight(46);
    auto* grid = new QGridLayout(w);
    grid->setContentsMargins(18, 6, 18, 6);
    grid->setHorizontalSpacing(10);
    SetColumns(grid, kColumns);

    auto* day = new widgets::DropDown(w);
    day->setObjectName(QStringLiteral("dayPicker"));
    day->setAccessibleName(kDayText);  // the column's heading stands over it
    day->SetTitle(kDayText);
    QStringList names;
    for (const auto& n : MeetingTimeRow::DayNames()) names << ToQString(n);
    day->SetItems(names, entry->row.DayIndex());
    day->setFixedSize(170, 32);
    connect(day, &QComboBox::currentIndexChanged, this, [this, entry](int i) {
        if (entry->row.SetDayIndex(i)) status_->setText(kPendingText);
        if (auto* field = entry->widget ? entry->widget->findChild<QLineEdit*>(QStringLiteral("timeEntry")) : nullptr)
            field->setAccessibleDescription({});
        NameRow(*entry);
    });
    grid->addWidget(day, 0, 0, Qt::AlignVCenter);

    // As tall as the drop-down and the groups button beside it.
    auto* time = new TimeField(ToQString(entry->row.TimeText()), 32, w);
    time->setObjectName(QStringLiteral("timeEntry"));
    time->setPlaceholderText(kTimeHint);
    time->setFixedWidth(110);
    QFont f = time->font();
    f.setPixelSize(14);
    time->setFont(f);
    connect(time, &QLineEdit::textEdited, this, [this, entry, time](const QString& text) {
        time->setAccessibleDescription({});  // a refusal's reason holds until the row is changed
        if (entry->row.SetTimeText(text.toStdString())) status_->setText(kPendingText);
        NameRow(*entry);
    });
    grid->addWidget(time, 0, 1);

    auto* groups =
        RoleButton(PlainButtonText(ToQString(entry->row.GroupsLabel())), role::kSecondaryButton, w);
    groups->setObjectName(QStringLiteral("groupsButton"));
    // The application's buttons are at least 44 high (36 in the page's padding), and a sheet's sizes win over
    // a fixed height: this one is 32 high, as the fields beside it, with no padding above or below its text.
    groups->setStyleSheet(QStringLiteral("QPushButton{text-align:left;padding:0px 12px;min-height:32px;max-height:32px;}"
                                         "QPushButton:focus{padding:0px 10px;}"));  // the ring takes 2 of it
    connect(groups, &QPushButton::clicked, this, [this, entry] { OnGroups(entry); });
    grid->addWidget(groups, 0, 2, Qt::AlignVCenter);

    auto* remove = new QToolButton(w);
    remove->setObjectName(QStringLiteral("removeButton"));
    remove->setText(kRemoveGlyph);
    remove->setToolTip(QStringLiteral("Remove this meeting time"));
    remove->setFixedSize(32, 32);
    SetRole(remove, role::kDangerButton);
    connect(remove, &QToolButton::clicked, this, [this, entry] { OnRemove(entry); });
    grid->addWidget(remove, 0, 3, Qt::AlignVCenter | Qt::AlignLeft);
    entry->widget = w;
    NameRow(*entry);
    return w;
}

void MeetingTimesPage::NameRow(const Entry& entry) {
    if (!entry.widget) return;
    const auto& days = MeetingTimeRow::DayNames();
    const auto index = static_cast<std::size_t>(entry.row.DayIndex());
    const QString day = index < days.size() ? ToQString(days[index]) : QString();
    const QString time = ToQString(entry.row.TimeText());
    if (auto* field = entry.widget->findChild<QLineEdit*>(QStringLiteral("timeEntry")))
        field->setAccessibleName(QStringLiteral("Start of the meeting on %1").arg(day));
    if (auto* groups = entry.widget->findChild<QPushButton*>(QStringLiteral("groupsButton")))
        groups->setAccessibleName(QStringLiteral("Groups of the meeting on %1 at %2: %3")
                                      .arg(day, time, ToQString(entry.row.GroupsLabel())));
    if (auto* remove = entry.widget->findChild<QToolButton*>(QStringLiteral("removeButton")))
        remove->setAccessibleName(QStringLiteral("Remove the meeting time %1 %2").arg(day, time));
}

void MeetingTimesPage::OnAdd() {
    if (busy_) return;
    AddRow(MeetingTimeRow(Guid::NewGuid(), DayOfWeek::Saturday, TimeOfDay(9, 0), {}, groups_));
    UpdateEmpty();
    status_->setText(kPendingText);
    // The keys go on to the new row's first field, and the row is said with where it stands.
    const Entry& added = *rows_.back();
    if (auto* day = added.widget->findChild<QWidget*>(QStringLiteral("dayPicker"))) {
        if (auto* scroll = findChild<QScrollArea*>(QStringLiteral("TimesList"))) scroll->ensureWidgetVisible(added.widget);
        day->setFocus(Qt::TabFocusReason);
    }
    Announce(status_, AddedText(added.row, rows_.size()));
}

QString MeetingTimesPage::AddedText(const MeetingTimeRow& row, std::size_t count) {
    const auto& days = MeetingTimeRow::DayNames();
    const auto index = static_cast<std::size_t>(row.DayIndex());
    return QStringLiteral("Meeting time added: %1 %2, %3, row %4 of %4. Press Save to keep it.")
        .arg(index < days.size() ? ToQString(days[index]) : QString(), ToQString(row.TimeText()),
             ToQString(row.GroupsLabel()))
        .arg(count);
}

void MeetingTimesPage::OnRemove(Entry* entry) {
    if (busy_) return;
    auto it = std::find_if(rows_.begin(), rows_.end(), [entry](const auto& e) { return e.get() == entry; });
    if (it == rows_.end()) return;
    // The keys in the row go on to the next row's remove button, else to Add: not with the row, to nowhere.
    if (QWidget* keys = QApplication::focusWidget(); keys && entry->widget->isAncestorOf(keys)) {
        QWidget* next = it + 1 != rows_.end()
                            ? (*(it + 1))->widget->findChild<QToolButton*>(QStringLiteral("removeButton"))
                            : nullptr;
        (next ? next : static_cast<QWidget*>(add_))->setFocus(Qt::TabFocusReason);
    }
    removedIds_.push_back(entry->row.Id());
    const QString removed = RemovedText(entry->row, rows_.size() - 1);
    entry->widget->deleteLater();
    rows_.erase(it);
    UpdateEmpty();
    status_->setText(kPendingText);
    Announce(status_, removed);
}

QString MeetingTimesPage::RemovedText(const MeetingTimeRow& row, std::size_t left) {
    const auto& days = MeetingTimeRow::DayNames();
    const auto index = static_cast<std::size_t>(row.DayIndex());
    return QStringLiteral("Meeting time %1 %2 removed: %3 left. Press Save to keep the change.")
        .arg(index < days.size() ? ToQString(days[index]) : QString(), ToQString(row.TimeText()),
             left == 1 ? QStringLiteral("1 meeting time") : QStringLiteral("%1 meeting times").arg(left));
}

void MeetingTimesPage::OnGroups(Entry* entry) {
    if (busy_) return;
    if (groups_->empty()) {
        dialogs::Dialogs::Instance().ShowMessage(this, kNoGroupsTitle, kNoGroupsMessage);
        return;
    }
    auto* picker = new dialogs::GroupPickerPage(*groups_, entry->row.GroupIds(), this);
    ApplySelectableRowStyle(picker->List());  // the highlighted group in the pages' light highlight
    picker->Show([this, entry](std::optional<std::vector<Guid>> ids) {
        auto it = std::find_if(rows_.begin(), rows_.end(), [entry](const auto& e) { return e.get() == entry; });
        if (!ids || it == rows_.end()) return;
        entry->row.SetGroups(std::move(*ids));
        if (auto* button = entry->widget->findChild<QPushButton*>(QStringLiteral("groupsButton")))
            button->setText(PlainButtonText(ToQString(entry->row.GroupsLabel())));
        NameRow(*entry);
        status_->setText(kPendingText);
    });
}

void MeetingTimesPage::Refuse(const Entry& entry, const QString& title, const QString& why) {
    dialogs::Dialogs::Instance().ShowMessage(this, title, why);
    // The keys go to the start of the row that must change, which says why until it is edited.
    auto* field = entry.widget->findChild<QLineEdit*>(QStringLiteral("timeEntry"));
    if (!field) return;
    field->setAccessibleDescription(why);
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
}

bool MeetingTimesPage::ConfirmHiddenMeetings(const std::vector<FieldServiceMeetingTime>& times) {
    // Dated meetings are kept by weekday and start time: those that no meeting time would name any more stay
    // stored but no longer show, which the user hears of before the save.
    std::vector<FieldServiceMeetingTime> before;
    for (const auto& [id, t] : read_) before.push_back(t);
    const std::size_t hidden = core::scheduling::NewlyHiddenMeetings(filled_, before, times);
    if (hidden == 0) return true;
    return dialogs::Dialogs::Instance().Confirm(
        this, ToQString(core::scheduling::kHiddenMeetingsTitle), ToQString(core::scheduling::HiddenMeetingsText(hidden)),
        ToQString(core::scheduling::kHiddenMeetingsSave), widgets::kCancelText, dialogs::ConfirmLook::Action);
}

bool MeetingTimesPage::OnSave() {
    if (busy_) return false;
    std::vector<FieldServiceMeetingTime> times;
    for (const auto& entry : rows_) {
        auto parsed = entry->row.ParseTime();
        if (!parsed) {
            Refuse(*entry, kInvalidTimeTitle, ToQString(InvalidTimeText(entry->row.TimeText(), kMeetingTimeSuffix)));
            return false;
        }
        FieldServiceMeetingTime t;
        t.Id = entry->row.Id();
        t.DayOfWeek = entry->row.Day();
        t.StartTime = *parsed;
        if (auto stored = read_.find(t.Id); stored != read_.end()) t.Location = stored->second.Location;
        t.GroupIds = entry->row.GroupIds();
        t.UpdatedAt = SystemClock::Shared()->UtcNow();
        times.push_back(std::move(t));
    }
    // Two rows at one weekday and start would be one dated meeting: the later row is the one to change.
    if (const auto same = core::scheduling::FindMeetingTimesAtOneStart(times); !same.empty()) {
        Refuse(*rows_[same.front().Positions.back()], kSameStartTitle,
               ToQString(core::scheduling::SameStartRefusalText(same.front())));
        return false;
    }
    if (!ConfirmHiddenMeetings(times)) return false;
    const int generation = ++loadGeneration_;
    SetBusy(true, kSavingText);
    saving_ = true;
    work_->QueueSave(
        [&provider = provider_, removed = removedIds_, times = std::move(times)](std::stop_token stop) {
            auto repo = provider.GetRepository();
            for (const Guid& id : removed) repo->FieldService().DeleteFieldServiceMeetingTime(id, stop);
            for (const auto& t : times) repo->FieldService().SaveFieldServiceMeetingTime(t, stop);
            return ReadSnapshot(*repo);
        },
        [this, generation](Snapshot s) {
            SetBusy(false, {});
            saving_ = false;
            if (generation != loadGeneration_) return;
            Apply(std::move(s));
            widgets::ShowAndAnnounce(status_, kSavedPrefix + CountText(rows_.size()));
            Q_EMIT Saved();
        },
        [this](std::exception_ptr e) {
            SetBusy(false, {});
            saving_ = false;
            failedSaves_->Show(FailureMessage(e));
            Q_EMIT Saved();
        });
    return true;
}

}  // namespace tavrel::app::meeting_times
