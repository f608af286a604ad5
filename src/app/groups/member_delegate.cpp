#include "app/groups/member_delegate.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "app/groups/member_model.h"
#include "app/resources/resource_tables.h"
#include "app/resources/theme.h"
#include "app/widgets/page_look.h"
#include "app/widgets/item_paint.h"

namespace tavrel::app::groups {

namespace {

// Above and below the texts.
constexpr int kVerticalMargin = 5;

QFont SizedFont(const QFont& base, std::string_view size) {
    QFont f = base;
    f.setPixelSize(static_cast<int>(std::lround(resources::Size(size))));
    return f;
}

QColor Colour(std::string_view stem) { return resources::ThemeColor(stem, resources::CurrentTheme()); }

constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;

}  // namespace

QFont MemberDelegate::NameFont(const QFont& base) { return SizedFont(base, widgets::kNameSize); }
QFont MemberDelegate::RolesFont(const QFont& base) { return SizedFont(base, widgets::kSmallSize); }

MemberDelegate::Shown MemberDelegate::LayOut(const QRect& row, int nameColumn, const QFont& base,
                                             const QString& name, const QString& roles) {
    const QFontMetrics nameMetrics(NameFont(base));
    const QFontMetrics rolesMetrics(RolesFont(base));
    const QRect room = row.adjusted(0, kVerticalMargin, 0, -kVerticalMargin);
    const int width = room.width();
    const int column = std::clamp(nameColumn, 0, width);
    // Without roles the name has the whole row; with them, at least its column and whatever its roles leave.
    // One pixel over the rounded width, which may fall short of the text's own.
    const int rolesWidth = roles.isEmpty() ? 0 : rolesMetrics.horizontalAdvance(roles) + 1 + kSpacing;
    const int nameRoom = std::max(column, width - rolesWidth);
    Shown shown;
    shown.Name = nameMetrics.elidedText(name, Qt::ElideRight, nameRoom);
    const int nameUsed =
        shown.Name == name ? std::min(nameMetrics.horizontalAdvance(name), nameRoom) : nameRoom;
    shown.NameRect = QRect(room.left(), room.top(), nameRoom, room.height());
    const int rolesLeft = std::min(width, std::max(column, nameUsed) + kSpacing);
    shown.RolesRect = QRect(room.left() + rolesLeft, room.top(), width - rolesLeft, room.height());
    shown.Roles =
        roles.isEmpty() ? QString() : rolesMetrics.elidedText(roles, Qt::ElideRight, shown.RolesRect.width());
    return shown;
}

void MemberDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
    const Shown shown = LayOut(option.rect, nameColumn_, option.font, index.data(Qt::DisplayRole).toString(),
                               index.data(MemberModel::kRolesRole).toString());
    painter->save();
    painter->setFont(NameFont(option.font));
    painter->setPen(Colour(widgets::kPrimaryText));
    painter->drawText(shown.NameRect, kTextFlags, shown.Name);
    if (!shown.Roles.isEmpty()) {
        painter->setFont(RolesFont(option.font));
        painter->setPen(Colour(widgets::kSecondaryText));
        painter->drawText(shown.RolesRect, kTextFlags, shown.Roles);
    }
    painter->restore();
}

QSize MemberDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // One height for every row, so that the list measures none of them.
    const int text =
        std::max(QFontMetrics(option.font).height(), QFontMetrics(NameFont(option.font)).height());
    return {0, text + 14};
}

bool MemberDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                               const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString name = index.data(Qt::DisplayRole).toString();
    const QString roles = index.data(MemberModel::kRolesRole).toString();
    const Shown shown = LayOut(option.rect, nameColumn_, option.font, name, roles);
    // The whole text of the part under the pointer, when that part is cut.
    const bool overRoles = event->pos().x() >= shown.RolesRect.left();
    const QString& whole = overRoles ? roles : name;
    return widgets::TipForCutText(event, view, whole, overRoles ? shown.Roles : shown.Name,
                                  overRoles ? shown.RolesRect : shown.NameRect);
}

}  // namespace tavrel::app::groups
