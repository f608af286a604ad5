/*
 * Assembles a page from top to bottom in one root layout. PageRoot creates that layout, and
 * TopBand, AddListArea and AddStatusLine each append to it, so the order of the calls is the order
 * on the screen. The root has no margins or spacing; the band and the footer bring their own.
 * SetUpTable replaces the table's delegate with a RowBackgroundDelegate, so InsetFirstColumn
 * belongs after it, with the delegate then in use.
 */
#include "app/widgets/page_frame.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QStackedLayout>
#include <QTableView>
#include <QVBoxLayout>

#include "app/widgets/page_style.h"

namespace tavrel::app::widgets {

QVBoxLayout* PageRoot(QWidget* page, const QString& title, const QString& objectName) {
    page->setWindowTitle(title);
    page->setObjectName(objectName);
    auto* root = new QVBoxLayout(page);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    return root;
}

QHBoxLayout* TopBand(QVBoxLayout* root, QWidget* page, const QString& headerText) {
    QFrame* band = Band(role::kBand, 18, 12, page);
    // The cast rests on Band installing a QGridLayout; another layout there would break this line
    // without a compile error.
    auto* grid = static_cast<QGridLayout*>(band->layout());
    grid->setHorizontalSpacing(12);
    auto* header = PlainLabel(headerText, 0, band);
    SetRole(header, role::kHeaderText);
    grid->addWidget(header, 0, 0, Qt::AlignVCenter);
    auto* commands = new QHBoxLayout;
    commands->setSpacing(10);
    grid->addLayout(commands, 0, 1);
    // The header's column takes the spare width, which pushes the commands to the right edge.
    grid->setColumnStretch(0, 1);
    root->addWidget(band);
    return commands;
}

void RowBackgroundDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    QVariant background = index.data(Qt::BackgroundRole);
    // The colour goes down before the base class draws the text over it. A selected cell skips it
    // and shows the selection instead.
    if (background.canConvert<QColor>() && !(option.state & QStyle::State_Selected))
        painter->fillRect(option.rect, background.value<QColor>());
    if (firstColumnInset_ <= 0 || index.column() != 0)
        return QStyledItemDelegate::paint(painter, option, index);
    // The selection across the whole cell, then the cell drawn again from the inset on.
    QStyleOptionViewItem panel = option;
    initStyleOption(&panel, index);
    // Cleared after initStyleOption, which fills the text in. Text left here would be drawn twice,
    // once at the cell's edge and once at the inset.
    panel.text.clear();
    panel.features &= ~QStyleOptionViewItem::HasDisplay;
    panel.state &= ~QStyle::State_HasFocus;
    const QWidget* view = option.widget;
    QStyle* style = view ? view->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &panel, painter, view);
    QStyleOptionViewItem inset = option;
    inset.rect.setLeft(option.rect.left() + firstColumnInset_);
    QStyledItemDelegate::paint(painter, inset, index);
}

void RowBackgroundDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // paint() has filled the row's colour already; a brush left here would have the style paint it
    // again, over a selected cell too.
    option->backgroundBrush = Qt::NoBrush;
}

void SetUpTable(QTableView* table, std::initializer_list<int> columnWidths, int rowHeight) {
    SetUpTable(table, std::vector<int>(columnWidths), rowHeight);
}

// Cells of 100, 0 and 50 first give 110, 0 and 60; the first then gains 8 and the last 18, so the
// result is 118, 0 and 78. A single cell of 100 is both first and last and gives 136.
std::vector<int> GridSections(std::initializer_list<int> cellWidths) {
    std::vector<int> sections;
    for (int width : cellWidths) sections.push_back(width > 0 ? kGridSpacing + width : 0);
    if (sections.empty()) return sections;
    // The first section already holds a spacing, so this adds just the rest of the padding, 18 -
    // 10 = 8.
    if (sections.front() > 0) sections.front() += kGridPadding - kGridSpacing;
    if (sections.back() > 0) sections.back() += kGridPadding;
    return sections;
}

void InsetFirstColumn(QTableView* table, RowBackgroundDelegate* cells) {
    // The header's own sheet wins over the page's rule for this one value.
    table->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section:first{padding-left:%1px;}").arg(kGridPadding));
    cells->SetFirstColumnInset(kGridPadding - kGridSpacing);
}

void SetUpTable(QTableView* table, const std::vector<int>& columnWidths, int rowHeight) {
    // Items drawn by the sheet (a transparent background), so that the page's item padding applies; the
    // delegate paints a row's own background.
    table->setStyleSheet(QStringLiteral("QTableView::item{background:transparent;}"));
    // A view does not own its delegate; the table as parent is what deletes it.
    table->setItemDelegate(new RowBackgroundDelegate(table));
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setShowGrid(false);
    table->setFrameShape(QFrame::NoFrame);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(rowHeight);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* headings = table->horizontalHeader();
    headings->setHighlightSections(false);
    headings->setSectionsClickable(false);
    headings->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    int column = 0;
    // The model must be set before this, with a column for each width, since a header can set the
    // mode of existing sections only.
    for (int width : columnWidths) {
        if (width > 0) {
            headings->setSectionResizeMode(column, QHeaderView::Fixed);
            headings->resizeSection(column, width);
        } else {
            headings->setSectionResizeMode(column, QHeaderView::Stretch);
        }
        ++column;
    }
}

QWidget* AddListArea(QVBoxLayout* root, QWidget* page, QTableView* table, const QString& emptyText) {
    auto* area = new QWidget(page);
    auto* stack = new QStackedLayout(area);
    stack->setStackingMode(QStackedLayout::StackAll);
    // The text stands below the table's heading band; the style's padding would replace the label's own
    // margins, so the holder keeps the band's height free.
    auto* holder = new QWidget(area);
    holder->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 36, 0, 0);
    QLabel* empty = EmptyText(emptyText, holder);
    column->addWidget(empty, 1);
    stack->addWidget(table);
    stack->addWidget(holder);
    // With StackAll both widgets stay visible, and the current one is raised: this puts the text
    // above the table.
    stack->setCurrentIndex(1);
    root->addWidget(area, 1);
    return empty;
}

StatusLine AddStatusLine(QVBoxLayout* root, QWidget* page) {
    root->addWidget(Separator(page));
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(18, 8, 18, 8);
    StatusLine line{PlainLabel(QString(), 0, page), BusyBar(page)};
    line.Status->setObjectName(QStringLiteral("StatusLabel"));
    SetRole(line.Status, role::kStatus);
    line.Status->setWordWrap(true);
    // The status text takes the stretch, so the busy bar keeps to the right and its room goes to
    // the text while it is hidden.
    footer->addWidget(line.Status, 1);
    footer->addWidget(line.Busy, 0, Qt::AlignVCenter);
    root->addLayout(footer);
    return line;
}

}  // namespace tavrel::app::widgets
