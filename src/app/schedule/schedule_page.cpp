#include "app/schedule/schedule_page.h"

#include <QFontMetricsF>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

#include "app/dialogs/dialogs.h"
#include "app/meeting_times/meeting_times_page.h"
#include "app/schedule/auto_assign_dialog.h"
#include "app/schedule/occurrence_editor.h"
#include "app/schedule/schedule_model.h"
#include "app/services/background.h"
#include "core/storage/repository_provider.h"
#include "app/widgets/selectable_row.h"
#include "app/widgets/announcement.h"
#include "app/widgets/failed_saves.h"
#include "app/widgets/list_tab_stop.h"
#include "app/widgets/page_frame.h"
#include "app/widgets/page_style.h"
#include "app/widgets/plain_text.h"
#include "app/services/serial_work.h"
#include "core/scheduling/auto_assign_runner.h"
#include "core/scheduling/page_rules.h"

namespace tavrel::app::schedule {

using core::scheduling::FieldServiceSchedule;
using core::scheduling::Occurrence;
using core::scheduling::ScheduleRow;
using namespace widgets;

namespace {

// The cells' widths: the date at least (see DateColumnWidth), the time, the groups, the conductor, the host
// (the room left) and the technician.
constexpr int kDateCell = 210, kTimeCell = 70, kGroupsCell = 150, kConductorCell = 180, kTechnicianCell = 150;
// Below this the host's cell would show hardly a name: the three names then share their room.
constexpr int kHostCellAtLeast = 120;

// Wraps the date and the notices, cuts the other cells at their end.
class ScheduleDelegate final : public RowBackgroundDelegate {
public:
    using RowBackgroundDelegate::RowBackgroundDelegate;

    // A cut cell shows its whole text as the tooltip; a cell that shows all of it has none.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        if (event->type() != QEvent::ToolTip || index.column() <= ScheduleModel::Time)
            return RowBackgroundDelegate::helpEvent(event, view, option, index);
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        const QStyle* style = view->style();
        const int room = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, view).width() -
                         2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, &cell, view) + 1);
        if (cell.fontMetrics.horizontalAdvance(cell.text) > room) QToolTip::showText(event->globalPos(), PlainToolTip(cell.text), view);
        else QToolTip::hideText();
        return true;
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        RowBackgroundDelegate::initStyleOption(option, index);
        if (index.column() <= ScheduleModel::Time) {
            option->features |= QStyleOptionViewItem::WrapText;
        } else {
            option->features &= ~QStyleOptionViewItem::WrapText;
            option->textElideMode = Qt::ElideRight;
        }
    }
};

// Wide enough for every date in the next meeting's bold on one line: the widest of a week's dates as the view's
// style sizes its cell (the item's padding and the margins beside the text).
int DateColumnWidth(QTableView* table, int designed) {
    table->ensurePolished();
    const QFont font = ScheduleModel::CellFont(ScheduleModel::Date, false, true);
    const QFontMetricsF metrics(font);
    QString widest;
    for (int day = 0; day < 7; ++day) {
        const QString text = ToQString(FieldServiceSchedule::FormatDate(tavrel::Date(2027, 1, 4).AddDays(day)));
        if (metrics.horizontalAdvance(text) > metrics.horizontalAdvance(widest)) widest = text;
    }
    QStyleOptionViewItem cell;
    cell.initFrom(table);
    cell.rect = QRect(0, 0, 1000, 40);  // room for one line
    cell.font = font;
    cell.fontMetrics = QFontMetrics(font);
    cell.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::WrapText;
    cell.text = widest;
    return std::max(designed, table->style()->sizeFromContents(QStyle::CT_ItemViewItem, &cell, QSize(), table).width());
}

}  // namespace

SchedulePage::SchedulePage(FieldServiceRepositoryProvider& provider, std::shared_ptr<const IClock> clock,
                           QWidget* parent)
    : QWidget(parent),
      provider_(provider),
      clock_(std::move(clock)),
      schedule_(std::make_shared<FieldServiceSchedule>(clock_)) {
    QVBoxLayout* root = PageRoot(this, kTitle, QStringLiteral("SchedulePage"));
    QHBoxLayout* commands = TopBand(root, this, kHeaderText);
    times_ = RoleButton(meeting_times::MeetingTimesPage::kTitle, role::kSecondaryButton, this);
    times_->setObjectName(QStringLiteral("meetingTimesButton"));
    autoAssign_ = RoleButton(AutoAssignPage::kTitle, role::kSecondaryButton, this);
    autoAssign_->setObjectName(QStringLiteral("autoAssignButton"));
    edit_ = RoleButton(AutoAssignPage::kConfirmText, role::kPrimaryButton, this);
    edit_->setObjectName(QStringLiteral("EditButton"));
    edit_->setEnabled(false);
    commands->addWidget(times_);
    commands->addWidget(autoAssign_);
    commands->addWidget(edit_);

    model_ = new ScheduleModel(this);
    list_ = new QTableView(this);
    list_->setObjectName(QStringLiteral("ScheduleList"));
    list_->setModel(model_);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setWordWrap(true);
    list_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    sections_ = GridSections({kDateCell, kTimeCell, kGroupsCell, kConductorCell, 0, kTechnicianCell});
    SetUpTable(list_, sections_, 40);
    list_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);  // ShareNameColumns sizes the names
    auto* cells = new ScheduleDelegate(list_);
    list_->setItemDelegate(cells);
    InsetFirstColumn(list_, cells);
    ApplySelectableRowStyle(list_);
    // Reached by Tab, the list stands on the next meeting, where it opened, chosen for Assign.
    widgets::MakeListTabStop(
        list_, [this] { return model_->index(std::max(model_->NextRow(), 0), 0); },
        widgets::ListStart::Chosen);
    list_->installEventFilter(this);
    empty_ = AddListArea(root, this, list_, kEmptyText);
    empty_->hide();  // until a load says so
    StatusLine line = AddStatusLine(root, this);
    status_ = line.Status;
    busyBar_ = line.Busy;
    work_ = new SerialWork(this);
    failedSaves_ = std::make_unique<widgets::FailedSaves>(status_);

    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { OnRowSelected(); });
    // Return or a double click opens the row: the current one, which Tab reaches without selecting it.
    connect(list_, &QTableView::activated, this, [this](const QModelIndex& index) {
        if (index.isValid() && index.row() != SelectedMeetingRow()) list_->selectRow(index.row());
        OnEditClicked();
    });
    connect(edit_, &QPushButton::clicked, this, [this] { OnEditClicked(); });
    connect(times_, &QPushButton::clicked, this, [this] { OnEditTimesClicked(); });
    connect(autoAssign_, &QPushButton::clicked, this, [this] { OnAutoAssignClicked(); });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        // The spans and heights belong to the rows of the last load: a change of meeting times or visits moves
        // the notices, and a meeting row must not keep a notice's span or height.
        list_->clearSpans();
        const int height = list_->verticalHeader()->defaultSectionSize();
        for (int r = 0; r < model_->Count(); ++r) {
            if (!model_->At(r).Row().IsCoVisitNotice) {
                if (list_->rowHeight(r) != height) list_->setRowHeight(r, height);
                continue;
            }
            list_->setSpan(r, 0, 1, ScheduleModel::ColumnCount);
            list_->resizeRowToContents(r);
        }
        empty_->setVisible(model_->Count() == 0);
        fixedNeeds_.reset();
        ShareNameColumns();
    });
    setTabOrder(times_, autoAssign_);
    setTabOrder(autoAssign_, edit_);
    setTabOrder(edit_, list_);
    ApplyPageStyle(this);
    // The date's section holds the inset before the text as well.
    sections_[ScheduleModel::Date] =
        std::max(sections_[ScheduleModel::Date], DateColumnWidth(list_, 0) + kGridPadding - kGridSpacing);
    list_->horizontalHeader()->resizeSection(ScheduleModel::Date, sections_[ScheduleModel::Date]);
    // The headings span the rows' width, and are resized with it even while the rows are held out of view.
    list_->horizontalHeader()->installEventFilter(this);
    hold_ = widgets::ListHold({list_});
}

bool SchedulePage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_->horizontalHeader() && event->type() == QEvent::Resize) ShareNameColumns();
    // Home and End go to the first and the last meeting, as in a list: the rows are what the keys walk.
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Home || key->key() == Qt::Key_End) && key->modifiers() == Qt::NoModifier) {
            const bool first = key->key() == Qt::Key_Home;
            for (int i = 0; i < model_->Count(); ++i) {
                const int row = first ? i : model_->Count() - 1 - i;
                if (!model_->At(row).IsOccurrence()) continue;
                ChooseRow(row);
                break;
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SchedulePage::ChooseRow(int row) {
    const int column = std::max(list_->currentIndex().column(), 0);
    const QModelIndex index = model_->index(row, column);
    list_->selectionModel()->setCurrentIndex(index,
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    list_->scrollTo(index);
}

std::array<int, 3> SchedulePage::MeasureFixedNeeds() const {
    QHeaderView* headings = list_->horizontalHeader();
    // A notice spans the row, so it needs no room of a column.
    auto need = [&](int column) {
        return widgets::ColumnTextNeed(list_, column, [&](int r) { return !model_->At(r).IsOccurrence(); });
    };
    // Every date of a week, in the next meeting's bold, with the grid's padding before the first cell.
    const int date = std::max(headings->sectionSizeHint(ScheduleModel::Date), DateColumnWidth(list_, 0)) +
                     kGridPadding - kGridSpacing;
    return {date, need(ScheduleModel::Time), need(ScheduleModel::Groups)};
}

// The host's cell takes the room the others leave. When that would hold hardly a name, the date, the time and
// the groups keep only what their texts need, and the conductor, the host and the technician share the rest.
void SchedulePage::ShareNameColumns() {
    QHeaderView* headings = list_->horizontalHeader();
    constexpr std::array<int, 3> kFixed{ScheduleModel::Date, ScheduleModel::Time, ScheduleModel::Groups};
    std::array<int, 3> fixed{};
    for (std::size_t i = 0; i < kFixed.size(); ++i) fixed[i] = sections_[static_cast<std::size_t>(kFixed[i])];
    auto roomAfter = [&] { return headings->width() - fixed[0] - fixed[1] - fixed[2]; };
    int conductor = sections_[ScheduleModel::Conductor], technician = sections_[ScheduleModel::Technician];
    int host = roomAfter() - conductor - technician;
    if (host < kGridSpacing + kHostCellAtLeast) {
        if (!fixedNeeds_) fixedNeeds_ = MeasureFixedNeeds();
        for (std::size_t i = 0; i < fixed.size(); ++i) fixed[i] = std::min(fixed[i], (*fixedNeeds_)[i]);
        const int room = roomAfter();
        const int names = std::max(0, room - 3 * kGridSpacing - kGridPadding);
        conductor = kGridSpacing + names / 3;
        technician = kGridSpacing + names / 3 + kGridPadding;
        host = room - conductor - technician;
    }
    for (std::size_t i = 0; i < kFixed.size(); ++i) headings->resizeSection(kFixed[i], fixed[i]);
    headings->resizeSection(ScheduleModel::Conductor, conductor);
    headings->resizeSection(ScheduleModel::Host, std::max(0, host));
    headings->resizeSection(ScheduleModel::Technician, technician);
}

SchedulePage::~SchedulePage() = default;

bool SchedulePage::ShowsEmptyText() const { return !empty_->isHidden(); }

void SchedulePage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous()) return;
    if (skipNextAppearing_) {
        skipNextAppearing_ = false;
        return;
    }
    // The rows stand while nothing was saved since and the day is the same.
    if (loaded_.IsUnchanged(provider_) && loadedDay_ == clock_->Today()) return;
    Load();
}

void SchedulePage::UpdateBusyIndicator() { busyBar_->setVisible(loading_ || busy_); }

void SchedulePage::UpdateCommands() {
    busyKeys_.Toggle(busy_, [this] {
        edit_->setEnabled(!busy_ && SelectedMeetingRow() >= 0);
        times_->setEnabled(!busy_);
        autoAssign_->setEnabled(!busy_);
    });
}

void SchedulePage::SetBusy(bool busy, const QString& text) {
    busy_ = busy;
    if (busy && !text.isEmpty()) status_->setText(text);
    UpdateCommands();
    UpdateBusyIndicator();
}

struct ScheduleLoad {
    std::shared_ptr<FieldServiceSchedule> schedule;
    std::vector<ScheduleRow> rows;
};

void SchedulePage::StopForClose(std::function<void(std::vector<widgets::FailedSave> failures)> ended,
                              std::stop_token end) {
    StopWorkForClose(*work_, *failedSaves_, std::move(ended), std::move(end));
}

void SchedulePage::Load() {
    const int generation = ++loadGeneration_;
    loading_ = true;
    if (!busy_) status_->setText(kLoadingText);
    UpdateBusyIndicator();
    const auto stamp = core::storage::LoadedGeneration::Now(provider_);
    const Date today = clock_->Today();
    RunInBackground(
        this,
        [&provider = provider_, clock = clock_] {
            auto repo = provider.GetRepository();
            ScheduleLoad load{std::make_shared<FieldServiceSchedule>(clock), {}};
            load.schedule->Load(repo->Schedule(), {});
            load.rows = load.schedule->BuildRows();
            return load;
        },
        [this, generation, stamp, today](ScheduleLoad load) {
            if (generation != loadGeneration_) return;  // a later load is on its way and wins
            loading_ = false;
            loadFailure_.clear();
            loaded_.Loaded(stamp);
            loadedDay_ = today;
            schedule_ = load.schedule;
            status_->setText(ToQString(core::scheduling::ScheduleStatusText(*schedule_, load.rows)));
            model_->Reset(std::move(load.rows));
            if (int next = model_->NextRow(); next >= 0) {
                list_->doItemsLayout();  // the reset lays rows out lazily; the scroll needs their places
                list_->scrollTo(model_->index(next, 0), QAbstractItemView::PositionAtTop);
            }
            if (statusAfterLoad_) widgets::ShowAndAnnounce(status_, *std::exchange(statusAfterLoad_, std::nullopt));
            StandOnEdited();
            UpdateCommands();
            UpdateBusyIndicator();
            Q_EMIT Loaded();
            if (std::exchange(fillAfterLoad_, false)) OnAutoAssignClicked();
        },
        [this, generation](std::exception_ptr failure) {
            if (generation != loadGeneration_) return;
            loading_ = false;
            loaded_.Forget();
            loadFailure_ = FailureMessage(failure);
            widgets::ShowFailureText(status_, loadFailure_);
            // No rows were read: the list is not empty, it is unknown.
            if (model_->Count() == 0) empty_->hide();
            if (statusAfterLoad_) widgets::ShowAndAnnounce(status_, *std::exchange(statusAfterLoad_, std::nullopt));
            UpdateBusyIndicator();
            Q_EMIT Loaded();
            if (std::exchange(fillAfterLoad_, false))
                dialogs::Dialogs::Instance().ShowMessage(this, AutoAssignPage::kTitle, loadFailure_);
        });
}

void SchedulePage::StandOnEdited() {
    const auto edited = std::exchange(edited_, std::nullopt);
    if (!edited) return;
    const int row = model_->FindMeeting(edited->first, edited->second);
    if (row < 0) return;
    ChooseRow(row);
    if (isVisible() && !busy_) list_->setFocus(Qt::OtherFocusReason);
}

int SchedulePage::SelectedMeetingRow() const {
    const QModelIndexList selected = list_->selectionModel()->selectedRows();
    if (selected.isEmpty()) return -1;
    const int row = selected.first().row();
    if (row < 0 || row >= model_->Count() || !model_->At(row).IsOccurrence()) return -1;
    return row;
}

void SchedulePage::OnRowSelected() { UpdateCommands(); }

void SchedulePage::OnEditClicked() {
    const int index = SelectedMeetingRow();
    if (busy_ || index < 0) return;
    const ScheduleRow row = model_->At(index).Row();
    std::shared_ptr<FieldServiceSchedule> schedule = schedule_;
    Occurrence current;
    if (auto it = schedule->Assignments().find({row.Date, row.StartTime}); it != schedule->Assignments().end())
        current = it->second;
    auto* editor = new OccurrenceEditPage(*schedule, row, current, this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<OccurrenceEditPage> guard(editor);
    editor->SetSubmitHandler([this, guard, schedule, row, current] {
        const Occurrence result = guard->Result();
        guard->SetBusy(true);
        statusBeforeWork_ = status_->text();
        SetBusy(true, kSavingText);
        work_->QueueSave(
            [&provider = provider_, schedule, row, result](std::stop_token stop) {
                auto repo = provider.GetRepository();
                schedule->Save(repo->Schedule(), row.Date, row.StartTime, result, stop);
            },
            [this, guard, schedule, row, current, result] {
                SetBusy(false);
                if (guard) guard->Finish();
                // The keys and the choice on the row just edited, so that the next edit starts from it.
                edited_ = std::make_pair(row.Date, row.StartTime);
                if (result.Combined != current.Combined) {
                    Load();  // the day's rows depend on the flag
                } else {
                    model_->Apply(model_->FindMeeting(row.Date, row.StartTime), schedule->NameOrDash(result.ConductorId),
                                  schedule->HostLabel(result.HostId, result.HostIsKingdomHall),
                                  schedule->NameOrDash(result.TechnicianId),
                                  schedule->RoleWarnings(row.Date, result));
                    if (!loading_) status_->setText(statusBeforeWork_);
                    if (!loading_) StandOnEdited();
                }
                Q_EMIT WorkFinished();
            },
            [this, guard](std::exception_ptr failure) {
                SetBusy(false);
                const QString message = FailureMessage(failure);
                failedSaves_->Show(message);
                if (guard) guard->Fail(message);
                Q_EMIT WorkFinished();
            });
    });
    // The page shows no appearing after its own dialog, so the flag is cleared when the dialog returns.
    skipNextAppearing_ = true;
    connect(editor, &QDialog::finished, this, [this] { skipNextAppearing_ = false; });
    editor->open();
}

void SchedulePage::OnEditTimesClicked() {
    if (busy_) return;
    skipNextAppearing_ = true;
    meeting_times::MeetingTimesPage::ShowAsDialog(provider_, this, [this] {
        skipNextAppearing_ = false;
        Load();
    });
}

void SchedulePage::OnAutoAssignClicked() {
    if (busy_) return;
    if (!loadFailure_.isEmpty()) {
        // The last load failed: the database is asked again before anything is said.
        fillAfterLoad_ = true;
        Load();
        return;
    }
    std::vector<ScheduleRow> rows;
    for (int r = 0; r < model_->Count(); ++r)
        if (model_->At(r).IsOccurrence()) rows.push_back(model_->At(r).Row());
    if (rows.empty()) {
        dialogs::Dialogs::Instance().ShowMessage(this, AutoAssignPage::kTitle, kNoMeetingsMessage);
        return;
    }
    std::optional<Date> hint;
    if (int selected = SelectedMeetingRow(); selected >= 0) hint = model_->At(selected).Row().Date;
    auto* dialog = new AutoAssignPage(static_cast<int>(schedule_->Conductors().size()),
                                      static_cast<int>(schedule_->Hosts().size()),
                                      static_cast<int>(schedule_->Technicians().size()), hint, clock_->Today(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    skipNextAppearing_ = true;
    connect(dialog, &QDialog::finished, this, [this, dialog, rows = std::move(rows)]() mutable {
        skipNextAppearing_ = false;
        if (dialog->Confirmed() && dialog->Options()) RunAutoAssign(std::move(rows), *dialog->Options());
    });
    dialog->open();
}

void SchedulePage::RunAutoAssign(std::vector<ScheduleRow> rows, core::scheduling::AutoAssignOptions options) {
    SetBusy(true, kFillingText);
    work_->QueueSave(
        [&provider = provider_, schedule = schedule_, rows = std::move(rows), options](std::stop_token stop) mutable {
            auto repo = provider.GetRepository();
            return core::scheduling::AutoAssignRunner::Run(*schedule, repo->Schedule(), rows, options, stop);
        },
        [this](core::scheduling::AutoAssignRunner::Result result) {
            SetBusy(false);
            statusAfterLoad_ = ToQString(result.ToString());
            Load();
            Q_EMIT WorkFinished();
        },
        [this](std::exception_ptr failure) {
            SetBusy(false);
            statusAfterLoad_ = FailureMessage(failure);  // what was saved before the failure shows after the reload
            failedSaves_->Show(*statusAfterLoad_);
            Load();
            Q_EMIT WorkFinished();
        });
}

}  // namespace tavrel::app::schedule
