#include "app/dialogs/person_picker.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "app/widgets/item_paint.h"
#include "app/widgets/list_tab_stop.h"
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

QFont Sized(const QFont& base, double pixelSize) {
    QFont f = base;
    f.setPixelSize(static_cast<int>(pixelSize));
    return f;
}

constexpr QMargins kRowMargins(18, 8, 18, 8);
constexpr int kRowSpacing = 10;
constexpr int kMarkerWidth = 22;
constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;

QFont NameFont(const QFont& base) { return Sized(base, 14); }
QFont ConflictFont(const QFont& base) { return Sized(base, 11); }
QFont MarkerFont(const QFont& base) { return Sized(base, 15); }

// The row's name has three fifths of the room beside its warnings, when there are any, and the whole room
// without; the current person's mark stands at the end.
PersonPickerPage::RowShown LayOutRow(const QRect& row, const QFont& base, const QString& name,
                                     const QString& conflict, bool current) {
    PersonPickerPage::RowShown shown;
    QRect room = row.marginsRemoved(kRowMargins);
    if (current) {
        shown.MarkerRect = QRect(room.right() - kMarkerWidth + 1, room.top(), kMarkerWidth, room.height());
        room.setRight(shown.MarkerRect.left() - kRowSpacing - 1);
    }
    const int nameWidth = conflict.isEmpty() ? room.width() : std::max(0, (room.width() - kRowSpacing) * 3 / 5);
    shown.NameRect = QRect(room.left(), room.top(), nameWidth, room.height());
    shown.Name = QFontMetrics(NameFont(base)).elidedText(name, Qt::ElideRight, nameWidth);
    if (!conflict.isEmpty()) {
        const int left = shown.NameRect.right() + 1 + kRowSpacing;
        shown.ConflictRect = QRect(left, room.top(), std::max(0, room.right() + 1 - left), room.height());
        shown.Conflict =
            QFontMetrics(ConflictFont(base)).elidedText(conflict, Qt::ElideRight, shown.ConflictRect.width());
    }
    return shown;
}

PersonPickerPage::RowShown LayOutItem(const QRect& row, const QFont& base, const QModelIndex& index) {
    return LayOutRow(row, base, index.data(Qt::DisplayRole).toString(),
                     index.data(PersonPickerPage::kConflictRole).toString(),
                     index.data(PersonPickerPage::kCurrentRole).toBool());
}

// Paints a row over the highlight the list's style gives it. The texts keep their colours on it; the
// current person's mark takes the name's there, which reads on every highlight (the desktop's blue, the
// pages' pale and dark ones), where its own blue is lost on a blue one.
class PickRowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem panel = option;
        initStyleOption(&panel, index);
        widgets::PaintItemPanel(painter, panel);
        const QWidget* view = option.widget;

        const PersonPickerPage::RowShown shown = LayOutItem(option.rect, option.font, index);
        const QColor text = view ? view->palette().color(QPalette::WindowText) : option.palette.color(QPalette::Text);
        painter->save();
        painter->setFont(NameFont(option.font));
        painter->setPen(text);
        painter->drawText(shown.NameRect, kTextFlags, shown.Name);
        if (!shown.Conflict.isEmpty()) {
            painter->setFont(ConflictFont(option.font));
            painter->setPen(widgets::WarningColor());
            painter->drawText(shown.ConflictRect, kTextFlags, shown.Conflict);
        }
        if (!shown.MarkerRect.isEmpty()) {
            painter->setFont(MarkerFont(option.font));
            painter->setPen((option.state & QStyle::State_Selected) ? text : widgets::MarkerColor());
            painter->drawText(shown.MarkerRect, kTextFlags, PersonPickerPage::kMarkerGlyph);
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        // As tall as a label of the name (the taller text) within the row's margins; the mark is centred in it.
        // The list's rows are of one height, so it is measured once for a layout.
        QLabel name(QStringLiteral("Xg"));
        name.setFont(NameFont(option.font));
        return {0, name.sizeHint().height() + kRowMargins.top() + kRowMargins.bottom()};
    }

    // The whole text of the part under the pointer, when that part is cut.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        if (event->type() != QEvent::ToolTip || !index.isValid())
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        const PersonPickerPage::RowShown shown = LayOutItem(option.rect, option.font, index);
        const bool overConflict = !shown.ConflictRect.isEmpty() && event->pos().x() >= shown.ConflictRect.left();
        const QString whole = overConflict ? index.data(PersonPickerPage::kConflictRole).toString()
                                           : index.data(Qt::DisplayRole).toString();
        return widgets::TipForCutText(event, view, whole, overConflict ? shown.Conflict : shown.Name,
                                      overConflict ? shown.ConflictRect : shown.NameRect);
    }
};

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
    list_->setItemDelegate(new PickRowDelegate(list_));
    list_->setUniformItemSizes(true);
    for (const auto& row : rows_) {
        auto* item = new QListWidgetItem(Q(row.Label), list_);
        item->setData(kConflictRole, Q(row.Conflict));
        item->setData(kCurrentRole, row.IsCurrent);
        // What a screen reader says of the row: all that it shows.
        QString spoken = Q(row.Label);
        if (row.HasConflict()) spoken += QStringLiteral(", ") + Q(row.Conflict);
        if (row.IsCurrent) spoken += QStringLiteral(", ") + kCurrentSpoken;
        item->setData(Qt::AccessibleTextRole, spoken);
    }
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { ChooseRow(list_->row(item)); });
    list_->installEventFilter(this);
    // Opened on the current person, as a drop-down opens on its item; else on the first row.
    int start = 0;
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].IsCurrent) start = static_cast<int>(i);
    if (!rows_.empty()) list_->setCurrentRow(start);
    // Opened, a screen reader says that row, not only the list: the first Down then moves on from it.
    widgets::TellCurrentOnFocus(list_);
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

PersonPickerPage::RowShown PersonPickerPage::ShownRow(int row) const {
    const QModelIndex index = list_->model()->index(row, 0);
    return LayOutItem(list_->visualRect(index), list_->font(), index);
}

bool PersonPickerPage::eventFilter(QObject* watched, QEvent* event) {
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
