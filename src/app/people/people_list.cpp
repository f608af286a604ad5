#include "app/people/people_list.h"

#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <algorithm>
#include <array>
#include <vector>

#include "app/people/people_delegates.h"
#include "app/people/people_header.h"
#include "app/people/people_layout.h"
#include "app/people/people_model.h"
#include "app/resources/theme.h"
#include "app/widgets/list_tab_stop.h"
#include "app/widgets/row_cells.h"
#include "app/widgets/page_look.h"
#include "app/widgets/widest_text.h"

namespace tavrel::app::people {

PeopleList::PeopleList(PeopleModel* model, QWidget* parent)
    : QTableView(parent),
      model_(model),
      delegate_(new PeopleDelegate(this)),
      headings_(new PeopleHeader(this)) {
    setObjectName(QStringLiteral("peopleList"));
    setHorizontalHeader(headings_);
    setModel(model_);
    setItemDelegate(delegate_);
    setFrameShape(QFrame::NoFrame);
    setShowGrid(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One Tab stop, as every list: the arrows walk the rows' names and controls (the address takes no focus),
    // Tab leaves.
    setTabKeyNavigation(false);
    widgets::TellCurrentOnFocus(this);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setWordWrap(false);
    setMouseTracking(false);
    setCornerButtonEnabled(false);
    verticalHeader()->hide();
    // Every row the same height, so that the view never measures a row.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    // The list has no background of its own: the page's shows through, as it did behind the rows.
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QTableView{background:transparent;border:none;}"));

    empty_ = widgets::PlainLabel(QStringLiteral("No people to show."), viewport(), "emptyText");
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setContentsMargins(24, 24, 24, 24);
    resources::SetStyle(empty_, "HintLabel");
    empty_->hide();  // until a load says so
}

void PeopleList::MeasureNames() {
    std::vector<QString> names;
    names.reserve(model_->Rows().size());
    for (const auto& row : model_->Rows()) names.push_back(QString::fromStdString(row.NameLabel()));
    widestName_ = widgets::WidestText(PeopleDelegate::NameFont(font()), names);
    roomBefore_ = -1;
    FitColumns();
}

void PeopleList::FitColumns() {
    // The scroll bar's room is kept whether or not it shows, so that no column moves when it comes or goes.
    const int room = std::max(0, width() - 2 * frameWidth() - verticalScrollBar()->sizeHint().width());
    std::array<int, 4> ticks{};
    int fixed = kGroupWidth + kRemoveWidth;
    int widestTick = 0;
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        ticks[i] = headings_->TickRoom(PeopleModel::Host + static_cast<int>(i));
        fixed += ticks[i];
        widestTick = std::max(widestTick, ticks[i]);
    }
    // Name, address, group and the ticks each with a spacing after, between the two margins.
    const int gaps = 7 * kColumnSpacing;
    const int free = std::max(0, room - 2 * kSideMargin - gaps - fixed);
    // The names first, up to the widest; the address keeps a third of the room, its heading's, and a street's
    // room as far as the name column keeps twice the widest tick column.
    const int widest = std::max(widestName_, headings_->HeadingWidth(PeopleModel::Name));
    const int namesKeep = 2 * (widestTick + kColumnSpacing) - kSideMargin - kColumnSpacing;
    const int street = std::min(kMinAddressWidth, free - namesKeep);
    const int addressKeeps =
        std::min(free, std::max({headings_->HeadingWidth(PeopleModel::Address), street, free / 3}));
    const int name = std::max(0, std::min(widest, free - addressKeeps));
    const int address = std::max(0, free - name);
    if (room == roomBefore_ && name == nameWidth_ && address == addressWidth_) return;
    roomBefore_ = room;
    nameWidth_ = name;
    addressWidth_ = address;
    setColumnWidth(PeopleModel::Name, kSideMargin + name + kColumnSpacing);
    setColumnWidth(PeopleModel::Address, address + kColumnSpacing);
    setColumnWidth(PeopleModel::Group, kGroupWidth + kColumnSpacing);
    for (std::size_t i = 0; i < ticks.size(); ++i)
        setColumnWidth(PeopleModel::Host + static_cast<int>(i), ticks[i] + kColumnSpacing);
    setColumnWidth(PeopleModel::Remove, kRemoveWidth + kSideMargin);
    updateGeometries();  // the headings' height follows the ticks' widths
}

void PeopleList::ShowCurrent() {
    if (currentIndex().isValid())
        scrollTo(currentIndex());
    else
        scrollToTop();
}

bool PeopleList::event(QEvent* event) {
    const bool handled = QTableView::event(event);
    // The view's own size, not its viewport's: the viewport may be hidden while the database cannot be
    // opened, and it gets no resize then.
    if (event->type() == QEvent::Resize) FitColumns();
    return handled;
}

void PeopleList::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        roomBefore_ = -1;
        FitColumns();
    }
}

bool PeopleList::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Resize)
        empty_->setGeometry(0, 0, viewport()->width(), empty_->sizeHint().height());
    return QTableView::viewportEvent(event);
}

void PeopleList::focusInEvent(QFocusEvent* event) {
    // Tabbed into, the list starts at the first row's first control.
    if (!currentIndex().isValid() && model_->rowCount() > 0)
        setCurrentIndex(model_->index(0, PeopleModel::Group));
    QTableView::focusInEvent(event);
    UpdateRing(currentIndex());
}

void PeopleList::focusOutEvent(QFocusEvent* event) {
    QTableView::focusOutEvent(event);
    UpdateRing(currentIndex());
}

void PeopleList::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    UpdateRing(previous);
    UpdateRing(current);
}

void PeopleList::UpdateRing(const QModelIndex& index) {
    if (index.isValid())
        viewport()->update(visualRect(index).adjusted(-kFocusRingReach, 0, kFocusRingReach, 0));
}

void PeopleList::keyPressEvent(QKeyEvent* event) {
    // Return and Enter act on the control in use, as Space does, and F4 or Alt+Down open a drop-down: the
    // view itself hands only keys with a text to the delegate.
    const bool forDelegate = widgets::PressesCurrentCell(event) || event->key() == Qt::Key_F4 ||
                             (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier));
    if (forDelegate && currentIndex().isValid() &&
        edit(currentIndex(), QAbstractItemView::AnyKeyPressed, event))
        return;
    QTableView::keyPressEvent(event);
}

}  // namespace tavrel::app::people
