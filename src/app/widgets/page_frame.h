#pragma once
// The parts every page of this family is built from: the root stack, the top band (header text on the left,
// the commands on the right), a table whose header is the heading band, the list area with the empty text
// over it, and the status line under a separator.
#include <initializer_list>
#include <vector>

#include <QStyledItemDelegate>

class QHBoxLayout;
class QLabel;
class QProgressBar;
class QString;
class QTableView;
class QVBoxLayout;
class QWidget;

namespace tavrel::app::widgets {

QVBoxLayout* PageRoot(QWidget* page, const QString& title, const QString& objectName);
// Adds the band to the root; the returned row takes the command buttons.
QHBoxLayout* TopBand(QVBoxLayout* root, QWidget* page, const QString& headerText);
// Paints a row's own background (its BackgroundRole) under its text: the pages' style keeps items transparent,
// which is what lets that style's item padding line the text up with its heading.
class RowBackgroundDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The first column's text stands this much further in; its row's background and selection still fill
    // the whole cell.
    void SetFirstColumnInset(int inset) { firstColumnInset_ = inset; }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    int firstColumnInset_ = 0;
};

// Rows of the height, no grid or frame, headings left aligned, a RowBackgroundDelegate; a positive width is
// fixed, 0 stretches.
void SetUpTable(QTableView* table, std::initializer_list<int> columnWidths, int rowHeight);
void SetUpTable(QTableView* table, const std::vector<int>& columnWidths, int rowHeight);

// A table laid out as a grid of cells: kGridPadding before the first cell and after the last, kGridSpacing
// between two. The spacing is the inset of a heading's text in the pages' sheet, so that a section holding
// the spacing before its cell and the cell has its text start where the cell does.
inline constexpr int kGridPadding = 18;
inline constexpr int kGridSpacing = 10;
// The sections for cells of these widths (0 stays 0: the cell that takes the room left); the first holds the
// padding before its cell, the last the padding after it too.
std::vector<int> GridSections(std::initializer_list<int> cellWidths);
// The first column's heading and cells (those the delegate draws) start a padding from the edge.
void InsetFirstColumn(QTableView* table, RowBackgroundDelegate* cells);
// Adds the table with the empty text lying over it below its headings (letting clicks through); returns the
// empty text, which the page shows while the table has no rows.
QWidget* AddListArea(QVBoxLayout* root, QWidget* page, QTableView* table, const QString& emptyText);

struct StatusLine {
    QLabel* Status;
    QProgressBar* Busy;
};
// The separator and the status line with its busy indicator.
StatusLine AddStatusLine(QVBoxLayout* root, QWidget* page);

}  // namespace tavrel::app::widgets
