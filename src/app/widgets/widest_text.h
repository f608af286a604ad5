#pragma once
// The room in whole pixels that shows the widest of many texts whole in a font: a list's column fitted to its
// longest text. Only the texts whose letters' advances, added up, come near the widest found so far are
// measured whole.
#include <QFont>
#include <QString>
#include <vector>

namespace tavrel::app::widgets {

// The widest text's width rounded up to the next whole pixel, so that a text that wide is never cut.
int WidestText(const QFont& font, const std::vector<QString>& texts);

}  // namespace tavrel::app::widgets
