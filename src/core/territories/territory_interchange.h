#pragma once
// Conversions between territory outlines and their exchange forms.
//
// The points text holds a polygon as "lat,lon;lat,lon;..." (latitude first, the ring left open, numbers in
// their shortest round-trip form). It is the one form in which Territory.PointsText and
// TerritoryBoundary.PointsText are kept; every reader and writer of it goes through here.
#include <string>
#include <string_view>
#include <vector>

#include "core/common/types.h"

namespace tavrel::core::territories {

// One placemark's polygon: its name, trimmed ("" without one), and the outline as points text.
struct KmlTerritory {
    Text Number;
    Text PointsText;
    bool operator==(const KmlTerritory&) const = default;
};

namespace TerritoryInterchange {
// Every placemark, at any depth, whose first polygon's first coordinates give a point. Element names are
// matched by local name; nothing external is loaded and no declared entity is expanded. Unreadable or
// oversized input gives an empty list.
std::vector<KmlTerritory> ParseKml(std::string_view kml);

// One KML document holding a placemark per territory that has a readable point.
std::string WriteKml(const std::vector<KmlTerritory>& territories);

// The text content of a KML coordinates element ("lon,lat[,alt] lon,lat ...") as points text.
// Unreadable tuples are skipped; the ring's closing point (equal to the first once written) is dropped.
std::string KmlCoordsToPoints(std::string_view coordinates);

// Points text as the text of a KML coordinates element, longitude first, the ring closed by repeating
// the first point. The fields are taken as written, XML-escaped. No readable point gives "".
std::string PointsToKmlCoords(const Text& pointsText);

// The points column of an imported territory list: a bracketed list of [lon,lat] pairs is rewritten as
// points text; any text without "[" is taken as points text already and only trimmed. Blank gives "".
std::string NormalizePoints(const Text& text);

// Replaces &, <, > and the quotation mark by their XML references.
std::string XmlEscape(std::string_view text);
}  // namespace TerritoryInterchange

}  // namespace tavrel::core::territories
