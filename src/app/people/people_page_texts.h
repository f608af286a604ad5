#pragma once
// The fixed texts of the people and groups pages.
#include <QString>

#include "app/widgets/page_style.h"

namespace tavrel::app::people {

using widgets::kChevronGlyph;
using widgets::kDeleteText;
using widgets::kOkText;
using widgets::kRemoveGlyph;
using widgets::ToQString;

inline const QString kNameHeading = QStringLiteral("Name");
inline const QString kAddressHeading = QStringLiteral("Address");
inline const QString kGroupHeading = QStringLiteral("Group");
// What a screen reader says after a tick's role.
inline const QString kTickedSpoken = QStringLiteral(", ticked");
inline const QString kNotTickedSpoken = QStringLiteral(", not ticked");

}  // namespace tavrel::app::people
