#include "app/people/people_list.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>

#include <algorithm>

#include "app/people/people_delegates.h"
#include "app/people/people_model.h"
#include "app/resources/theme.h"
#include "app/widgets/page_look.h"

namespace tavrel::app::people {

PeopleList::PeopleList(PeopleModel* model, QWidget* parent)
    : QTableView(parent), model_(model), delegate_(new PeopleDelegate(this)) {
    setObjectName(QStringLiteral("peopleList"));
    setModel(model_);
    setItemDelegate(delegate_);
    setFrameShape(QFrame::NoFrame);
    setShowGrid(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab steps through the rows' controls (the texts take no focus), and leaves the list after the last.
    setTabKeyNavigation(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setWordWrap(false);
    setMouseTracking(false);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // Every row the same height, so that the view never measures a row.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setMinimumSectionSize(1);
    for (std::size_t i = 0; i < kFixedWidths.size(); ++i) {
        const int column = PeopleModel::Group + static_cast<int>(i);
        const int after = column == PeopleModel::Remove ? kSideMargin : kColumnSpacing;
        setColumnWidth(column, kFixedWidths[i] + after);
    }
    // The list has no background of its own: the page's shows through, as it did behind the rows.
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QTableView{background:transparent;border:none;}"));

    empty_ = widgets::PlainLabel(QStringLiteral("No people to show."), viewport(), "emptyText");
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setContentsMargins(24, 24, 24, 24);
    resources::SetStyle(empty_, "HintLabel");
    empty_->hide();  // until a load says so
}

void PeopleList::MeasureNames(int headingWidth) {
    const QFontMetrics metrics(PeopleDelegate::NameFont(font()));
    widestName_ = headingWidth;
    for (const auto& row : model_->Rows())
        widestName_ =
            std::max(widestName_, metrics.horizontalAdvance(QString::fromStdString(row.NameLabel())) + 1);
    nameWidth_ = -1;
    FitColumns();
}

void PeopleList::FitColumns() {
    int fixed = 0;
    for (int w : kFixedWidths) fixed += w;
    // Name, address and the fixed columns stand between the two margins, a spacing apart.
    const int gaps = static_cast<int>(kFixedWidths.size() + 1) * kColumnSpacing;
    const int free = std::max(0, viewport()->width() - 2 * kSideMargin - gaps - fixed);
    // The names first; the address column keeps the room of its heading.
    const int name = std::max(0, std::min(widestName_, free - addressRoom_));
    const int address = std::max(0, free - name);
    const int scrollBarRoom = width() - viewport()->width();
    if (name == nameWidth_ && address == addressWidth_ && scrollBarRoom == scrollBarRoom_) return;
    const bool headingsMove = name != nameWidth_ || scrollBarRoom != scrollBarRoom_;
    nameWidth_ = name;
    addressWidth_ = address;
    scrollBarRoom_ = scrollBarRoom;
    setColumnWidth(PeopleModel::Name, kSideMargin + name + kColumnSpacing);
    setColumnWidth(PeopleModel::Address, address + kColumnSpacing);
    if (headingsMove && columnsChanged_) columnsChanged_(name, scrollBarRoom);
}

bool PeopleList::viewportEvent(QEvent* event) {
    // The viewport, not the view: it narrows when the scroll bar shows.
    if (event->type() == QEvent::Resize) {
        FitColumns();
        empty_->setGeometry(0, 0, viewport()->width(), empty_->sizeHint().height());
    }
    return QTableView::viewportEvent(event);
}

void PeopleList::focusInEvent(QFocusEvent* event) {
    // Tabbed into, the list starts at the first row's first control.
    if (!currentIndex().isValid() && model_->rowCount() > 0)
        setCurrentIndex(model_->index(0, PeopleModel::Group));
    QTableView::focusInEvent(event);
}

void PeopleList::keyPressEvent(QKeyEvent* event) {
    // Return and Enter act on the control in use, as Space does, and F4 or Alt+Down open a drop-down: the
    // view itself hands only keys with a text to the delegate.
    const bool forDelegate = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                             event->key() == Qt::Key_F4 ||
                             (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier));
    if (forDelegate && currentIndex().isValid() &&
        edit(currentIndex(), QAbstractItemView::AnyKeyPressed, event))
        return;
    QTableView::keyPressEvent(event);
}

}  // namespace tavrel::app::people
