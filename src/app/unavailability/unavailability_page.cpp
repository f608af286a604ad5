#include "app/unavailability/unavailability_page.h"

#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedLayout>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <functional>
#include <utility>

#include "app/widgets/announcement.h"
#include "app/widgets/dialog_frame.h"
#include "app/dialogs/dialogs.h"
#include "app/services/background.h"
#include "app/unavailability/unavailability_editor.h"
#include "app/widgets/elided_label.h"
#include "app/widgets/failed_saves.h"
#include "app/widgets/list_tab_stop.h"
#include "app/widgets/page_frame.h"
#include "app/widgets/page_look.h"
#include "app/widgets/page_style.h"
#include "app/widgets/row_cells.h"
#include "app/services/serial_work.h"
#include "core/storage/repository_provider.h"

namespace tavrel::app::unavailability {

using core::scheduling::UnavailabilityRow;
using namespace widgets;

namespace {

// The reason's cell shows its row's background only: an elided label lies over it.
class BackgroundOnlyDelegate final : public RowBackgroundDelegate {
public:
    using RowBackgroundDelegate::RowBackgroundDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        RowBackgroundDelegate::initStyleOption(option, index);
        option->text.clear();
    }
};

// The remove button's room in its cell: its 44 after the grid's spacing, the padding short of the edge.
QRect RemoveRoom(const QRect& cell) { return cell.adjusted(kGridSpacing, 0, -kGridPadding, 0); }

// The person's text and the remove button as the rows' two key stops, each with the ring while it has the
// keys; a press on the button (a click, Space or Return) asks for the row's removal.
class PeriodDelegate final : public RowBackgroundDelegate {
public:
    PeriodDelegate(QAbstractItemView* view, std::function<void(int row)> remove)
        : RowBackgroundDelegate(view), view_(view), remove_(std::move(remove)) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem plain = option;
        plain.state &= ~QStyle::State_HasFocus;  // the ring is drawn here, around the control
        if (index.column() == UnavailabilityModel::Remove) {
            if (QVariant background = index.data(Qt::BackgroundRole); background.canConvert<QColor>())
                painter->fillRect(option.rect, background.value<QColor>());
            PaintRemoveButton(painter, option, RemoveButtonRect(RemoveRoom(option.rect)),
                              index.flags() & Qt::ItemIsEnabled, kRemoveGlyph);
            return;
        }
        RowBackgroundDelegate::paint(painter, plain, index);
        if (index.column() != UnavailabilityModel::Person) return;
        QStyleOptionViewItem text = option;
        initStyleOption(&text, index);
        text.rect.setLeft(option.rect.left() + kGridPadding - kGridSpacing);  // the first column's inset
        const QRect room = view_->style()->subElementRect(QStyle::SE_ItemViewItemText, &text, view_);
        const QFontMetrics metrics(text.font);
        const int margin = CellTextMargin(view_);  // the style's own room before the text
        const int width =
            metrics.horizontalAdvance(metrics.elidedText(text.text, Qt::ElideRight, room.width() - 2 * margin));
        constexpr int kPad = 3;  // clear of the letters at both ends
        const int height = metrics.height() + 4;
        PaintFocusRing(painter, option,
                       QRect(room.left() + margin - kPad, option.rect.center().y() - height / 2 + 1,
                             std::min(width, room.width()) + 2 * kPad, height));
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        if (!event || index.column() != UnavailabilityModel::Remove || !(index.flags() & Qt::ItemIsEnabled))
            return RowBackgroundDelegate::editorEvent(event, model, option, index);
        switch (PressOf(event, RemoveButtonRect(RemoveRoom(option.rect)))) {
            case CellPress::Press:
                remove_(index.row());
                return true;
            case CellPress::Swallow:
                return true;
            case CellPress::Pass:
                break;
        }
        return false;
    }

private:
    QAbstractItemView* view_;
    std::function<void(int row)> remove_;
};

// The periods' list: Return and Enter press the current cell, as Space does.
class PeriodList final : public QTableView {
public:
    using QTableView::QTableView;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (PressesCurrentCell(event) && currentIndex().isValid() &&
            edit(currentIndex(), QAbstractItemView::AnyKeyPressed, event))
            return;
        QTableView::keyPressEvent(event);
    }
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override {
        QTableView::currentChanged(current, previous);
        // The ring reaches beyond its control's cell.
        for (const QModelIndex& index : {previous, current})
            if (index.isValid())
                viewport()->update(visualRect(index).adjusted(-kFocusRingReach, 0, kFocusRingReach, 0));
    }
    void focusInEvent(QFocusEvent* event) override {
        QTableView::focusInEvent(event);
        if (currentIndex().isValid()) update(currentIndex());
    }
    void focusOutEvent(QFocusEvent* event) override {
        QTableView::focusOutEvent(event);
        if (currentIndex().isValid()) update(currentIndex());
    }
};

}  // namespace

void UnavailabilityModel::Reset(std::vector<UnavailabilityRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void UnavailabilityModel::SetBusy(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    if (Count() > 0) Q_EMIT dataChanged(index(0, Remove), index(Count() - 1, Remove));
}

Qt::ItemFlags UnavailabilityModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // The keys move between the person, who stands for the row, and the remove button; selectable
    // is what makes a cell focusable to assistive technology, while the list selects nothing.
    if (index.column() == Person) return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == Remove) return busy_ ? Qt::ItemIsSelectable : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return Qt::NoItemFlags;
}

int UnavailabilityModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Count(); }
int UnavailabilityModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant UnavailabilityModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= Count()) return {};
    const UnavailabilityRow& r = At(index.row());
    switch (role) {
        case Qt::DisplayRole:
            switch (index.column()) {
                case Person:
                    return ToQString(r.PersonName);
                case Start:
                    return ToQString(r.StartLabel);
                case End:
                    return ToQString(r.EndLabel);
                case Reason:
                    return ToQString(r.Reason);
                case Remove:
                    return kRemoveGlyph;
                default:
                    return {};
            }
        case Qt::AccessibleTextRole:
            // The remove button says whose period it removes; the other cells say what they show (a screen
            // reader reads a row's cells together on each arrow).
            if (index.column() == Remove) return ToQString(core::scheduling::UnavailabilityRemoveName(r));
            return {};
        case Qt::BackgroundRole:
            if (r.IsCurrent) return kCurrentRowColor;
            return {};
        case Qt::ForegroundRole:
            return (index.column() == Reason ? SecondaryTextPair() : PrimaryTextPair()).For(IsDarkTheme());
        case Qt::FontRole: {
            QFont f;
            f.setPixelSize(index.column() == Person ? 14 : 13);
            return f;
        }
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        default:
            return {};
    }
}

QVariant UnavailabilityModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case Person:
            return UnavailabilityEditPage::kPersonText;
        case Start:
            return UnavailabilityEditPage::kStartText;
        case End:
            return UnavailabilityEditPage::kEndText;
        case Reason:
            return UnavailabilityEditPage::kReasonText;
        default:
            return QString();
    }
}

UnavailabilityPage::UnavailabilityPage(FieldServiceRepositoryProvider& provider,
                                       std::shared_ptr<const IClock> clock, QWidget* parent)
    : QWidget(parent), provider_(provider), clock_(std::move(clock)) {
    QVBoxLayout* root = PageRoot(this, UnavailabilityPage::kTitle, QStringLiteral("UnavailabilityPage"));
    QHBoxLayout* commands = TopBand(root, this, kHeaderText);
    add_ = RoleButton(kAddText, role::kPrimaryButton, this);
    add_->setObjectName(QStringLiteral("addButton"));
    commands->addWidget(add_);

    model_ = new UnavailabilityModel(this);
    list_ = new PeriodList(this);
    list_->setObjectName(QStringLiteral("EntriesList"));
    list_->setAccessibleName(QStringLiteral("Periods"));
    list_->setModel(model_);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setWordWrap(false);
    list_->setTextElideMode(Qt::ElideRight);
    // The person's and the reason's cells share the room by need (ShareColumns); each date's cell is 150 and
    // the remove button's 44, with the grid's spacing before it (and the padding after the last).
    SetUpTable(list_, {0, kGridSpacing + 150, kGridSpacing + 150, 0, kGridSpacing + 44 + kGridPadding}, 42);
    auto* cells = new PeriodDelegate(list_, [this](int row) { OnRemoveClicked(row); });
    list_->setItemDelegate(cells);
    InsetFirstColumn(list_, cells);
    list_->setItemDelegateForColumn(UnavailabilityModel::Reason, new BackgroundOnlyDelegate(list_));
    for (int column : {UnavailabilityModel::Person, UnavailabilityModel::Reason})
        list_->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Fixed);
    // One Tab stop on a current row: the arrows walk the rows' people and remove buttons, Tab leaves.
    MakeListTabStop(list_, [this] { return model_->index(0, UnavailabilityModel::Person); });
    // The headings span the rows' width, and are resized with it even while the rows are held out of view.
    list_->horizontalHeader()->installEventFilter(this);
    empty_ = AddListArea(root, this, list_, kEmptyText);
    empty_->hide();  // until a load says so
    StatusLine line = AddStatusLine(root, this);
    status_ = line.Status;
    busyBar_ = line.Busy;
    work_ = new SerialWork(this);
    failedSaves_ = std::make_unique<widgets::FailedSaves>(status_);

    connect(add_, &QPushButton::clicked, this, [this] { OnAddClicked(); });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        AttachReasonLabels();
        needs_.reset();
        ShareColumns();
        empty_->setVisible(model_->Count() == 0);
    });
    ApplyPageStyle(this);
    hold_ = widgets::ListHold({list_});
}

void UnavailabilityPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The rows stand while nothing was saved since and the day is the same.
    if (event->spontaneous() || (loaded_.IsUnchanged(provider_) && loadedDay_ == clock_->Today())) return;
    Load();
}

void UnavailabilityPage::SetBusy(bool busy) {
    busy_ = busy;
    busyKeys_.Toggle(busy, [&] {
        add_->setEnabled(!busy);
        model_->SetBusy(busy);
    });
    busyBar_->setVisible(busy || loading_);
}

bool UnavailabilityPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_->horizontalHeader() && event->type() == QEvent::Resize) ShareColumns();
    return QWidget::eventFilter(watched, event);
}

std::array<int, 2> UnavailabilityPage::MeasureNeeds() const {
    auto need = [&](int column) {
        const int widest = widgets::ColumnTextNeed(list_, column);
        // The person's text, the first column's, stands the grid's padding in.
        return column == UnavailabilityModel::Person ? widest + kGridPadding - kGridSpacing : widest;
    };
    return {need(UnavailabilityModel::Person), need(UnavailabilityModel::Reason)};
}

void UnavailabilityPage::ShareColumns() {
    if (!needs_) needs_ = MeasureNeeds();
    QHeaderView* headings = list_->horizontalHeader();
    int room = headings->width();
    for (int column : {UnavailabilityModel::Start, UnavailabilityModel::End, UnavailabilityModel::Remove})
        room -= headings->sectionSize(column);
    const std::vector<int> widths = core::scheduling::ShareWidthByNeed(room, *needs_);
    headings->resizeSection(UnavailabilityModel::Person, widths[0]);
    headings->resizeSection(UnavailabilityModel::Reason, widths[1]);
}

ElidedLabel* UnavailabilityPage::ReasonLabel(int row) const {
    return dynamic_cast<ElidedLabel*>(list_->indexWidget(model_->index(row, UnavailabilityModel::Reason)));
}

QRect UnavailabilityPage::RemoveButtonRect(int row) const {
    return widgets::RemoveButtonRect(
        RemoveRoom(list_->visualRect(model_->index(row, UnavailabilityModel::Remove))));
}

void UnavailabilityPage::AttachReasonLabels() {
    const int margin = widgets::CellTextMargin(list_);
    for (int r = 0; r < model_->Count(); ++r) {
        auto* reason = new ElidedLabel;
        SetRole(reason, role::kHeaderText);  // the reason's colour and size, following the theme
        reason->setContentsMargins(margin, 0, margin, 0);  // the view places it inside the item padding
        reason->SetFullText(ToQString(model_->At(r).Reason));
        list_->setIndexWidget(model_->index(r, UnavailabilityModel::Reason), reason);
    }
}

void UnavailabilityPage::StopForClose(std::function<void(std::vector<widgets::FailedSave> failures)> ended,
                              std::stop_token end) {
    StopWorkForClose(*work_, *failedSaves_, std::move(ended), std::move(end));
}

void UnavailabilityPage::Load() {
    const int generation = ++loadGeneration_;
    loading_ = true;
    busyBar_->show();
    const auto stamp = core::storage::LoadedGeneration::Now(provider_);
    const Date today = clock_->Today();
    RunInBackground(
        this,
        [&provider = provider_, today] {
            auto repo = provider.GetRepository();
            Snapshot s;
            s.active = core::scheduling::ActivePeopleByName(repo->People().GetAllPeople({}));
            s.rows = core::scheduling::BuildUnavailabilityRows(
                s.active, repo->Absences().GetAllUnavailability({}), today);
            return s;
        },
        [this, generation, stamp, today](Snapshot s) {
            if (generation != loadGeneration_) return;  // a later load is on its way and wins
            loading_ = false;
            loadFailure_.clear();
            loaded_.Loaded(stamp);
            loadedDay_ = today;
            activePeople_ = std::move(s.active);
            const QString summary = ToQString(core::scheduling::UnavailabilitySummary(s.rows));
            model_->Reset(std::move(s.rows));
            const QString covered = std::exchange(coveredMeetings_, {});
            if (auto row = std::exchange(standAfterRemoval_, std::nullopt)) {
                status_->setText(summary);
                StandAfterRemoval(list_, *row, UnavailabilityModel::Person, add_,
                                  QStringLiteral("%1 %2.").arg(removedText_, summary));
            } else if (std::exchange(tellNextSummary_, false)) {
                widgets::ShowAndAnnounce(status_, covered.isEmpty() ? summary
                                                  : summary + QLatin1String(summary.endsWith(u'.') ? " " : ". ") + covered);
            } else {
                status_->setText(summary);
            }
            SetBusy(busy_);
            Q_EMIT Loaded();
            // A form asked for meanwhile opens with the people just read, while its page still shows.
            if (std::exchange(addAfterLoad_, false) && isVisible()) OnAddClicked();
        },
        [this, generation](std::exception_ptr failure) {
            if (generation != loadGeneration_) return;
            loading_ = false;
            loaded_.Forget();
            loadFailure_ = FailureMessage(failure);
            widgets::ShowFailureText(status_, loadFailure_);
            if (model_->Count() == 0) empty_->hide();  // not empty: unknown
            SetBusy(busy_);
            Q_EMIT Loaded();
            if (std::exchange(addAfterLoad_, false))
                dialogs::Dialogs::Instance().ShowMessage(this, UnavailabilityPage::kTitle, loadFailure_);
        });
}

void UnavailabilityPage::OnAddClicked() {
    if (busy_ || editor_) return;
    if (loading_) {
        // The people are being read: the form waits for them rather than saying that there are none.
        addAfterLoad_ = true;
        status_->setText(kLoadingPeopleText);
        busyBar_->show();
        return;
    }
    if (!loadFailure_.isEmpty()) {
        // The last load failed: the database is asked again before anything is said.
        addAfterLoad_ = true;
        Load();
        return;
    }
    if (activePeople_.empty()) {
        dialogs::Dialogs::Instance().ShowMessage(this, UnavailabilityPage::kTitle, kNoActivePeopleMessage);
        return;
    }
    auto* editor = new UnavailabilityEditPage(activePeople_, clock_->Today(), this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->SetSubmitHandler([this, editor] { Save(editor); });
    editor_ = editor;
    // Add stays enabled behind the window-modal form, so that its close gives the keys back to it.
    connect(editor, &QDialog::finished, this, [this] { editor_.clear(); });
    editor->open();
}

void UnavailabilityPage::Save(UnavailabilityEditPage* editor) {
    const auto& result = *editor->Result();
    auto entry =
        core::scheduling::NewUnavailabilityEntry(result.PersonId, result.Start, result.End, result.Reason);
    QPointer<UnavailabilityEditPage> guard(editor);
    editor->SetBusy(true);
    SetBusy(true);
    std::string name;
    for (const auto& p : activePeople_)
        if (p.Id == entry.PersonId) name = p.DisplayName.value_or("");
    work_->QueueSave(
        [&provider = provider_, entry, name](std::stop_token stop) {
            auto repo = provider.GetRepository();
            repo->Absences().SaveUnavailabilityEntry(entry, stop);
            // The meetings the person already has in the period are told, for the user to change.
            return core::scheduling::CoveredMeetingsText(repo->Schedule(), entry, name, stop);
        },
        [this, guard](std::string covered) {
            SetBusy(false);
            if (guard) guard->Finish();
            coveredMeetings_ = ToQString(covered);
            tellNextSummary_ = true;
            Load();
            Q_EMIT WorkFinished();
        },
        [this, guard](std::exception_ptr failure) {
            SetBusy(false);
            const QString message = FailureMessage(failure);
            failedSaves_->Show(message);
            if (guard) guard->Fail(message);  // the form stays open with what was typed
            Q_EMIT WorkFinished();
        });
}

void UnavailabilityPage::OnRemoveClicked(int index) {
    if (busy_ || index < 0 || index >= model_->Count()) return;
    const UnavailabilityRow row = model_->At(index);
    if (!dialogs::Dialogs::Instance().Confirm(
            this, kDeleteText, ToQString(core::scheduling::UnavailabilityRemovalText(row)), kDeleteText,
            widgets::kCancelText, dialogs::ConfirmLook::Destructive))
        return;
    LeaveRow(list_, index, add_);
    SetBusy(true);
    const QString removed = QStringLiteral("%1's period was removed.").arg(ToQString(row.PersonName));
    work_->QueueSave(
        [&provider = provider_, id = row.Id](std::stop_token stop) {
            provider.GetRepository()->Absences().DeleteUnavailabilityEntry(id, stop);
        },
        [this, index, removed] {
            SetBusy(false);
            standAfterRemoval_ = index;
            removedText_ = removed;
            Load();
            Q_EMIT WorkFinished();
        },
        [this](std::exception_ptr failure) {
            SetBusy(false);
            failedSaves_->Show(FailureMessage(failure));
            Q_EMIT WorkFinished();
        });
}

}  // namespace tavrel::app::unavailability
