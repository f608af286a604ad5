#include "app/dialogs/menu_picker.h"

#include <QActionGroup>
#include <QFontMetricsF>
#include <QKeyEvent>

#include <algorithm>
#include <cmath>

#include "app/dialogs/choice_menu.h"
#include "app/widgets/plain_text.h"

namespace tavrel::app::dialogs {

namespace {
constexpr double kDefaultFontSize = 15;
}

MenuPicker::MenuPicker(QWidget* parent) : ElidedButton(parent), menu_(new ChoiceMenu(this)) {
    setMenu(menu_);
    // Return belongs to the form's default button, as on a combo box, not to whichever picker has the focus.
    setAutoDefault(false);
    Rebuild();
}

void MenuPicker::SetItems(const QStringList& items) {
    items_ = items;
    selected_ = -1;
    Rebuild();
}

void MenuPicker::SetSelectedIndex(int index) {
    if (index == selected_) return;
    selected_ = index;
    Rebuild();
    Q_EMIT SelectedIndexChanged(selected_);
}

void MenuPicker::SetTitle(const QString& title) {
    title_ = title;
    Rebuild();
}

void MenuPicker::SetTextColor(const QColor& color) {
    textColor_ = color;
    Rebuild();
}

void MenuPicker::SetFontSize(double size) {
    fontSize_ = size;
    Rebuild();
}

void MenuPicker::SetWidthRequest(int width) {
    widthRequest_ = width;
    Rebuild();
}

void MenuPicker::SetHeightRequest(int height) {
    heightRequest_ = height;
    Rebuild();
}

QMenu* MenuPicker::Menu() const { return menu_; }

void MenuPicker::keyPressEvent(QKeyEvent* event) {
    const int last = static_cast<int>(items_.size()) - 1;
    const bool alt = event->modifiers() & Qt::AltModifier;
    int next = -2;  // no move
    switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (alt) {
                showMenu();
                return;
            }
            if (last < 0) break;
            // From no selection either key takes the first item.
            next = !HasSelection() ? 0 : std::clamp(selected_ + (event->key() == Qt::Key_Down ? 1 : -1), 0, last);
            break;
        case Qt::Key_PageUp:
        case Qt::Key_Home:
            if (last >= 0) next = 0;
            break;
        case Qt::Key_PageDown:
        case Qt::Key_End:
            if (last >= 0) next = last;
            break;
        case Qt::Key_F4:
            showMenu();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            event->ignore();
            return;
        default:
            ElidedButton::keyPressEvent(event);
            return;
    }
    if (next >= 0) Choose(next);
    event->accept();
}

QString MenuPicker::CurrentTitle() const { return HasSelection() ? items_[selected_] : title_; }

void MenuPicker::Rebuild() {
    menu_->clear();
    auto* group = new QActionGroup(menu_);
    group->setExclusive(true);
    for (int i = 0; i < items_.size(); ++i) {
        QAction* action = menu_->addAction(widgets::PlainButtonText(items_[i]));
        action->setCheckable(true);
        action->setChecked(i == selected_);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, i] { Choose(i); });
        if (i == selected_) menu_->SetChosen(action);
    }
    if (!HasSelection()) menu_->SetChosen(nullptr);
    SetText(CurrentTitle());
    QString sheet = QStringLiteral("text-align:left;");
    if (textColor_.isValid()) sheet += QStringLiteral("color:%1;").arg(textColor_.name(QColor::HexArgb));
    // In whole pixels, as the size is measured: a sheet ignores a fractional pixel size.
    if (fontSize_ > 0) sheet += QStringLiteral("font-size:%1px;").arg(std::max(1L, std::lround(fontSize_)));
    // A type selector matches the class name as the sheet writes it, namespaces and all ("a--b--C"); the
    // sheet on the picker itself outranks the application's and a parent's rules for what it sets.
    const QString self =
        QString::fromLatin1(metaObject()->className()).replace(QLatin1Char(':'), QLatin1Char('-'));
    const QString next = QStringLiteral("%1{%2} %1::menu-indicator{image:none;}").arg(self, sheet);
    if (styleSheet() != next) setStyleSheet(next);  // a new sheet re-polishes the button and its menu
    updateGeometry();
}

void MenuPicker::Choose(int index) {
    if (index == selected_) return;
    SetSelectedIndex(index);
}

QSize MenuPicker::sizeHint() const {
    QFont f = font();
    f.setPixelSize(static_cast<int>(std::lround(fontSize_ > 0 ? fontSize_ : kDefaultFontSize)));
    QFontMetricsF metrics(f);
    double width = metrics.horizontalAdvance(CurrentTitle()) + 54;
    if (widthRequest_ > 0) width = std::max(width, static_cast<double>(widthRequest_));
    double height = heightRequest_ > 0 ? heightRequest_ : std::max(metrics.height() + 14, 34.0);
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

}  // namespace tavrel::app::dialogs
