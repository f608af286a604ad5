#pragma once
// The room in whole pixels that shows the widest of many texts whole in a font: a list's column fitted to its
// longest text. Texts of letters that add up are summed from each letter's and each pair's width, measured once
// per font; only the widest few, and those whose sum may miss something, are measured whole.
#include <QFont>
#include <QString>
#include <vector>

namespace tavrel::app::widgets {

// The widest text's width rounded up to the next whole pixel, so that a text that wide is never cut.
int WidestText(const QFont& font, const std::vector<QString>& texts);

}  // namespace tavrel::app::widgets
