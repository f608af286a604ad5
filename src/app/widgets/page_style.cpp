/*
 * Builds a style sheet for the light or the dark theme and sets it on a page's root, where its
 * selectors pick widgets by their dynamic property `role`. SetRole writes that property, and Band,
 * Separator, RoleButton and EmptyText return widgets that carry it already. The colours stand in
 * the sheet as fixed values, so ApplyPageStyle also creates a ThemeFollower, which sets a new
 * sheet when the application's palette changes. CellTextMargin and ColumnTextNeed measure the
 * width a table column needs for its text.
 */
#include "app/widgets/page_style.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QVariant>
#include <QWidget>
#include <algorithm>

#include "app/widgets/dialog_frame.h"
#include "app/resources/resource_tables.h"
#include "app/resources/theme.h"
#include "core/scheduling/page_rules.h"

namespace tavrel::app::widgets {

namespace {

ThemePair PairOf(std::string_view stem) {
    return {resources::PairColor(stem, resources::Theme::Light),
            resources::PairColor(stem, resources::Theme::Dark)};
}

// HexRgb leaves out the alpha channel, so a translucent colour enters the sheet as opaque.
QString Rgb(const QColor& c) { return c.name(QColor::HexRgb); }

// A command that cannot run now: the buttons' disabled background with muted text, so that it reads as off.
QString DisabledButtonRule(bool dark) {
    const auto theme = dark ? resources::Theme::Dark : resources::Theme::Light;
    // The lookups are dereferenced directly: the shared tables must hold an implicit Button style
    // whose setters for Disabled include a background colour that resolves in both themes.
    const auto setters = resources::EffectiveSetters(*resources::FindImplicitStyle(resources::Target::Button),
                                                     resources::State::Disabled);
    const QColor back =
        *resources::ResolveColor(*resources::FindValue(setters, resources::Prop::BackgroundColor), theme);
    return QStringLiteral("QPushButton[role=\"primaryButton\"]:disabled{background-color:%1;color:%2;}")
        .arg(Rgb(back), Rgb(MutedTextPair().For(dark)));
}

// The first arg call fills %1 to %8 and the second the two left, %9 with the muted text and %10
// with the warning colour. QString::arg fills the lowest numbers first, so a new placeholder has
// to keep numbers and arguments in step. DisabledButtonRule numbers its own placeholders from %1
// and is therefore appended after both calls.
QString SheetFor(bool dark) {
    auto pair = [dark](const ThemePair& p) { return Rgb(p.For(dark)); };
    // The focus ring takes its 2px out of the padding, so a button keeps its size when the keys
    // reach it: 6px 20px becomes 2 + 4 and 2 + 18 for the primary button, and 6px 16px becomes 2 +
    // 4 and 2 + 14 for the secondary one. A change to one padding needs the same change in its
    // focus rule.
    return QStringLiteral(
               "*[role=\"band\"]{background-color:%1;}"
               "*[role=\"headingBand\"]{background-color:%2;}"
               "*[role=\"separator\"]{background-color:%3;border:none;}"
               "QLabel[role=\"headerText\"]{color:%4;font-size:13px;}"
               "QLabel[role=\"heading\"]{color:%4;font-size:13px;font-weight:bold;}"
               "QPushButton[role=\"secondaryButton\"]{background-color:%5;color:%6;font-size:13px;"
               "padding:6px 16px;border:none;border-radius:6px;}"
               "QPushButton[role=\"secondaryButton\"]:disabled{color:%4;}"
               "QPushButton[role=\"primaryButton\"]{background-color:%7;color:white;font-size:13px;"
               "padding:6px 20px;border:none;border-radius:6px;}"
               "QAbstractButton[role=\"dangerButton\"]{background-color:%8;color:white;font-size:16px;"
               "border:none;border-radius:16px;padding:0;}"
               // The style's focus frame does not show on a fill: a ring in the text's colour, in the
               // padding.
               "QPushButton[role=\"primaryButton\"]:focus{border:2px solid %6;padding:4px 18px;}"
               "QAbstractButton[role=\"dangerButton\"]:focus{border:2px solid %6;}"
               "QPushButton[role=\"secondaryButton\"]:focus{border:2px solid %6;padding:4px 14px;}"
               "QLabel[role=\"status\"]{color:%9;font-size:12px;}"
               "QLabel[role=\"status\"][failure=\"true\"]{color:%10;}"
               "QLabel[role=\"emptyText\"]{color:%9;font-size:13px;font-style:italic;padding:24px;}"
               "QLabel[role=\"errorText\"]{color:%10;font-size:12px;}"
               "QHeaderView::section{background-color:%2;color:%4;font-weight:bold;font-size:13px;border:"
               "none;"
               "padding:8px 5px 8px 10px;}"
               "QTableView::item{padding-left:8px;}"
               "QTableView{background:transparent;border:none;}"
               "QPushButton[flat=\"true\"]{text-align:left;padding-left:4px;border:none;}")
               .arg(pair(kBandPair), pair(kHeadingBandPair), pair(SeparatorPair()), pair(SecondaryTextPair()),
                    pair(kButtonPair), pair(PrimaryTextPair()), Rgb(widgets::AccentGreen()),
                    Rgb(DangerColor()))
               .arg(pair(MutedTextPair()), Rgb(widgets::WarningColor())) +
           DisabledButtonRule(dark);
}

// Re-applies the sheet when the application's palette changes (a switch of the desktop's appearance).
class ThemeFollower final : public QObject {
public:
    // The root is the parent, so the follower goes with the page, and its event filter with it.
    explicit ThemeFollower(QWidget* root) : QObject(root), root_(root) { qApp->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A filter on the application sees the events of its other objects too, so the test on
        // `watched` keeps the sheet from being rebuilt for them.
        if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange && root_)
            root_->setStyleSheet(SheetFor(IsDarkTheme()));
        return false;
    }

private:
    QPointer<QWidget> root_;
};

}  // namespace

ThemePair SeparatorPair() { return PairOf("Divider"); }
ThemePair PrimaryTextPair() { return PairOf("TextPrimary"); }
ThemePair SecondaryTextPair() { return PairOf("TextSecondary"); }
ThemePair MutedTextPair() { return PairOf("TextMuted"); }
QColor DangerColor() { return resources::Color("DangerRed"); }

bool IsDarkTheme() { return resources::CurrentTheme() == resources::Theme::Dark; }

void SetRole(QWidget* widget, const char* role) {
    // Qt does not match selectors again when a dynamic property changes, so a role set on a widget
    // already polished shows after a restyle at the earliest.
    widget->setProperty("role", QString::fromLatin1(role));
    widget->setAttribute(Qt::WA_StyledBackground, true);
}

void ApplyPageStyle(QWidget* root) {
    root->setStyleSheet(SheetFor(IsDarkTheme()));
    // Each call adds another follower that lives as long as the root, so one call per page is
    // enough.
    new ThemeFollower(root);
}

// TopBand casts this frame's layout to QGridLayout, so the kind of layout is part of what callers
// rely on.
QFrame* Band(const char* role, int horizontalPadding, int verticalPadding, QWidget* parent) {
    auto* band = new QFrame(parent);
    SetRole(band, role);
    auto* grid = new QGridLayout(band);
    grid->setContentsMargins(horizontalPadding, verticalPadding, horizontalPadding, verticalPadding);
    grid->setHorizontalSpacing(10);
    return band;
}

// A positive width is a minimum without stretch; zero or a negative one gives a stretch factor of
// -w. With 120, -2, -1 and 0, the first column is at least 120 wide, the next two share the spare
// width 2 to 1, and the last keeps to its content. In SetUpTable, by contrast, 0 means stretch.
void SetColumns(QGridLayout* grid, std::initializer_list<int> widths) {
    int column = 0;
    for (int w : widths) {
        if (w > 0) {
            grid->setColumnMinimumWidth(column, w);
            grid->setColumnStretch(column, 0);
        } else {
            grid->setColumnMinimumWidth(column, 0);
            grid->setColumnStretch(column, -w);
        }
        ++column;
    }
}

QFrame* Separator(QWidget* parent) {
    auto* line = new QFrame(parent);
    SetRole(line, role::kSeparator);
    line->setFixedHeight(1);
    return line;
}

QPushButton* RoleButton(const QString& text, const char* role, QWidget* parent) {
    // In a dialog Return presses the button that has the keys (Qt's auto-default); on a page it does nothing.
    auto* button = new QPushButton(text, parent);
    SetRole(button, role);
    return button;
}

QLabel* EmptyText(const QString& text, QWidget* parent) {
    auto* label = PlainLabel(text, 0, parent);
    label->setObjectName(QStringLiteral("emptyText"));
    SetRole(label, role::kEmptyText);
    // Aligned to the top because AddListArea gives the label all the height below the headings.
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    return label;
}

QProgressBar* BusyBar(QWidget* parent) {
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(QStringLiteral("busyIndicator"));
    bar->setAccessibleName(kWorkingText);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(90, 8);
    bar->hide();
    return bar;
}

// A pixelSize of 0 leaves the font alone, for labels whose size comes from the sheet's rule for
// their role.
QLabel* PlainLabel(const QString& text, int pixelSize, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    if (pixelSize > 0) {
        QFont f = label->font();
        f.setPixelSize(pixelSize);
        label->setFont(f);
    }
    return label;
}

QString ToQString(std::string_view text) {
    // The length is passed along because a string_view need not end in a null character.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

int CellTextMargin(const QWidget* view) {
    // Qt's common style keeps this same margin, the focus frame's plus one pixel, on each side of
    // an item's text.
    return view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
}

// Returns the larger of the heading's hint and the widest row's need, so an empty model gives the
// heading's width. With a text margin of 3, a cell hint of 80 asks for 86 and wins over a heading
// of 60. The list must have its model set; an empty `skip` leaves no row out.
int ColumnTextNeed(const QTableView* list, int column, const std::function<bool(int)>& skip) {
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    option.widget = list;
    option.features = QStyleOptionViewItem::HasDisplay;
    QAbstractItemDelegate* cells = list->itemDelegate();
    const QAbstractItemModel* model = list->model();
    const int margins = 2 * CellTextMargin(list);
    int widest = list->horizontalHeader()->sectionSizeHint(column);
    for (int r = 0; r < model->rowCount(); ++r) {
        if (skip && skip(r)) continue;
        const QModelIndex index = model->index(r, column);
        // Fonts may differ from row to row, so the font and its metrics are set anew before each
        // measurement.
        option.font = index.data(Qt::FontRole).value<QFont>();
        option.fontMetrics = QFontMetrics(option.font);
        widest = std::max(widest, cells->sizeHint(option, index).width() + margins);
    }
    return widest;
}

}  // namespace tavrel::app::widgets
