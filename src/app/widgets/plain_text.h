#pragma once
// Texts from the user's data, a file or a peer, shown as they are wherever Qt would read more into them: a
// tooltip that looks like markup is laid out as rich text, and an '&' on a button or a menu entry marks a
// shortcut key and vanishes. (Labels take Qt::PlainText, message boxes too.)
#include <QString>

class QWidget;

namespace tavrel::app::widgets {

// The tooltip that shows `text` as it is, its spaces and line breaks kept; the empty text stays empty.
QString PlainToolTip(const QString& text);
void SetPlainToolTip(QWidget* widget, const QString& text);

// The button or menu entry text that shows `text` as it is, with no shortcut key.
QString PlainButtonText(QString text);

}  // namespace tavrel::app::widgets
