// KML read and written: placemarks by local name at any depth, the first polygon only, names escaped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/territories/territory_interchange.h"

namespace tavrel::core::territories {
namespace {

using TerritoryInterchange::ParseKml;
using TerritoryInterchange::WriteKml;

TEST(TerritoryKml, ReadsPlacemarksAsTheCasesSay) {
    struct Case {
        const char* what;
        std::string kml;
        std::vector<KmlTerritory> expected;
    };
    const std::vector<Case> cases = {
        {"plain, closing point dropped",
         "<kml><Placemark><name> 7 </name><Polygon><coordinates>19.1,47.5 19.2,47.6 19.1,47.5</coordinates>"
         "</Polygon></Placemark></kml>",
         {{"7", "47.5,19.1;47.6,19.2"}}},
        {"prefixed namespace, nested folders",
         "<k:kml xmlns:k='x'><k:Folder><k:Folder><k:Placemark><k:Polygon><k:coordinates>1,2,0 3,4,0"
         "</k:coordinates></k:Polygon></k:Placemark></k:Folder></k:Folder></k:kml>",
         {{"", "2,1;4,3"}}},
        {"letter case matters", "<kml><placemark><Polygon><coordinates>1,2</coordinates></Polygon></placemark></kml>",
         {}},
        {"first polygon only",
         "<kml><Placemark><MultiGeometry><Polygon><coordinates>1,2</coordinates></Polygon>"
         "<Polygon><coordinates>5,6</coordinates></Polygon></MultiGeometry></Placemark></kml>",
         {{"", "2,1"}}},
        {"unusable first polygon skips the placemark",
         "<kml><Placemark><Polygon><coordinates>x</coordinates></Polygon><Polygon><coordinates>5,6"
         "</coordinates></Polygon></Placemark></kml>",
         {}},
        {"CDATA and references", "<kml><Placemark><name>A &amp; B</name><Polygon><coordinates><![CDATA[1,2]]> 3,4"
                                 "</coordinates></Polygon></Placemark></kml>",
         {{"A & B", "2,1;4,3"}}},
        {"declared entity stays unexpanded",
         "<!DOCTYPE kml [<!ENTITY e \"1,2 3,4\">]><kml><Placemark><Polygon><coordinates>&e;</coordinates>"
         "</Polygon></Placemark></kml>",
         {}},
        {"off-globe and infinite tuples skipped",
         "<kml><Placemark><Polygon><coordinates>181,1 1,91 1e999,2 1,-90 -180,5</coordinates></Polygon>"
         "</Placemark></kml>",
         {{"", "-90,1;5,-180"}}},
        {"not well-formed", "<kml><Placemark>", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseKml(c.kml), c.expected) << c.what;
}

TEST(TerritoryKml, NamesAndHostilePointsRoundTripSafely) {
    std::vector<KmlTerritory> in = {{"A&B <\"1\">", "-33.9,18.4;-33.8,18.5;-33.7,18.4"},
                                    {"evil", "1,2</coordinates></Polygon></Placemark><Placemark><name>x</name>"}};
    std::vector<KmlTerritory> back = ParseKml(WriteKml(in));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0], in[0]);
}

TEST(TerritoryKml, OversizedInputGivesNothing) {
    std::string big = "<kml><Placemark><Polygon><coordinates>1,2</coordinates></Polygon></Placemark>";
    big += std::string(50u * 1024 * 1024, ' ');
    big += "</kml>";
    EXPECT_TRUE(ParseKml(big).empty());
}

}  // namespace
}  // namespace tavrel::core::territories
