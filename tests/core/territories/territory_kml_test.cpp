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
        {"letter case matters",
         "<kml><placemark><Polygon><coordinates>1,2</coordinates></Polygon></placemark></kml>",
         {}},
        {"first polygon only",
         "<kml><Placemark><MultiGeometry><Polygon><coordinates>1,2</coordinates></Polygon>"
         "<Polygon><coordinates>5,6</coordinates></Polygon></MultiGeometry></Placemark></kml>",
         {{"", "2,1"}}},
        {"unusable first polygon skips the placemark",
         "<kml><Placemark><Polygon><coordinates>x</coordinates></Polygon><Polygon><coordinates>5,6"
         "</coordinates></Polygon></Placemark></kml>",
         {}},
        {"CDATA and references",
         "<kml><Placemark><name>A &amp; B</name><Polygon><coordinates><![CDATA[1,2]]> 3,4"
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
        {"end tag of another element",
         "<kml><Placemark><Polygon><coordinates>1,2</coordinates></Placemark>"
         "</Polygon></kml>",
         {}},
        {"a tag never ended",
         "<kml><Placemark><Polygon><coordinates>1,2</coordinates></Polygon></Placemark></kml",
         {}},
        {"an unterminated comment",
         "<kml><Placemark><Polygon><coordinates>1,2</coordinates></Polygon>"
         "</Placemark><!-- </kml>",
         {}},
        {"no element at all", "<?xml version=\"1.0\"?><!-- nothing -->", {}},
        {"attributes holding markup characters, a processing instruction, self-closed elements",
         "<?xml version='1.0'?><kml a='x>y' b=\"</kml>\"><Placemark id='1'><Snippet/><name>N</name>"
         "<Polygon><extrude/><coordinates>1,2</coordinates></Polygon></Placemark></kml>",
         {{"N", "2,1"}}},
        {"comments and references inside the coordinates, a tuple split by them",
         "<kml><Placemark><Polygon><coordinates>1,<!-- x -->2 3&#44;4 5,6&#x20;7,8</coordinates></Polygon>"
         "</Placemark></kml>",
         {{"", "2,1;4,3;6,5;8,7"}}},
        {"a name over lines, after the polygon; text of elements inside it",
         "<kml><Placemark><Polygon><coordinates>1,2</coordinates></Polygon><name> A\r\n<b>B</b>\rC </name>"
         "<name>second</name></Placemark></kml>",
         {{"A\nB\nC", "2,1"}}},
        {"a polygon without coordinates, then one with them",
         "<kml><Placemark><Polygon/><Polygon><coordinates>1,2</coordinates></Polygon></Placemark></kml>",
         {}},
        {"placemarks inside a placemark, in the order they start",
         "<kml><Placemark><name>outer</name><Placemark><name>inner</name><Polygon><coordinates>3,4"
         "</coordinates></Polygon></Placemark><Polygon><coordinates>1,2</coordinates></Polygon></Placemark>"
         "<Placemark><name>next</name><Polygon><coordinates>5,6</coordinates></Polygon></Placemark></kml>",
         {{"outer", "4,3"}, {"inner", "4,3"}, {"next", "6,5"}}},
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

// A document nested deeper than any KML is refused rather than held.
TEST(TerritoryKml, AnAbsurdlyDeepDocumentGivesNothing) {
    std::string deep = "<kml><Placemark><Polygon><coordinates>1,2</coordinates></Polygon>";
    std::string open, close;
    for (int i = 0; i < 100000; ++i) open += "<a>", close += "</a>";
    deep += open + close + "</Placemark></kml>";
    EXPECT_TRUE(ParseKml(deep).empty());
}

TEST(TerritoryKml, OversizedInputGivesNothing) {
    std::string big = "<kml><Placemark><Polygon><coordinates>1,2</coordinates></Polygon></Placemark>";
    big += std::string(50u * 1024 * 1024, ' ');
    big += "</kml>";
    EXPECT_TRUE(ParseKml(big).empty());
}

}  // namespace
}  // namespace tavrel::core::territories
