#pragma once
// How the groups page paints a member's row: the name, then the roles in a column after the names, each as
// plain text cut at its end with an ellipsis only where the row has no room left for it (whole as the
// tooltip when cut). A name longer than the names' column takes the room its own roles leave. Only the rows
// in view are painted.
#include <QFont>
#include <QRect>
#include <QStyledItemDelegate>

namespace tavrel::app::groups {

class MemberDelegate final : public QStyledItemDelegate {
public:
    // Between the name and the roles.
    static constexpr int kSpacing = 12;

    // Where a row shows its texts and what it shows of them.
    struct Shown {
        QRect NameRect;
        QString Name;
        QRect RolesRect;
        QString Roles;
    };
    static QFont NameFont(const QFont& base);
    static QFont RolesFont(const QFont& base);
    // The row's texts laid out in `row`, the names' column `nameColumn` wide.
    static Shown LayOut(const QRect& row, int nameColumn, const QFont& base, const QString& name,
                        const QString& roles);

    explicit MemberDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}

    void SetNameColumn(int width) { nameColumn_ = width; }
    int NameColumn() const { return nameColumn_; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    int nameColumn_ = 0;
};

}  // namespace tavrel::app::groups
