#pragma once
// The width of the widest of many texts in a font, measuring whole only the texts whose bound (the sum of
// their letters' advances) could pass the widest found so far: a list's column fitted to its longest text.
#include <QFont>
#include <QString>
#include <vector>

namespace tavrel::app::widgets {

int WidestText(const QFont& font, const std::vector<QString>& texts);

}  // namespace tavrel::app::widgets
