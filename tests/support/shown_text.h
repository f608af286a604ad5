#pragma once
// What a person sees of a text that Qt shows: a tooltip or a label in AutoText is laid out as rich text when
// Qt takes it for markup, as Qt's own tooltip label does; the shown text is then the laid-out document's.
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <QWidget>

#include <string_view>

#include "support/screenshot.h"

namespace tavrel::test {

// A markup name as an imported file may hold one: a red heading and a local image if it is read as markup.
inline const QString kMarkupName = QStringLiteral(
    "<h1 style=\"color:red\">OVERDUE: call &amp; pay</h1><img src=\"/usr/share/pixmaps/debian-logo.png\"> & "
    "Co");

inline QString ShownText(const QString& text, Qt::TextFormat format = Qt::AutoText) {
    if (format == Qt::PlainText || (format == Qt::AutoText && !Qt::mightBeRichText(text))) return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

// A button's or a menu entry's text as shown: '&' marks the next letter as the shortcut key and "&&" stands
// for one '&'.
inline QString ShownButtonText(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

inline QString ShownText(const QLabel& label) { return ShownText(label.text(), label.textFormat()); }

// The tooltip that `widget` shows when hovered at `at` (its own coordinates), as shown; empty for none. With
// a name, a picture of the tooltip goes to the screenshots.
inline QString HoveredToolTip(QWidget* widget, QPoint at, std::string_view screenshot = {}) {
    QToolTip::hideText();
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 3000))
        return QStringLiteral("(a tooltip stays)");
    QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &help);
    const QString shown = QToolTip::isVisible() ? ShownText(QToolTip::text()) : QString();
    if (!screenshot.empty())
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->objectName() == QLatin1String("qtooltip_label"))
                Screenshot(*w, screenshot);
    QToolTip::hideText();
    return shown;
}

}  // namespace tavrel::test
