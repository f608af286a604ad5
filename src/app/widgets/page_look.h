#pragma once
// The roles of the people and groups pages' controls, each taken from the shared resources by key. The pairs
// follow the application theme through its style sheet; only the frames' outline shape is the pages' own.
#include <QString>
#include <string_view>

class QFrame;
class QLabel;
class QMargins;
class QProgressBar;
class QWidget;

namespace tavrel::app::widgets {

// Colour pairs (stems) and sizes by role.
inline constexpr std::string_view kHeaderBackground = "CardAlt";
inline constexpr std::string_view kPanelBackground = "Panel";
inline constexpr std::string_view kSurface = "SubtleButton";
inline constexpr std::string_view kOutline = "Divider";
inline constexpr std::string_view kChevron = "TextMuted";
inline constexpr std::string_view kSearchBackground = "Card";
inline constexpr std::string_view kPrimaryText = "TextPrimary";
inline constexpr std::string_view kSecondaryText = "TextSecondary";
inline constexpr std::string_view kMutedText = "TextMuted";
inline constexpr std::string_view kDivider = "Divider";
inline constexpr std::string_view kDanger = "DangerRed";
inline constexpr std::string_view kOnColour = "White";
// The ring of a focused button drawn on a fill of its own.
inline constexpr std::string_view kFocusRingColour = "TextPrimary";

inline constexpr std::string_view kSummarySize = "FontStep1";  // 11
inline constexpr std::string_view kSmallSize = "FontStep3";    // 12
inline constexpr std::string_view kBodySize = "FontStep5";     // 13
inline constexpr std::string_view kNameSize = "FontStep7";     // 14
inline constexpr std::string_view kLargeSize = "FontStep8";    // 15
inline constexpr std::string_view kRemoveSize = "FontStep11";  // 18
inline constexpr std::string_view kIconSize = "FontStep12";    // 20

void SetText(QWidget* widget, std::string_view colour, std::string_view size);
void SetBackground(QWidget* widget, std::string_view colour);
// A frame with a one-point rounded outline in the outline colour, in the focus ring's while a widget inside it
// has the keys.
void SetOutlined(QWidget* frame, std::string_view background);
// A round button of the given diameter and corner radius keys, filled with the colour, white text.
void SetRoundButton(QWidget* button, std::string_view diameter, std::string_view radius,
                    std::string_view fill, std::string_view fontSize);
// A plain-text label, named when a name is given.
QLabel* PlainLabel(const QString& text, QWidget* parent, const char* name = nullptr);
// The summary label at a page's foot.
QLabel* MakeStatusLabel(QWidget* parent, const QMargins& padding);
// A thin bar that runs while `busy` says so; hidden at first.
QProgressBar* MakeBusyIndicator(QWidget* parent);
// The outline shape of the framed controls, set once on a page.
QString PageGeometrySheet();

}  // namespace tavrel::app::widgets
