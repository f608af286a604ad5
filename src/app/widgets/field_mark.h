#pragma once
// The mark of a text field whose text a form would refuse (a date field's, a time field's): a wider border in
// the danger colour while the field's dynamic property is true, and the hint as its tooltip.
#include <QString>

#include "app/resources/style_tables.h"

class QLineEdit;

namespace tavrel::app::widgets {

// The field's sheet for the mark. The field keeps the size and the text the place that the style gives them:
// the style's padding, and its minimum height when the field keeps one, give way to the wider border.
QString InvalidMarkSheet(const char* property, resources::Target style, bool keepsMinimumHeight);

// Sets the property and the tooltip and restyles the field; false when it was marked so already.
bool SetMarked(QLineEdit* field, const char* property, bool invalid, const QString& hint);

}  // namespace tavrel::app::widgets
