/*
 * Builds the style sheet rule that gives a marked line edit a border in the danger colour, taking
 * the border's extra width out of the padding, and switches that mark on a field through the
 * property the rule selects by.
 */
#include "app/widgets/field_mark.h"

#include <QLineEdit>
#include <QStyle>
#include <algorithm>

#include "app/widgets/page_style.h"

namespace tavrel::app::widgets {

QString InvalidMarkSheet(const char* property, resources::Target style, bool keepsMinimumHeight) {
    using resources::Prop;
    constexpr int kBorder = 2;
    const auto setters = resources::EffectiveSetters(*resources::FindImplicitStyle(style), std::nullopt);
    const double border = std::get<double>(*resources::FindValue(setters, Prop::BorderWidth));
    const auto& pad = std::get<resources::Thickness>(*resources::FindValue(setters, Prop::Padding));
    // A style border of 1 and a left padding of 8 give an inset of 1 and a padding of 7, so the
    // text stays 9 pixels from the edge.
    const double inset = kBorder - border;
    const double top = std::max(0.0, pad.Top - inset), bottom = std::max(0.0, pad.Bottom - inset);
    QString height;
    if (keepsMinimumHeight) {
        const double minimum = std::get<double>(*resources::FindValue(setters, Prop::MinimumHeight));
        // A style sheet's min-height counts the content alone, so padding and border come off: a
        // minimum of 32 with 7 above and below leaves 32 - 14 - 4 = 14.
        height = QStringLiteral("min-height:%1px;").arg(std::max(0.0, minimum - top - bottom - 2 * kBorder));
    }
    return QStringLiteral("QLineEdit[%1=\"true\"]{border:%2px solid %3;padding:%4px %5px %6px %7px;%8}")
        .arg(QLatin1String(property))
        .arg(kBorder)
        .arg(DangerColor().name())
        .arg(top)
        .arg(std::max(0.0, pad.Right - inset))
        .arg(bottom)
        .arg(std::max(0.0, pad.Left - inset))
        .arg(height);
}

bool SetMarked(QLineEdit* field, const char* property, bool invalid, const QString& hint) {
    // An unchanged state costs no repolish and keeps the tooltip as it is.
    if (field->property(property).toBool() == invalid) return false;
    field->setProperty(property, invalid);
    field->setToolTip(invalid ? hint : QString());
    field->style()->unpolish(field);
    field->style()->polish(field);
    field->update();
    return true;
}

}  // namespace tavrel::app::widgets
