#include "app/people/people_delegates.h"

#include <QAbstractItemView>
#include <QActionGroup>
#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <cmath>

#include "app/dialogs/choice_menu.h"
#include "app/people/people_layout.h"
#include "app/people/people_model.h"
#include "app/resources/resource_tables.h"
#include "app/resources/theme.h"
#include "app/widgets/page_look.h"
#include "app/widgets/page_style.h"
#include "app/widgets/plain_text.h"

namespace tavrel::app::people {

using namespace widgets;

namespace {

constexpr int kDropdownHeight = 32;
constexpr int kDropdownRadius = 6;
// The drop-down's inner padding (left, right) and its picker's own padding before the text.
constexpr int kDropdownLeft = 4;
constexpr int kDropdownRight = 8;
constexpr int kPickerPadding = 2;
constexpr int kChevronSpacing = 2;
constexpr double kFocusRadius = 6;
constexpr int kRingPen = 2;

QColor Colour(std::string_view stem) { return resources::ThemeColor(stem, resources::CurrentTheme()); }

QFont SizedFont(const QFont& base, std::string_view size, bool bold = false) {
    QFont f = base;
    f.setPixelSize(static_cast<int>(std::lround(resources::Size(size))));
    f.setBold(bold);
    return f;
}

bool IsFocused(const QStyleOptionViewItem& option) {
    return (option.state & QStyle::State_HasFocus) && option.widget && option.widget->hasFocus();
}

// A ring in the accent colour around the control in use, drawn here rather than by the style, whose focus
// frame the desktop's style may leave out or draw in a colour that does not stand out from the page.
void PaintFocus(QPainter* painter, const QStyleOptionViewItem& option, const QRect& around) {
    if (!IsFocused(option)) return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool dark = resources::CurrentTheme() == resources::Theme::Dark;
    painter->setPen(
        QPen(resources::ThemeColor(dark ? "AccentGreenBright" : "AccentGreen", resources::CurrentTheme()),
             kRingPen));
    painter->setBrush(Qt::NoBrush);
    constexpr double kInset = kFocusRingReach - kRingPen / 2.0;  // the pen's middle
    painter->drawRoundedRect(QRectF(around).adjusted(-kInset, -kInset, kInset, kInset), kFocusRadius,
                             kFocusRadius);
    painter->restore();
}

// The room a text cell gives its text.
QRect TextRect(const QRect& cell, int column) {
    if (column == PeopleModel::Group) {
        const QRect box = PeopleDelegate::DropdownRect(cell);
        return box.adjusted(kDropdownLeft + kPickerPadding, 0, -kDropdownRight - kPickerPadding, 0);
    }
    return PeopleDelegate::ContentRect(cell, column);
}

QFont TextFont(const QFont& base, int column) {
    return column == PeopleModel::Name ? PeopleDelegate::NameFont(base) : PeopleDelegate::BodyFont(base);
}

QString Elided(const QFont& font, const QString& text, int width) {
    return QFontMetrics(font).elidedText(text, Qt::ElideRight, std::max(0, width));
}

// Where the group's text ends: before the chevron.
int ChevronWidth(const QFont& base) {
    return QFontMetrics(SizedFont(base, kNameSize, true)).horizontalAdvance(kChevronGlyph) + kChevronSpacing;
}

}  // namespace

PeopleDelegate::PeopleDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QRect PeopleDelegate::ContentRect(const QRect& cell, int column) {
    const int left = column == PeopleModel::Name ? kSideMargin : 0;
    const int right = column == PeopleModel::Remove ? kSideMargin : kColumnSpacing;
    return cell.adjusted(left, 0, -right, 0);
}

QRect PeopleDelegate::DropdownRect(const QRect& cell) {
    const QRect content = ContentRect(cell, PeopleModel::Group);
    return {content.left(), content.center().y() - kDropdownHeight / 2 + 1, content.width(), kDropdownHeight};
}

QRect PeopleDelegate::RemoveButtonRect(const QRect& cell) {
    const int side = static_cast<int>(resources::Size("IconButtonSizeSmall"));
    QRect button(0, 0, side, side);
    button.moveCenter(ContentRect(cell, PeopleModel::Remove).center());
    return button;
}

QFont PeopleDelegate::NameFont(const QFont& base) { return SizedFont(base, kNameSize); }
QFont PeopleDelegate::BodyFont(const QFont& base) { return SizedFont(base, kBodySize); }

QString PeopleDelegate::ShownText(const QAbstractItemView& view, const QModelIndex& index) {
    const QString text = index.data(Qt::DisplayRole).toString();
    QRect room = TextRect(view.visualRect(index), index.column());
    if (index.column() == PeopleModel::Group) room.setRight(room.right() - ChevronWidth(view.font()));
    return Elided(TextFont(view.font(), index.column()), text, room.width());
}

QMenu* PeopleDelegate::OpenMenu() const { return menu_ && menu_->isVisible() ? menu_ : nullptr; }

QSize PeopleDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {0, kRowHeight};  // the list sets every width and height itself
}

void PeopleDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
    switch (index.column()) {
        case PeopleModel::Name:
        case PeopleModel::Address:
            PaintText(painter, option, index);
            break;
        case PeopleModel::Group:
            PaintDropdown(painter, option, index);
            break;
        case PeopleModel::Remove:
            PaintRemove(painter, option, index);
            break;
        default:
            PaintTick(painter, option, index);
            break;
    }
}

void PeopleDelegate::PaintText(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const QFont font = TextFont(option.font, index.column());
    const QRect room = TextRect(option.rect, index.column());
    painter->save();
    painter->setFont(font);
    painter->setPen(Colour(index.column() == PeopleModel::Name ? kPrimaryText : kSecondaryText));
    painter->drawText(room, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      Elided(font, index.data(Qt::DisplayRole).toString(), room.width()));
    painter->restore();
}

void PeopleDelegate::PaintDropdown(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    const QRect box = DropdownRect(option.rect);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(Colour(kOutline), 1));
    painter->setBrush(Colour(kSurface));
    painter->drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), kDropdownRadius, kDropdownRadius);
    const QFont chevronFont = SizedFont(option.font, kNameSize, true);
    const QRect inner = box.adjusted(kDropdownLeft, 0, -kDropdownRight, 0);
    painter->setFont(chevronFont);
    painter->setPen(Colour(kChevron));
    painter->drawText(inner, Qt::AlignRight | Qt::AlignVCenter, kChevronGlyph);
    QRect room = TextRect(option.rect, PeopleModel::Group);
    room.setRight(room.right() - ChevronWidth(option.font));
    const QFont font = BodyFont(option.font);
    painter->setFont(font);
    painter->setPen(Colour(kPrimaryText));
    painter->drawText(room, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      Elided(font, index.data(Qt::DisplayRole).toString(), room.width()));
    painter->restore();
    PaintFocus(painter, option, box);
}

void PeopleDelegate::PaintTick(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    QStyleOptionButton tick;
    tick.QStyleOption::operator=(option);
    tick.state = QStyle::State_Enabled;
    tick.state |=
        index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    const int side = style->pixelMetric(QStyle::PM_IndicatorWidth, &tick, option.widget);
    QRect indicator(0, 0, side, side);
    indicator.moveCenter(ContentRect(option.rect, index.column()).center());
    tick.rect = indicator;
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &tick, painter, option.widget);
    PaintFocus(painter, option, indicator);
}

void PeopleDelegate::PaintRemove(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const QRect button = RemoveButtonRect(option.rect);
    const bool enabled = index.flags() & Qt::ItemIsEnabled;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    QColor fill = Colour(kDanger);
    if (!enabled) fill.setAlphaF(0.45f);
    painter->setBrush(fill);
    const double radius = resources::Size("IconButtonCornerRadiusSmall");
    painter->drawRoundedRect(QRectF(button), radius, radius);
    painter->setPen(Colour(kOnColour));
    painter->setFont(SizedFont(option.font, kRemoveSize));
    painter->drawText(button, Qt::AlignCenter, index.data(Qt::DisplayRole).toString());
    painter->restore();
    PaintFocus(painter, option, button);
}

bool PeopleDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) {
    auto* people = dynamic_cast<PeopleModel*>(model);
    if (!people || !(index.flags() & Qt::ItemIsEnabled)) return false;
    const int column = index.column();
    // Where a click counts: the whole cell of a tick, the box of the drop-down, the round button.
    auto target = [&] {
        if (column == PeopleModel::Group) return DropdownRect(option.rect);
        if (column == PeopleModel::Remove) return RemoveButtonRect(option.rect);
        return option.rect;
    };
    auto act = [&] {
        if (PeopleModel::IsTickColumn(column))
            people->Toggle(index);
        else if (column == PeopleModel::Group)
            OpenGroupMenu(option, index);
        else if (column == PeopleModel::Remove)
            people->AskRemove(index);
    };
    switch (event->type()) {
        // The press goes on to the view, which makes the cell the current one, as focus follows a click.
        case QEvent::MouseButtonPress:
            return false;
        case QEvent::MouseButtonDblClick: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            return mouse->button() == Qt::LeftButton && target().contains(mouse->position().toPoint());
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton || !target().contains(mouse->position().toPoint()))
                return false;
            act();
            return true;
        }
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            const bool opens = key->key() == Qt::Key_Space || key->key() == Qt::Key_Select ||
                               key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                               (column == PeopleModel::Group &&
                                (key->key() == Qt::Key_F4 ||
                                 (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier))));
            if (!opens) return false;
            act();
            return true;
        }
        default:
            return false;
    }
}

void PeopleDelegate::OpenGroupMenu(const QStyleOptionViewItem& option, const QModelIndex& index) {
    auto* view = qobject_cast<QAbstractItemView*>(const_cast<QWidget*>(option.widget));
    auto* people = dynamic_cast<const PeopleModel*>(index.model());
    if (!view || !people) return;
    if (menu_) menu_->deleteLater();
    auto* menu = new dialogs::ChoiceMenu(view);
    menu_ = menu;
    menu_->setObjectName(QStringLiteral("groupMenu"));
    menu_->setAttribute(Qt::WA_DeleteOnClose);
    auto* group = new QActionGroup(menu_);
    group->setExclusive(true);
    const int selected = index.data(Qt::EditRole).toInt();
    const QPersistentModelIndex cell(index);
    const auto& names = people->Groups().Names();
    QAction* current = nullptr;
    for (int i = 0; i < static_cast<int>(names.size()); ++i) {
        QAction* action =
            menu_->addAction(PlainButtonText(QString::fromStdString(names[static_cast<std::size_t>(i)])));
        action->setCheckable(true);
        action->setChecked(i == selected);
        if (i == selected) current = action;
        group->addAction(action);
        // A reload or a search meanwhile leaves the cell invalid: the choice then changes nothing.
        connect(action, &QAction::triggered, this, [cell, i] {
            if (!cell.isValid()) return;
            auto* model = const_cast<PeopleModel*>(dynamic_cast<const PeopleModel*>(cell.model()));
            if (model && i != cell.data(Qt::EditRole).toInt()) model->ChooseGroup(cell, i);
        });
    }
    const QRect box = DropdownRect(option.rect);
    menu_->setMinimumWidth(box.width());
    // Opened on the person's group, so that a key moves from it rather than from the top.
    menu->SetChosen(current);
    menu_->popup(view->viewport()->mapToGlobal(box.bottomLeft()));
}

bool PeopleDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                               const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const int column = index.column();
    if (column != PeopleModel::Name && column != PeopleModel::Address && column != PeopleModel::Group) {
        QToolTip::hideText();
        return true;
    }
    const QString tip = ToolTipFor(*view, index);
    if (tip.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    QToolTip::showText(event->globalPos(), tip, view->viewport(), option.rect);
    return true;
}

QString PeopleDelegate::ToolTipFor(const QAbstractItemView& view, const QModelIndex& index) {
    const int column = index.column();
    if (column != PeopleModel::Name && column != PeopleModel::Address && column != PeopleModel::Group)
        return {};
    const QString text = index.data(Qt::DisplayRole).toString();
    return ShownText(view, index) == text ? QString() : PlainToolTip(text);
}

}  // namespace tavrel::app::people
