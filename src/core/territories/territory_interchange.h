#pragma once
// Conversions between territory outlines and their exchange forms.
//
// The points text holds a polygon as "lat,lon;lat,lon;..." (latitude first, the ring left open, numbers in
// their shortest round-trip form). It is the one form in which Territory.PointsText and
// TerritoryBoundary.PointsText are kept; every reader and writer of it goes through here.
#include <string>
#include <string_view>

#include "core/common/types.h"

namespace tavrel::core::territories {

namespace TerritoryInterchange {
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
