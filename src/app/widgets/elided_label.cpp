/*
 * Keeps the whole text apart from the cut one that QLabel holds, and cuts anew from the whole when
 * the text, size or font changes.
 */
#include "app/widgets/elided_label.h"

#include <QEvent>
#include <QResizeEvent>

#include "app/widgets/plain_text.h"

namespace tavrel::app::widgets {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    // The layout ignores the text's width, so a long text cannot push its neighbours aside or
    // widen the window.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::SetFullText(const QString& text) {
    full_ = text;
    Elide();
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    Elide();
}

void ElidedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) Elide();
}

void ElidedLabel::Elide() {
    const QString shown =
        fontMetrics().elidedText(full_, Qt::ElideRight, std::max(0, contentsRect().width()));
    setText(shown);
    SetPlainToolTip(this, shown == full_ ? QString() : full_);
    // A screen reader says the whole text, whatever the eye sees of it.
    if (accessibleName() != full_) setAccessibleName(full_);
}

}  // namespace tavrel::app::widgets
