#pragma once
// How the groups page paints a group's row: the name, cut at its end with an ellipsis when too long (whole as
// the tooltip then), and the member count after it at its own width, over the list's highlight. The item's
// text is the name; its count and the row's spoken text are data beside it.
#include <QRect>
#include <QString>
#include <QStyledItemDelegate>

namespace tavrel::app::groups {

class GroupRowDelegate final : public QStyledItemDelegate {
public:
    static constexpr int kCountRole = Qt::UserRole;  // the member count's text
    static constexpr int kRowHeight = 42;

    // Where a row shows its texts and what it shows of them.
    struct Shown {
        QRect NameRect;
        QString Name;
        QRect CountRect;
        QString Count;
    };
    static Shown LayOut(const QRect& row, const QFont& base, const QString& name, const QString& count);

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};

}  // namespace tavrel::app::groups
