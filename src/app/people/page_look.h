#pragma once
// The look the people and groups pages share: their bands, rows and buttons by object name, in the light or the
// dark theme after the palette.
#include <QString>

class QWidget;

namespace tavrel::app::people {

// Dark when the widget's window colour is dark.
bool IsDarkTheme(const QWidget* widget);
// The style sheet of a page, for the theme of its palette; the page re-applies it on a palette change.
QString PageStyleSheet(bool dark);
void ApplyPageLook(QWidget* page);

}  // namespace tavrel::app::people
