/*
 * Fills a list with one widget row per visit and keeps the visits' ids in a vector of the same
 * order, so that a row number is also the index of its id. Select goes from an id to its row. A
 * selection change goes from the row back to the id and out through Selected, whether the user or
 * Select caused it. Refilling and clearing block the list's signals, so neither reports a visit.
 */
#include "app/circuit_overseer/visit_list_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "app/circuit_overseer/visit_editors.h"
#include "app/resources/theme.h"
#include "app/widgets/selectable_row.h"
#include "app/widgets/elided_label.h"
#include "app/widgets/list_tab_stop.h"
#include "core/common/clock.h"
#include "core/events/visit_plan_editing.h"

namespace tavrel::app::circuit_overseer {

using core::events::VisitPlanEditing;
using resources::LocalProperty;

namespace {

constexpr int kRowMinimumHeight = 52;

// A row of the list: the week's dates over the overseer's name, each cut with an ellipsis when too long.
// It lets clicks through to the list.
QWidget* VisitRow(const QString& range, const QString& overseer) {
    auto* row = new QWidget;
    row->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(14, 8, 14, 8);
    layout->setSpacing(2);
    auto line = [&](const QString& text, std::string_view font, std::string_view colour) {
        auto* label = new widgets::ElidedLabel;
        label->SetFullText(text);
        resources::SetLocal(label, LocalProperty::FontSize, font);
        resources::SetLocal(label, LocalProperty::TextColor, colour);
        layout->addWidget(label);
    };
    line(range, "FontStep7", "TextPrimary");
    line(overseer, "FontStep3", "TextMuted");
    return row;
}

}  // namespace

// The layouts give the child widgets to the panel, which deletes them with itself; the member
// pointers own nothing.
VisitListPanel::VisitListPanel(QWidget* parent) : QWidget(parent) {
    setFixedWidth(kWidth);
    // A QWidget subclass paints a style sheet's background only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    resources::SetLocal(this, LocalProperty::BackgroundColor, "Panel");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* header = new QWidget;
    header->setFixedHeight(52);
    header->setAttribute(Qt::WA_StyledBackground);
    resources::SetLocal(header, LocalProperty::BackgroundColor, "CardAlt");
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(14, 0, 8, 0);
    headerLayout->setSpacing(0);
    headerLayout->addWidget(PlainLabel(QStringLiteral("Visits"), "FontStep7", "TextPrimary", true), 1);
    deleteButton_ = CircleButton(kRoundButtonGlyph, "DangerRed");
    deleteButton_->setToolTip(QStringLiteral("Delete"));
    deleteButton_->setAccessibleName(QStringLiteral("Delete visit"));
    // Stays hidden until SetDeleteVisible(true).
    deleteButton_->hide();
    headerLayout->addWidget(deleteButton_);
    headerLayout->addSpacing(6);
    addButton_ = CircleButton(QStringLiteral("+"), "AccentGreen");
    addButton_->setToolTip(QStringLiteral("New visit"));
    addButton_->setAccessibleName(QStringLiteral("New visit"));
    headerLayout->addWidget(addButton_);
    layout->addWidget(header);
    list_ = new QListWidget;
    list_->setFrameShape(QFrame::NoFrame);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ApplySelectableRowStyle(list_);
    list_->setAccessibleName(QStringLiteral("Visits"));
    // Reached with no visit open, the list stands on the current visit.
    widgets::MakeListTabStop(list_, [this] { return list_->model()->index(std::max(0, currentVisit_), 0); });
    layout->addWidget(list_, 1);
    statusLabel_ = PlainLabel(QString(), "FontStep1", "TextMuted");
    statusLabel_->setContentsMargins(14, 6, 14, 6);
    statusLabel_->setWordWrap(true);
    layout->addWidget(statusLabel_);

    connect(deleteButton_, &QPushButton::clicked, this, [this]() {
        // Runs a copy, so that a handler which replaces DeleteRequested does not destroy the
        // function it is running in. An unset callback is skipped.
        if (auto request = DeleteRequested) request();
    });
    connect(addButton_, &QPushButton::clicked, this, [this]() {
        if (auto request = AddRequested) request();
    });
    connect(list_, &QListWidget::itemSelectionChanged, this, [this]() { OnSelectionChanged(); });
}

void VisitListPanel::ShowVisits(const std::vector<core::entities::RidedorudureEvent>& visits) {
    // Silences the list widget's own signals only; its model still updates. Without it, clearing a
    // selected row could report a selection while rows and ids are out of step.
    QSignalBlocker block(list_);
    list_->clear();
    rowIds_.clear();
    for (const auto& visit : visits) {
        QString overseer = visit.CircuitOverseerName ? Q(visit.CircuitOverseerName) : kNoOverseerText;
        QWidget* row = VisitRow(Q(VisitPlanEditing::RangeLabel(visit)), overseer);
        // Built with the list as parent, the item appends itself, which keeps the rows in the
        // order of the ids.
        auto* item = new QListWidgetItem(list_);
        // The item has no text of its own, as the row widget draws it, so a screen reader gets its
        // words here.
        item->setData(Qt::AccessibleTextRole, Q(VisitPlanEditing::SpokenVisit(visit)));
        // The list takes a row's height from the item, not from the widget set on it. A widget
        // asking for 40 gets 52, one asking for 60 keeps 60.
        item->setSizeHint(QSize(0, std::max(kRowMinimumHeight, row->sizeHint().height())));
        list_->setItemWidget(item, row);
        rowIds_.push_back(visit.Id);
    }
    // The tab stop's function reads this when it is called, so it follows each refill; a negative
    // value becomes row 0 there.
    currentVisit_ = VisitPlanEditing::CurrentVisit(visits, SystemClock::Shared()->Today());
    SetStatus(visits.empty() ? kNoVisitsText : QString::number(visits.size()) + kVisitCountText);
}

// With the row already selected nothing changes, so Selected is not raised again.
void VisitListPanel::Select(Guid id) {
    auto it = std::find(rowIds_.begin(), rowIds_.end(), id);
    if (it != rowIds_.end()) list_->setCurrentRow(static_cast<int>(it - rowIds_.begin()));
}

void VisitListPanel::ClearSelection() {
    QSignalBlocker block(list_);
    // The current row stays where it was; only the selection goes.
    list_->clearSelection();
}

void VisitListPanel::SetStatus(const QString& text) { statusLabel_->setText(text); }

// Enabled and visible are separate states, so this and SetDeleteVisible may come in either order.
void VisitListPanel::SetBusy(bool busy) {
    deleteButton_->setEnabled(!busy);
    addButton_->setEnabled(!busy);
    list_->setEnabled(!busy);
}

void VisitListPanel::SetDeleteVisible(bool visible) { deleteButton_->setVisible(visible); }

void VisitListPanel::OnSelectionChanged() {
    auto selected = list_->selectedItems();
    if (selected.isEmpty()) return;
    int row = list_->row(selected.first());
    if (row < 0 || row >= static_cast<int>(rowIds_.size())) return;
    // The callback is copied and takes the id by value, so a handler that replaces Selected or
    // refills the rows leaves both intact for this call.
    if (auto selectedCallback = Selected) selectedCallback(rowIds_[static_cast<std::size_t>(row)]);
}

}  // namespace tavrel::app::circuit_overseer
