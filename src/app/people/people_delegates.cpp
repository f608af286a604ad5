#include "app/people/people_delegates.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolTip>
#include <cmath>
#include <functional>
#include <utility>

#include "app/people/people_layout.h"
#include "app/people/people_model.h"
#include "app/people/people_page_texts.h"
#include "app/resources/resource_tables.h"
#include "app/resources/theme.h"
#include "app/widgets/announcement.h"
#include "app/widgets/drop_down.h"
#include "app/widgets/page_look.h"
#include "app/widgets/page_style.h"
#include "app/widgets/plain_text.h"
#include "app/widgets/row_cells.h"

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
constexpr int kRingPen = 2;  // the focus ring's pen

QColor Colour(std::string_view stem) { return resources::ThemeColor(stem, resources::CurrentTheme()); }

QFont SizedFont(const QFont& base, std::string_view size, bool bold = false) {
    QFont f = base;
    f.setPixelSize(static_cast<int>(std::lround(resources::Size(size))));
    f.setBold(bold);
    return f;
}

void PaintFocus(QPainter* painter, const QStyleOptionViewItem& option, const QRect& around) {
    widgets::PaintFocusRing(painter, option, around);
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

// The group cell's editor: it lives while its list is open. A choice calls `closed` at once, once it is the
// current item; a list closed without one (Escape, a click elsewhere) calls it right after.
class GroupEditor final : public DropDown {
public:
    explicit GroupEditor(QWidget* parent) : DropDown(parent) {
        // The cell gives its size: a box that fits itself to its items would shrink out of the cell.
        setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
        connect(this, &QComboBox::activated, this, [this] {
            if (auto done = std::exchange(closed, nullptr)) done();
        });
    }
    std::function<void()> closed;

    void showPopup() override {
        DropDown::showPopup();
        if (QWidget* list = view()->window(); list != window()) list->installEventFilter(this);
    }
    void hidePopup() override {
        DropDown::hidePopup();
        Close();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide && watched == view()->window()) Close();
        return DropDown::eventFilter(watched, event);
    }

private:
    // Queued: the list closes before the combo box takes the choice. The view may close the editor first
    // (another cell becoming current), and `closed` is then gone, as it is after a choice.
    // Posted to the application, not to the editor: the view delivers the editor's own posted events while it
    // closes it.
    void Close() {
        QTimer::singleShot(0, qApp, [self = QPointer<GroupEditor>(this)] {
            if (!self) return;
            if (auto done = std::exchange(self->closed, nullptr)) done();
        });
    }
};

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
    return widgets::RemoveButtonRect(ContentRect(cell, PeopleModel::Remove));
}

QFont PeopleDelegate::NameFont(const QFont& base) { return SizedFont(base, kNameSize); }
QFont PeopleDelegate::BodyFont(const QFont& base) { return SizedFont(base, kBodySize); }

QString PeopleDelegate::ShownText(const QAbstractItemView& view, const QModelIndex& index) {
    const QString text = index.data(Qt::DisplayRole).toString();
    QRect room = TextRect(view.visualRect(index), index.column());
    if (index.column() == PeopleModel::Group) room.setRight(room.right() - ChevronWidth(view.font()));
    return Elided(TextFont(view.font(), index.column()), text, room.width());
}

DropDown* PeopleDelegate::OpenEditor() const {
    return editor_ && editor_->view()->isVisible() ? editor_.data() : nullptr;
}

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
    const QString shown = Elided(font, index.data(Qt::DisplayRole).toString(), room.width());
    painter->drawText(room, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    painter->restore();
    // The name takes the keys (a screen reader reads it there): the ring goes around the text.
    const QFontMetrics metrics(font);
    const int height = std::min(room.height(), metrics.height() + 2 * kRingPen);
    constexpr int kPad = 3;  // clear of the letters at both ends
    PaintFocus(painter, option,
               QRect(room.left() - kPad, room.center().y() - height / 2 + 1,
                     std::min(room.width(), metrics.horizontalAdvance(shown)) + 2 * kPad, height));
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
    widgets::PaintRemoveButton(painter, option, RemoveButtonRect(option.rect), index.flags() & Qt::ItemIsEnabled,
                               index.data(Qt::DisplayRole).toString());
}

bool PeopleDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) {
    auto* people = dynamic_cast<PeopleModel*>(model);
    // No event: the view opens the cell's editor.
    if (!event || !people || !(index.flags() & Qt::ItemIsEnabled)) return false;
    const int column = index.column();
    // Where a click counts: the whole cell of a tick, the box of the drop-down, the round button.
    auto target = [&] {
        if (column == PeopleModel::Group) return DropdownRect(option.rect);
        if (column == PeopleModel::Remove) return RemoveButtonRect(option.rect);
        return option.rect;
    };
    auto act = [&] {
        if (PeopleModel::IsTickColumn(column)) {
            people->Toggle(index);
            // The screen reader reads no change of a table cell's state: the new state is spoken.
            widgets::Announce(const_cast<QWidget*>(option.widget), index.data(Qt::AccessibleTextRole).toString());
        }
        else if (column == PeopleModel::Group) {
            if (auto* view = qobject_cast<QAbstractItemView*>(const_cast<QWidget*>(option.widget)))
                view->edit(index);
        } else if (column == PeopleModel::Remove)
            people->AskRemove(index);
    };
    if (event->type() == QEvent::KeyPress && column == PeopleModel::Group) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F4 || (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier))) {
            act();
            return true;
        }
    }
    switch (widgets::PressOf(event, target())) {
        case widgets::CellPress::Press:
            act();
            return true;
        case widgets::CellPress::Swallow:
            return true;
        case widgets::CellPress::Pass:
            return false;
    }
    return false;
}

QWidget* PeopleDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                      const QModelIndex& index) const {
    auto* people = dynamic_cast<const PeopleModel*>(index.model());
    if (!people || index.column() != PeopleModel::Group) return nullptr;
    auto* editor = new GroupEditor(parent);
    editor->setObjectName(QStringLiteral("groupEditor"));
    editor->setAccessibleName(kGroupHeading);
    QStringList names;
    for (const auto& name : people->Groups().Names()) names << QString::fromStdString(name);
    editor->SetItems(names, index.data(Qt::EditRole).toInt());
    auto* self = const_cast<PeopleDelegate*>(this);
    editor->closed = [self, editor] {
        Q_EMIT self->commitData(editor);
        Q_EMIT self->closeEditor(editor);
    };
    // Opened as the cell's drop-down opens, on the person's group, so that a key moves from it.
    QTimer::singleShot(0, editor, [editor] { editor->showPopup(); });
    editor_ = editor;
    return editor;
}

bool PeopleDelegate::eventFilter(QObject* editor, QEvent* event) {
    // The keys go to the open list, which is the editor's own: its close ends the edit, not the focus
    // leaving.
    if (event->type() == QEvent::FocusOut)
        if (auto* group = dynamic_cast<GroupEditor*>(editor); group && group->view()->isVisible())
            return false;
    return QStyledItemDelegate::eventFilter(editor, event);
}

void PeopleDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
    if (auto* group = dynamic_cast<GroupEditor*>(editor)) group->closed = nullptr;  // closed by the view
    QStyledItemDelegate::destroyEditor(editor, index);
}

void PeopleDelegate::setEditorData(QWidget*, const QModelIndex&) const {
    // The editor starts on the stored group and lives only while its list is open: a save of the row's other
    // settings meanwhile leaves the choice in hand as it is.
}

void PeopleDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                  const QModelIndex& index) const {
    auto* box = qobject_cast<DropDown*>(editor);
    auto* people = dynamic_cast<PeopleModel*>(model);
    if (!box || !people || !index.isValid()) return;
    const int chosen = box->currentIndex();
    if (chosen >= 0 && chosen != index.data(Qt::EditRole).toInt()) people->ChooseGroup(index, chosen);
}

void PeopleDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                          const QModelIndex&) const {
    editor->setGeometry(DropdownRect(option.rect));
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
