#include "app/dialogs/person_picker.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <utility>


#include "app/widgets/elided_label.h"
#include "core/scheduling/field_service_schedule.h"
#include "core/scheduling/schedule_texts.h"

namespace tavrel::app::dialogs {

namespace {

QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

QLabel* MakeLabel(const QString& text, double pixelSize, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    f.setPixelSize(static_cast<int>(pixelSize));
    label->setFont(f);
    return label;
}

// A label of the row that cuts a text too long for its share of the row, with the whole text as its tooltip.
widgets::ElidedLabel* CutLabel(const QString& text, double pixelSize, QWidget* parent) {
    auto* label = new widgets::ElidedLabel(parent);
    QFont f = label->font();
    f.setPixelSize(static_cast<int>(pixelSize));
    label->setFont(f);
    label->SetFullText(text);
    return label;
}

QWidget* RowWidget(const PersonPickRow& row) {
    auto* w = new QWidget;
    w->setMinimumHeight(40);
    auto* grid = new QGridLayout(w);
    grid->setContentsMargins(18, 8, 18, 8);
    grid->setHorizontalSpacing(10);
    auto* name = CutLabel(Q(row.Label), 14, w);
    name->setObjectName(QStringLiteral("name"));
    auto* conflict = CutLabel(Q(row.Conflict), 11, w);
    conflict->setObjectName(QStringLiteral("conflict"));
    conflict->setStyleSheet(QStringLiteral("color:%1;").arg(widgets::WarningColor().name()));
    conflict->setVisible(row.HasConflict());
    auto* marker = MakeLabel(PersonPickerPage::kMarkerGlyph, 15, w);
    marker->setObjectName(QStringLiteral("marker"));
    marker->setFixedWidth(22);
    marker->setVisible(row.IsCurrent);
    grid->addWidget(name, 0, 0, Qt::AlignVCenter);
    grid->addWidget(conflict, 0, 1, Qt::AlignVCenter);
    grid->addWidget(marker, 0, 2, Qt::AlignVCenter);
    // The name has the larger share; the warnings, when there are any, the rest.
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, row.HasConflict() ? 2 : 0);
    return w;
}

}  // namespace

PersonPickerPage::PersonPickerPage(const QString& title, const QString& heading, const QString& subheading,
                                   const std::vector<core::entities::Person>& people,
                                   const std::optional<std::set<Guid>>& allowed,
                                   const std::map<Guid, std::vector<std::string>>& conflicts,
                                   std::optional<Guid> current, bool hostMode, bool offerKingdomHall, QWidget* parent)
    : AnswerOnceDialog(parent) {
    setWindowTitle(title);
    for (const auto& person : people) {
        if (allowed && !allowed->contains(person.Id)) continue;
        PersonPickRow row;
        row.Id = person.Id;
        row.Label = hostMode ? core::scheduling::FieldServiceSchedule::HostLabelOf(person)
                             : person.DisplayName.value_or(std::string());
        if (auto it = conflicts.find(person.Id); it != conflicts.end()) {
            for (std::size_t i = 0; i < it->second.size(); ++i) {
                if (i) row.Conflict += kWarningSeparator;
                row.Conflict += it->second[i];
            }
        }
        row.IsCurrent = current && *current == person.Id;
        rows_.push_back(std::move(row));
    }

    auto* header = new QVBoxLayout;
    header->setContentsMargins(18, 12, 18, 12);
    header->setSpacing(2);
    auto* headingLabel = MakeLabel(heading, 15, this);
    QFont bold = headingLabel->font();
    bold.setBold(true);
    headingLabel->setFont(bold);
    header->addWidget(headingLabel);
    header->addWidget(MakeLabel(subheading, 12, this));
    Frame()->addLayout(header);

    list_ = new QListWidget(this);
    // The highlight follows the keys, so that Return and Space choose the row that shows it.
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows take the list's width and cut what does not fit, so the list never scrolls sideways.
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (const auto& row : rows_) {
        auto* item = new QListWidgetItem(list_);
        QWidget* w = RowWidget(row);
        item->setSizeHint(QSize(0, w->sizeHint().height()));
        list_->setItemWidget(item, w);
    }
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] { PaintMarker(); });
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { ChooseRow(list_->row(item)); });
    list_->installEventFilter(this);
    // Opened on the current person, as a drop-down opens on its item; else on the first row.
    int start = 0;
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].IsCurrent) start = markerRow_ = static_cast<int>(i);
    if (!rows_.empty()) list_->setCurrentRow(start);
    PaintMarker();
    auto* empty = empty_ = MakeLabel(kEmptyText, 14, this);
    empty->setObjectName(QStringLiteral("emptyText"));
    empty->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    empty->setWordWrap(true);
    empty->setContentsMargins(24, 24, 24, 24);
    auto* listArea = new QWidget(this);
    listOrEmpty_ = new QStackedLayout(listArea);
    listOrEmpty_->addWidget(list_);
    listOrEmpty_->addWidget(empty);
    listOrEmpty_->setCurrentIndex(rows_.empty() ? 1 : 0);
    Frame()->addWidget(listArea, 1);

    QHBoxLayout* buttons = AddButtonRow();
    cancel_ = AddButton(buttons, widgets::kCancelText, false);
    clear_ = AddButton(buttons, kClearText, false);
    connect(cancel_, &QPushButton::clicked, this, [this] { Complete(std::nullopt); });
    connect(clear_, &QPushButton::clicked, this, [this] { Complete(PersonPickResult{std::nullopt, false}); });
    if (offerKingdomHall) {
        kingdomHall_ = AddButton(buttons, Q(core::scheduling::kKingdomHallText), true);
        connect(kingdomHall_, &QPushButton::clicked, this, [this] { Complete(PersonPickResult{std::nullopt, true}); });
    }
    resize(460, 560);
}

void PersonPickerPage::ChooseRow(int index) {
    if (index >= 0 && index < static_cast<int>(rows_.size()))
        Complete(PersonPickResult{rows_[static_cast<std::size_t>(index)].Id, false});
}

void PersonPickerPage::PaintMarker() {
    if (markerRow_ < 0) return;
    QListWidgetItem* item = list_->item(markerRow_);
    QWidget* row = list_->itemWidget(item);
    auto* marker = row->findChild<QLabel*>(QStringLiteral("marker"));
    // Whoever paints the highlight (the desktop's blue, a page's pale or dark one), the name beside the mark
    // reads on it: the mark takes its colour there, as its own blue is lost on a blue highlight.
    const QWidget* name = row->findChild<QWidget*>(QStringLiteral("name"));
    const QColor colour =
        item->isSelected() ? name->palette().color(name->foregroundRole()) : widgets::MarkerColor();
    const QString sheet = QStringLiteral("color:%1;").arg(colour.name());
    if (marker->styleSheet() != sheet) marker->setStyleSheet(sheet);
}

bool PersonPickerPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::PaletteChange) PaintMarker();
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && list_->currentItem()) {
            ChooseRow(list_->currentRow());
            return true;
        }
    }
    return AnswerOnceDialog::eventFilter(watched, event);
}

void PersonPickerPage::showEvent(QShowEvent* event) {
    AnswerOnceDialog::showEvent(event);
    // The keys go to the people first; with nobody to choose, to the buttons.
    if (!rows_.empty()) {
        list_->setFocus(Qt::OtherFocusReason);
        list_->scrollToItem(list_->currentItem());
    }
}

bool PersonPickerPage::ShowsEmptyText() const { return listOrEmpty_->currentIndex() == 1; }

void PersonPickerPage::SetEmptyText(const QString& text) { empty_->setText(text); }

void PersonPickerPage::Complete(std::optional<PersonPickResult> result) {
    if (!BeginAnswer()) return;
    result_ = result;
    QDialog::done(result ? QDialog::Accepted : QDialog::Rejected);
}

std::optional<PersonPickResult> PersonPickerPage::ShowModal() {
    exec();
    return result_;
}

void PersonPickerPage::Show(std::function<void(std::optional<PersonPickResult>)> done) {
    setAttribute(Qt::WA_DeleteOnClose);
    connect(this, &QDialog::finished, this, [this, done = std::move(done), called = false]() mutable {
        if (std::exchange(called, true)) return;
        done(result_);
    });
    open();
}

}  // namespace tavrel::app::dialogs
