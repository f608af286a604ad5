/*
 * Parses the text anew whenever Value is called; each edit carries the outcome into a dynamic
 * property, which IsMarkedInvalid reads back.
 */
#include "app/widgets/time_field.h"

#include "app/widgets/field_mark.h"
#include "app/widgets/page_style.h"
#include "core/common/time_entry.h"

namespace tavrel::app::widgets {

TimeField::TimeField(const QString& text, int height, QWidget* parent)
    : QLineEdit(text, parent), height_(height) {
    // The entries' own minimum height would stand above the row's other controls.
    setStyleSheet(QStringLiteral("QLineEdit{min-height:0px;}") +
                  InvalidMarkSheet(kInvalidProperty, resources::Target::Entry, false));
    setFixedHeight(height);
    connect(this, &QLineEdit::textChanged, this, [this] { UpdateMark(); });
    // The initial text was set before the connection existed, so its mark has to be worked out
    // here, or a bad one would stay unmarked until the first edit.
    UpdateMark();
}

std::optional<TimeOfDay> TimeField::Value() const { return ParseTimeEntry(text().toStdString()); }

bool TimeField::IsMarkedInvalid() const { return property(kInvalidProperty).toBool(); }

void TimeField::UpdateMark() { SetMarked(this, kInvalidProperty, !Value(), ToQString(kTimeEntryHint)); }

}  // namespace tavrel::app::widgets
