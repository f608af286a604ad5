#include "app/widgets/plain_text.h"

#include <QTextDocument>
#include <QWidget>

namespace tavrel::app::widgets {

QString PlainToolTip(const QString& text) {
    // A text that Qt does not take for markup is shown plain already.
    if (!Qt::mightBeRichText(text)) return text;
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

void SetPlainToolTip(QWidget* widget, const QString& text) {
    const QString tip = PlainToolTip(text);
    if (widget->toolTip() != tip) widget->setToolTip(tip);
}

QString PlainButtonText(QString text) { return text.replace(QLatin1Char('&'), QStringLiteral("&&")); }

}  // namespace tavrel::app::widgets
