#include "app/unavailability/unavailability_page.h"

#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedLayout>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>
#include <array>
#include <utility>

#include "app/widgets/announcement.h"
#include "app/widgets/dialog_frame.h"
#include "app/dialogs/dialogs.h"
#include "app/services/background.h"
#include "app/unavailability/unavailability_editor.h"
#include "app/widgets/elided_label.h"
#include "app/widgets/failed_saves.h"
#include "app/widgets/page_frame.h"
#include "app/widgets/page_look.h"
#include "app/widgets/page_style.h"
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

}  // namespace

void UnavailabilityModel::Reset(std::vector<UnavailabilityRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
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
                default:
                    return {};
            }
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
    list_ = new QTableView(this);
    list_->setObjectName(QStringLiteral("EntriesList"));
    list_->setModel(model_);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setFocusPolicy(Qt::NoFocus);
    // Tab goes from a row's remove button to the next control, not round the cells of the table.
    list_->setTabKeyNavigation(false);
    list_->setWordWrap(false);
    list_->setTextElideMode(Qt::ElideRight);
    // The person's and the reason's cells share the room by need (ShareColumns); each date's cell is 150 and
    // the remove button's 44, with the grid's spacing before it (and the padding after the last).
    SetUpTable(list_, {0, kGridSpacing + 150, kGridSpacing + 150, 0, kGridSpacing + 44 + kGridPadding}, 42);
    InsetFirstColumn(list_, static_cast<RowBackgroundDelegate*>(list_->itemDelegate()));
    list_->setItemDelegateForColumn(UnavailabilityModel::Reason, new BackgroundOnlyDelegate(list_));
    for (int column : {UnavailabilityModel::Person, UnavailabilityModel::Reason})
        list_->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Fixed);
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
        AttachRowWidgets();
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
        for (int r = 0; r < model_->Count(); ++r)
            if (auto* b = RemoveButton(r)) b->setEnabled(!busy);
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

QPushButton* UnavailabilityPage::RemoveButton(int row) const {
    QWidget* cell = list_->indexWidget(model_->index(row, UnavailabilityModel::Remove));
    return cell ? cell->findChild<QPushButton*>(QStringLiteral("removeButton")) : nullptr;
}

void UnavailabilityPage::AttachRowWidgets() {
    const int margin = widgets::CellTextMargin(list_);
    for (int r = 0; r < model_->Count(); ++r) {
        auto* reason = new ElidedLabel;
        SetRole(reason, role::kHeaderText);  // the reason's colour and size, following the theme
        reason->setContentsMargins(margin, 0, margin, 0);  // the view places it inside the item padding
        reason->SetFullText(ToQString(model_->At(r).Reason));
        list_->setIndexWidget(model_->index(r, UnavailabilityModel::Reason), reason);

        auto* button = new QPushButton(kRemoveGlyph);
        button->setObjectName(QStringLiteral("removeButton"));
        button->setAutoDefault(false);
        button->setToolTip(kDeleteText);
        widgets::SetRoundButton(button, "IconButtonSizeSmall", "IconButtonCornerRadiusSmall",
                                widgets::kDanger, widgets::kRemoveSize);
        button->setEnabled(!busy_);
        UnavailabilityRow row = model_->At(r);
        connect(button, &QPushButton::clicked, this, [this, row] { OnRemoveClicked(row); });
        auto* cell = new QWidget;
        auto* centre = new QHBoxLayout(cell);
        // The view gives the cell its text's room, a margin in from the section: the button stands centred in
        // its 44, the padding short of the edge.
        centre->setContentsMargins(0, 0, kGridPadding - margin, 0);
        centre->addWidget(button, 0, Qt::AlignCenter);
        list_->setIndexWidget(model_->index(r, UnavailabilityModel::Remove), cell);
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
            if (std::exchange(tellNextSummary_, false))
                widgets::ShowAndAnnounce(status_, covered.isEmpty() ? summary
                                                  : summary + QLatin1String(summary.endsWith(u'.') ? " " : ". ") + covered);
            else
                status_->setText(summary);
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

void UnavailabilityPage::OnRemoveClicked(const UnavailabilityRow& row) {
    if (busy_) return;
    if (!dialogs::Dialogs::Instance().Confirm(
            this, kDeleteText, ToQString(core::scheduling::UnavailabilityRemovalText(row)), kDeleteText,
            widgets::kCancelText, dialogs::ConfirmLook::Destructive))
        return;
    SetBusy(true);
    work_->QueueSave(
        [&provider = provider_, id = row.Id](std::stop_token stop) {
            provider.GetRepository()->Absences().DeleteUnavailabilityEntry(id, stop);
        },
        [this] {
            SetBusy(false);
            tellNextSummary_ = true;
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
