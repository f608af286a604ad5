#pragma once
// The look the people and groups pages share: their bands, rows and buttons by object name, in the light or the
// dark theme after the palette.
#include <QString>

class QEvent;
class QWidget;

namespace tavrel::app::people {

// Dark when the application palette's window colour is dark.
bool IsDarkTheme();
// The style sheet of a page, for the theme of its palette; the page re-applies it on a palette change.
QString PageStyleSheet(bool dark);
void ApplyPageLook(QWidget* page);
// Re-applies the look when the event is a change of the palette and the theme changed with it.
void FollowTheme(QWidget* page, QEvent* event);

}  // namespace tavrel::app::people
