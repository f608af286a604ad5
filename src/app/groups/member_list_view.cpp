#include "app/groups/member_list_view.h"

#include <QEvent>
#include <algorithm>

#include "app/groups/member_model.h"
#include "app/widgets/widest_text.h"

namespace tavrel::app::groups {

MemberListView::MemberListView(QWidget* parent)
    : QListView(parent), model_(new MemberModel(this)), delegate_(new MemberDelegate(this)) {
    setObjectName(QStringLiteral("memberList"));
    setModel(model_);
    setItemDelegate(delegate_);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Every row the same height: the list lays out thousands of members without measuring each.
    setUniformItemSizes(true);
}

void MemberListView::SetMembers(const std::vector<core::people::MemberRow>& members) {
    model_->Reset(members);
    MeasureColumns();
}

void MemberListView::MeasureColumns() {
    widestName_ = widgets::WidestText(MemberDelegate::NameFont(font()), model_->Names());
    widestRoles_ = widgets::WidestText(MemberDelegate::RolesFont(font()), model_->Roles());
    FitColumn();
}

int MemberListView::NameColumn() const { return delegate_->NameColumn(); }

void MemberListView::FitColumn() {
    const int room = viewport()->width();
    const int rolesKeep = widestRoles_ > 0 ? std::min(widestRoles_ + MemberDelegate::kSpacing, room / 2) : 0;
    const int column = std::max(0, std::min(widestName_, room - rolesKeep));
    if (column == delegate_->NameColumn()) return;
    delegate_->SetNameColumn(column);
    viewport()->update();
}

bool MemberListView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Resize) FitColumn();
    return QListView::viewportEvent(event);
}

void MemberListView::changeEvent(QEvent* event) {
    QListView::changeEvent(event);
    if (event->type() == QEvent::FontChange && model_->rowCount() > 0) MeasureColumns();
}

MemberDelegate::Shown MemberListView::Shown(int row) const {
    const auto i = static_cast<std::size_t>(row);
    return MemberDelegate::LayOut(visualRect(model_->index(row, 0)), NameColumn(), font(), model_->Names()[i],
                                  model_->Roles()[i]);
}

}  // namespace tavrel::app::groups
