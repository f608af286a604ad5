#pragma once
// The fixed texts of the people and groups pages.
#include <QString>

#include <string_view>

namespace tavrel::app::people {

inline QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline const QString kNameHeading = QStringLiteral("Name");
inline const QString kAddressHeading = QStringLiteral("Address");
inline const QString kGroupHeading = QStringLiteral("Group");
inline const QString kChevronGlyph = QStringLiteral("\u25BE");
inline const QString kRemoveGlyph = QStringLiteral("\u2715");
inline const QString kDeleteText = QStringLiteral("Delete");
inline const QString kOkText = QStringLiteral("OK");

}  // namespace tavrel::app::people
