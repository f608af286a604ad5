#include "app/widgets/drop_down.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cmath>
#include <vector>

#include "app/resources/resource_tables.h"
#include "app/resources/theme.h"
#include "app/widgets/page_look.h"
#include "app/widgets/page_style.h"
#include "app/widgets/plain_text.h"
#include "app/widgets/widest_text.h"

namespace tavrel::app::widgets {

namespace {

// Where the chevron stands: its right edge this far inside the box.
constexpr int kChevronInset = 8;

// Counts the choices of every box: a screen reader that speaks a changed value only when the number differs
// from the last it spoke then speaks every choice, on any box.
int choiceSerial = 0;

// The box to assistive technology: a combo box named by its caption and its choice ("Month: June"), kept
// current. A screen reader on the desktop reads the name of a box tied to a label as the label's, and reads
// no value from it: the caption's tie is left out of its relations, and each choice is told as a new value,
// on which the box is read again with its name.
class DropDownAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit DropDownAccessible(DropDown* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return Box()->SpokenName();
        if (t == QAccessible::Value) return Box()->SpokenValue();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = Box()->view()->isVisible();
        return s;
    }
    QList<std::pair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match) const override {
        auto all = QAccessibleWidget::relations(match);
        all.removeIf([](const auto& r) { return r.second & QAccessible::Label; });
        return all;
    }
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(Box()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && child->object() == Box()->view() ? 0 : -1;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QVariant currentValue() const override { return Box()->property(kSerialProperty); }
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return choiceSerial; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

    static constexpr const char* kSerialProperty = "tavrelChoiceSerial";

private:
    DropDown* Box() const { return static_cast<DropDown*>(widget()); }
};

QAccessibleInterface* MakeDropDownAccessible(const QString&, QObject* object) {
    if (auto* box = qobject_cast<DropDown*>(object)) return new DropDownAccessible(box);
    return nullptr;
}

}  // namespace

void DropDown::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !isEditable() && !(event->modifiers() & ~Qt::KeypadModifier) && !view()->isVisible()) {
        event->ignore();
        return;
    }
    QComboBox::keyPressEvent(event);
}

DropDown::DropDown(QWidget* parent) : QComboBox(parent) {
    static const bool installed = [] {
        QAccessible::installFactory(MakeDropDownAccessible);
        return true;
    }();
    (void)installed;
    setProperty(DropDownAccessible::kSerialProperty, ++choiceSerial);
    connect(this, &QComboBox::currentIndexChanged, this,
            [this] { setProperty(DropDownAccessible::kSerialProperty, ++choiceSerial); });
    // Rows the style sheet styles, where the style's own combo delegate draws menu entries of another look.
    setItemDelegate(new QStyledItemDelegate(this));
    // As wide as its widest item wants (sizeHint); a layout that gives it less has it cut its text.
    setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
    connect(this, &QComboBox::currentIndexChanged, this, [this] { UpdateToolTip(); });
    QAbstractItemModel* items = model();
    for (auto changed : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(items, changed, this, [this] { ItemsChanged(); });
    connect(items, &QAbstractItemModel::dataChanged, this, [this] { ItemsChanged(); });
    connect(items, &QAbstractItemModel::modelReset, this, [this] { ItemsChanged(); });
}

QSize DropDown::sizeHint() const {
    if (hint_.isValid()) return hint_;
    std::vector<QString> texts;
    texts.reserve(static_cast<std::size_t>(count()) + 1);
    if (set_.size() == count()) texts.assign(set_.cbegin(), set_.cend());
    else
        for (int i = 0; i < count(); ++i) texts.push_back(itemText(i));
    if (!placeholderText().isEmpty()) texts.push_back(placeholderText());
    const QFontMetrics metrics = fontMetrics();
    // Room for the widest text, of a line's height, as a combo box of the style takes it around its text.
    const QSize text(texts.empty() ? 7 * metrics.horizontalAdvance(QLatin1Char('x')) : WidestText(font(), texts),
                     std::max(static_cast<int>(std::ceil(QFontMetricsF(metrics).height())), 14) + 2);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    hint_ = style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, this);
    return hint_;
}

// The items are measured again once the size is asked, not for each change.
void DropDown::ItemsChanged() {
    hint_ = QSize();
    set_.clear();
    updateGeometry();
}

void DropDown::SetItems(const QStringList& items, int current) {
    const QSignalBlocker quiet(this);
    clear();
    addItems(items);
    set_ = items;
    setCurrentIndex(current >= 0 && current < count() ? current : -1);
    UpdateToolTip();
}

QStringList DropDown::Items() const {
    QStringList items;
    for (int i = 0; i < count(); ++i) items << itemText(i);
    return items;
}

QString DropDown::CurrentTitle() const { return currentIndex() >= 0 ? currentText() : placeholderText(); }

QString DropDown::SpokenValue() const {
    if (currentIndex() >= 0) return currentText();
    const QString title = placeholderText();
    return title.isEmpty() || title == accessibleName() ? QStringLiteral("nothing chosen") : title;
}

QString DropDown::SpokenName() const {
    const QString caption = accessibleName();
    return caption.isEmpty() ? SpokenValue() : caption + QStringLiteral(": ") + SpokenValue();
}

QString DropDown::ShownText() const {
    return fontMetrics().elidedText(CurrentTitle(), Qt::ElideRight, TextRoom(width()));
}

int DropDown::TextRoom(int width) const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.rect.setWidth(width);
    return style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this).width();
}

void DropDown::showPopup() {
    QComboBox::showPopup();
    QWidget* popup = view()->window();
    if (!popup || popup == window() || !popup->isVisible()) return;
    // Below the box from its left edge, at least as wide as it; above it where the screen ends below.
    QRect shown = popup->geometry();
    shown.setWidth(std::max(shown.width(), width()));
    shown.moveTopLeft(mapToGlobal(QPoint(0, height())));
    if (const QScreen* screen = this->screen()) {
        const QRect room = screen->availableGeometry();
        if (shown.bottom() > room.bottom()) shown.moveBottom(mapToGlobal(QPoint(0, 0)).y() - 1);
        shown.moveLeft(
            std::clamp(shown.left(), room.left(), std::max(room.left(), room.right() + 1 - shown.width())));
    }
    popup->setGeometry(shown);
}

void DropDown::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    if (currentIndex() < 0) option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
    option.currentText = ShownText();  // a combo box marks no shortcut key: an '&' shows as it is
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    QFont chevron = font();
    chevron.setPixelSize(static_cast<int>(std::lround(resources::Size("FontStep7"))));
    chevron.setBold(true);
    painter.setFont(chevron);
    painter.setPen(resources::ThemeColor(kChevron, resources::CurrentTheme()));
    painter.drawText(rect().adjusted(0, 0, -kChevronInset, 0), Qt::AlignRight | Qt::AlignVCenter,
                     kChevronGlyph);
}

void DropDown::resizeEvent(QResizeEvent* event) {
    QComboBox::resizeEvent(event);
    UpdateToolTip();
}

// The room for the text follows the font and the style's padding.
void DropDown::changeEvent(QEvent* event) {
    QComboBox::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        ItemsChanged();
        UpdateToolTip();
    }
}

void DropDown::UpdateToolTip() {
    const QString whole = CurrentTitle();
    SetPlainToolTip(this, ShownText() == whole ? QString() : whole);
}

}  // namespace tavrel::app::widgets
