#pragma once
// How the people list paints its cells and takes the user's input in them: the name and address as plain text
// cut to their column (whole as the tooltip when cut), the group cell painted as the closed drop-down whose
// editor is the pages' drop-down, opened with its list on the person's group, the role ticks and the remove
// button. Only the rows in view are painted.
#include <QPointer>
#include <QStyledItemDelegate>

namespace tavrel::app::widgets {
class DropDown;
}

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
    // The group drop-down open on a row, while its list is open.
    widgets::DropDown* OpenEditor() const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    bool eventFilter(QObject* editor, QEvent* event) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    void PaintText(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void PaintDropdown(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void PaintTick(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void PaintRemove(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    mutable QPointer<widgets::DropDown> editor_;
};

}  // namespace tavrel::app::people
