#pragma once
// How the people list paints its cells and takes the user's input in them: the name and address as plain text
// cut to their column (whole as the tooltip when cut), the group drop-down whose menu opens on the row in
// use, the role ticks and the remove button. Only the rows in view are painted.
#include <QPointer>
#include <QStyledItemDelegate>

class QMenu;

namespace tavrel::app::people {

class PeopleDelegate final : public QStyledItemDelegate {
public:
    explicit PeopleDelegate(QObject* parent = nullptr);

    // The part of a cell that its content takes: the cell without the spacing after it (and the side margin).
    static QRect ContentRect(const QRect& cell, int column);
    // The outlined box of the group drop-down, and the remove button, within a cell.
    static QRect DropdownRect(const QRect& cell);
    static QRect RemoveButtonRect(const QRect& cell);
    // The fonts of the name and of the other texts.
    static QFont NameFont(const QFont& base);
    static QFont BodyFont(const QFont& base);
    // The text a cell of the name, address or group shows at the view's width: cut with an ellipsis when too
    // long.
    static QString ShownText(const QAbstractItemView& view, const QModelIndex& index);
    // The tooltip of such a cell: its whole text, written to show as plain text, when it is cut; else none.
    static QString ToolTipFor(const QAbstractItemView& view, const QModelIndex& index);
    // The group menu opened last, while it is open.
    QMenu* OpenMenu() const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    void PaintText(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void PaintDropdown(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void PaintTick(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void PaintRemove(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void OpenGroupMenu(const QStyleOptionViewItem& option, const QModelIndex& index);

    QPointer<QMenu> menu_;
};

}  // namespace tavrel::app::people
