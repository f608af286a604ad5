/*
 * Draws a push button with its text cut to the width the style leaves for it. Painting and the
 * tooltip both go through ShownText, so they agree on what is cut, and the tooltip is worked out
 * again when the text, size, font or style changes.
 */
#include "app/widgets/elided_button.h"

#include <QEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "app/widgets/plain_text.h"

namespace tavrel::app::widgets {

ElidedButton::ElidedButton(QWidget* parent) : QPushButton(parent) {}

ElidedButton::ElidedButton(const QString& text, QWidget* parent) : QPushButton(parent) { SetText(text); }

// The text is shown as it is: an '&' in it marks no shortcut key.
void ElidedButton::SetText(const QString& text) {
    setText(text);
    // Must follow setText, which makes a shortcut of its own from an '&' in the text.
    setShortcut(QKeySequence());
    UpdateToolTip();
}

QString ElidedButton::ShownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideRight, TextRoom(width()));
}

int ElidedButton::TextRoom(int width) const {
    QStyleOptionButton option;
    initStyleOption(&option);
    // The given width replaces the current one, so a width the button does not have can be
    // measured.
    option.rect.setWidth(width);
    return style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).width();
}

void ElidedButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Only the painted copy is cut; text() stays whole, so a wider button shows more again.
    option.text = PlainButtonText(ShownText());
    painter.drawControl(QStyle::CE_PushButton, option);
}

void ElidedButton::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    UpdateToolTip();
}

// The room for the text follows the font and the style's padding.
void ElidedButton::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) UpdateToolTip();
}

void ElidedButton::UpdateToolTip() { SetPlainToolTip(this, ShownText() == text() ? QString() : text()); }

}  // namespace tavrel::app::widgets
