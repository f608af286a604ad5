#pragma once
// The look shared by the schedule, meeting-times and unavailability pages and their editors: roles given to
// widgets as a dynamic property and one style sheet per theme that colours them, re-applied when the palette
// changes; the theme pairs the item models paint with; plain-text labels; the failure text of a background job.
#include <QColor>
#include <QString>

#include <exception>
#include <functional>
#include <initializer_list>
#include <string_view>

class QFrame;
class QGridLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;
class QWidget;

namespace tavrel::app::widgets {

struct ThemePair {
    QColor Light;
    QColor Dark;
    const QColor& For(bool dark) const { return dark ? Dark : Light; }
};

inline const ThemePair kBandPair{QColor(0xF3, 0xF4, 0xF6), QColor(0x1F, 0x21, 0x24)};
inline const ThemePair kHeadingBandPair{QColor(0xEA, 0xEC, 0xEF), QColor(0x27, 0x29, 0x2D)};
inline const ThemePair kButtonPair{QColor(0xE2, 0xE5, 0xE9), QColor(0x3A, 0x3D, 0x42)};
inline const ThemePair kOutlinePair{QColor(0xC4, 0xC8, 0xCE), QColor(0x55, 0x59, 0x60)};
inline const ThemePair kChevronPair{QColor(0x55, 0x55, 0x55), QColor(0xBB, 0xBB, 0xBB)};
inline const ThemePair kNoticeTextPair{QColor(0x6A, 0x4A, 0x00), QColor(0xF0, 0xD0, 0x8A)};
// The palette's pairs and colours, by key.
// What a view keeps free on each side of a cell's text.
int CellTextMargin(const QWidget* view);
// The width that shows a column's heading and each of its cells' text whole, as the view's delegate draws
// them, the sheet's item padding included; rows for which skip(row) holds (a row spanning the view) are
// left out.
int ColumnTextNeed(const QTableView* list, int column, const std::function<bool(int)>& skip = {});

ThemePair SeparatorPair();
ThemePair PrimaryTextPair();
ThemePair SecondaryTextPair();
ThemePair MutedTextPair();
QColor DangerColor();
// Row backgrounds: a circuit overseer's notice, the next meeting, a period that includes today.
inline const QColor kNoticeRowColor{0xF0, 0xC0, 0x40, 0x40};
inline const QColor kNextRowColor{0x29, 0x75, 0x52, 0x30};
inline const QColor kCurrentRowColor{0xF5, 0xB0, 0x41, 0x40};

// The common texts of the pages and editors.
inline const QString kSaveText = QStringLiteral("Save");
inline const QString kOkText = QStringLiteral("OK");
inline const QString kDeleteText = QStringLiteral("Delete");
inline const QString kChevronGlyph = QStringLiteral("\u25BE");
inline const QString kRemoveGlyph = QStringLiteral("\u2715");
inline const QString kConductorText = QStringLiteral("Conductor");
inline const QString kHostText = QStringLiteral("Host");
inline const QString kTechnicianText = QStringLiteral("Technician");
// What a busy indicator is named, for a screen reader.
inline const QString kWorkingText = QStringLiteral("Working");

// The roles the style sheet knows.
namespace role {
inline constexpr const char* kBand = "band";
inline constexpr const char* kHeadingBand = "headingBand";
inline constexpr const char* kSeparator = "separator";
inline constexpr const char* kHeaderText = "headerText";
inline constexpr const char* kHeading = "heading";
inline constexpr const char* kSecondaryButton = "secondaryButton";
inline constexpr const char* kPrimaryButton = "primaryButton";
inline constexpr const char* kDangerButton = "dangerButton";
inline constexpr const char* kStatus = "status";
inline constexpr const char* kEmptyText = "emptyText";
inline constexpr const char* kErrorText = "errorText";
}  // namespace role

bool IsDarkTheme();
void SetRole(QWidget* widget, const char* role);
// Gives the root the sheet of the current theme and follows palette changes.
void ApplyPageStyle(QWidget* root);

// A band (the top band, the heading band or a footer) laid out as a grid with the paddings.
QFrame* Band(const char* role, int horizontalPadding, int verticalPadding, QWidget* parent);
// Column widths of a row grid: a positive number is fixed, a negative one a star of that weight.
void SetColumns(QGridLayout* grid, std::initializer_list<int> widths);
QFrame* Separator(QWidget* parent);
QPushButton* RoleButton(const QString& text, const char* role, QWidget* parent);
// The list's empty text: centred, padded 24, muted italic.
QLabel* EmptyText(const QString& text, QWidget* parent);
// A small indeterminate progress bar, hidden.
QProgressBar* BusyBar(QWidget* parent);


// A label that never reads its text as rich text, at the pixel size (0 keeps the font).
QLabel* PlainLabel(const QString& text, int pixelSize = 0, QWidget* parent = nullptr);
QString ToQString(std::string_view text);

}  // namespace tavrel::app::widgets
