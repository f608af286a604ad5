/*
 * Styles a page's controls by resource key: the setters hand colour and size keys to
 * resources::SetLocal, and the makers return labels and a progress bar with their fixed settings
 * in place. SetOutlined and PageGeometrySheet work as a pair: the first marks a frame with the
 * property `outlined` and colours its border, the second gives that border its width, style and
 * radius.
 */
#include "app/widgets/page_look.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QWidget>

#include "app/resources/resource_tables.h"
#include "app/resources/theme.h"
#include "app/widgets/page_style.h"

namespace tavrel::app::widgets {

using resources::LocalProperty;

void SetText(QWidget* widget, std::string_view colour, std::string_view size) {
    resources::SetLocal(widget, LocalProperty::TextColor, colour);
    resources::SetLocal(widget, LocalProperty::FontSize, size);
}

void SetBackground(QWidget* widget, std::string_view colour) {
    // A plain QWidget subclass does not paint a sheet's background without this attribute.
    widget->setAttribute(Qt::WA_StyledBackground);
    resources::SetLocal(widget, LocalProperty::BackgroundColor, colour);
}

void SetOutlined(QWidget* frame, std::string_view background) {
    // Must match the selector QFrame[outlined="true"] in PageGeometrySheet, which also strips the
    // frame and padding from a QLineEdit inside.
    frame->setProperty("outlined", true);
    SetBackground(frame, background);
    resources::SetLocal(frame, LocalProperty::BorderColor, kOutline);
    // The field inside draws no frame of its own: with the keys in it, the outline takes the ring's colour.
    QObject::connect(qApp, &QApplication::focusChanged, frame, [frame](QWidget* before, QWidget* now) {
        // Either pointer is null when the focus comes from or goes to no widget of the
        // application. A move between two fields inside the frame gives true for both, so the
        // border is left alone.
        const bool had = before && frame->isAncestorOf(before);
        const bool has = now && frame->isAncestorOf(now);
        if (had != has) resources::SetLocal(frame, LocalProperty::BorderColor, has ? kFocusRingColour : kOutline);
    });
}

// The corner radius is a key of its own and is not derived from the diameter: a full circle needs
// a radius of half the diameter.
void SetRoundButton(QWidget* button, std::string_view diameter, std::string_view radius,
                    std::string_view fill, std::string_view fontSize) {
    const int side = static_cast<int>(resources::Size(diameter));
    // Set on the button itself: the control style's minimum size would win over a fixed size. The style's
    // focus frame does not show on the fill: a ring in the text's colour marks the button in use.
    const QColor ring = resources::ThemeColor(kFocusRingColour, resources::CurrentTheme());
    button->setStyleSheet(
        QStringLiteral(
            "*{min-width:%1px;max-width:%1px;min-height:%1px;max-height:%1px;padding:0px;border:none;}"
            "*:focus{border:2px solid %2;}")
            .arg(side)
            .arg(ring.name()));
    resources::SetLocal(button, LocalProperty::BackgroundColor, fill);
    resources::SetLocal(button, LocalProperty::TextColor, kOnColour);
    resources::SetLocal(button, LocalProperty::CornerRadius, radius);
    resources::SetLocal(button, LocalProperty::FontSize, fontSize);
}

QLabel* PlainLabel(const QString& text, QWidget* parent, const char* name) {
    auto* label = new QLabel(text, parent);
    // Text holding markup characters, such as a name with angle brackets, shows as typed instead
    // of being read as rich text.
    label->setTextFormat(Qt::PlainText);
    if (name) label->setObjectName(QString::fromLatin1(name));
    return label;
}

QLabel* MakeStatusLabel(QWidget* parent, const QMargins& padding) {
    QLabel* status = PlainLabel(QString(), parent, "StatusLabel");
    status->setContentsMargins(padding);
    status->setWordWrap(true);
    resources::SetStyle(status, "StatusLabel");
    resources::SetLocal(status, LocalProperty::FontSize, kSummarySize);
    return status;
}

QProgressBar* MakeBusyIndicator(QWidget* parent) {
    auto* busy = new QProgressBar(parent);
    busy->setObjectName(QStringLiteral("busyIndicator"));
    busy->setAccessibleName(kWorkingText);
    // An empty range makes the bar run without a percentage, so no caller has to report progress.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedHeight(4);
    // Hidden explicitly, so showing the parent does not bring the bar up with it.
    busy->hide();
    return busy;
}

QString PageGeometrySheet() {
    return QStringLiteral(
        "QFrame[outlined=\"true\"]{border-width:1px;border-style:solid;border-radius:6px;}"
        "QFrame[outlined=\"true\"] QLineEdit{background:transparent;border:none;min-height:0px;padding:0px;}"
        "QLabel#heading{font-weight:bold;}"
        "QLabel#memberCountLabel{font-weight:bold;margin-top:22px;margin-bottom:8px;}"
        "QLabel#membersNote{margin-bottom:8px;}"
        "QListWidget#groupList,QListWidget#memberList{background:transparent;border:none;}");
}

}  // namespace tavrel::app::widgets
