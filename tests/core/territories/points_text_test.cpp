/*
 * Checks the text conversions around a territory's polygon: KML tuples with longitude first,
 * points text with latitude first and semicolons between pairs, and bracketed lists with longitude
 * first. The tests are tables of input and expected text run through a single conversion, with no
 * state kept between rows. Reading KML opens the ring and writing KML closes it again, so the two
 * directions meet in the round-trip test. Unusable input is expected to give an empty text, not an
 * exception.
 */
#include <gtest/gtest.h>

#include "core/territories/territory_interchange.h"

namespace tavrel::core::territories {
namespace {

// The input doubles as the failure message, so a row needs no label of its own.
struct Case {
    const char* input;
    const char* expected;
};

// A third value and whatever follows it are ignored, so "10,50,,junk" gives "50,10". The last
// point goes when it equals the first after formatting: "10.250,50.750" and "10.25,50.75" both
// become "50.75,10.25". A lone tuple stays, or a single point would vanish.
TEST(KmlCoordsToPointsTest, WritesLatitudeFirstInShortestFormAndOpensTheRing) {
    const Case cases[] = {
        {"10.25,50.75,0 10.5,50.75,0 10.5,50.80,0 10.25,50.75,0", "50.75,10.25;50.75,10.5;50.8,10.5"},
        {"\n   10.25,50.75,0\n\t10.5,50.75,0\r\n  10.5,50.80,0    10.25,50.75,0 \n",
         "50.75,10.25;50.75,10.5;50.8,10.5"},
        // The closing point is compared as written, so other digits for the same values still close the ring.
        {"10.250,50.750 10.5,50.8 10.25,50.75", "50.75,10.25;50.8,10.5"},
        {"10.25,50.75 10.5,50.8 10.6,50.9", "50.75,10.25;50.8,10.5;50.9,10.6"},
        {"10.25,50.75 10.25,50.75", "50.75,10.25"},
        {"10.25,50.75", "50.75,10.25"},
        {"19.040000,47.5 19.0,47.5", "47.5,19.04;47.5,19"},
        {"0.00001,1 2,3", "1,1E-05;3,2"},
        {"+10.5,-33.9", "-33.9,10.5"},
        {"10,50,,junk", "50,10"},
    };
    for (const auto& c : cases) EXPECT_EQ(TerritoryInterchange::KmlCoordsToPoints(c.input), c.expected) << c.input;
}

// A bad tuple costs itself and not its neighbours. Overflowing "1e999" counts as unreadable, as do
// infinities, NaN and hexadecimal.
TEST(KmlCoordsToPointsTest, SkipsUnreadableTuples) {
    const Case cases[] = {
        {"10.25 10.5,50.75 x,50 10.5,50.8", "50.75,10.5;50.8,10.5"},
        {"10,,50 10.5,50.8", "50.8,10.5"},
        {"19.04, 47.5", ""},  // the blank cuts the tuple in two unusable halves
        {"1e999,50 10,50", "50,10"},
        {"inf,50 nan,50 0x10,50 10,Infinity", ""},
        {"", ""},
        {" \t\r\n", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(TerritoryInterchange::KmlCoordsToPoints(c.input), c.expected) << c.input;
}

// A part without a comma is dropped, and a third value is ignored. The first pair is repeated at
// the end even when it is the sole one.
TEST(PointsToKmlCoordsTest, WritesLongitudeFirstAndClosesTheRing) {
    const Case cases[] = {
        {"50.75,10.25;50.75,10.5;50.8,10.5", "10.25,50.75 10.5,50.75 10.5,50.8 10.25,50.75"},
        {"50.75,10.25;;50.8, 10.5;", "10.25,50.75 10.5,50.8 10.25,50.75"},
        {"50.75,10.25,99;50.8,10.5", "10.25,50.75 10.5,50.8 10.25,50.75"},
        // Numbers are taken as written, and an already closed text repeats its first point.
        {"50.750,10.250", "10.250,50.750 10.250,50.750"},
        {"50.75,10.25;50.8,10.5;50.75,10.25", "10.25,50.75 10.5,50.8 10.25,50.75 10.25,50.75"},
        {"50.75;abc", ""},
        {"", ""},
        {" \n", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(TerritoryInterchange::PointsToKmlCoords(c.input), c.expected) << c.input;
    EXPECT_EQ(TerritoryInterchange::PointsToKmlCoords(std::nullopt), "");
}

TEST(PointsToKmlCoordsTest, EscapesMarkupFromImportedText) {
    // A points text passed through from an import must not end the coordinates element or add elements.
    auto kml = TerritoryInterchange::PointsToKmlCoords("50</coordinates><x a=\"1\">,10&amp");
    // The text splits at its comma into one pair, which appears twice because the ring is closed.
    // The raw "&amp" becomes "&amp;amp", since an ampersand is escaped whatever follows it.
    EXPECT_EQ(kml,
              "10&amp;amp,50&lt;/coordinates&gt;&lt;x a=&quot;1&quot;&gt; "
              "10&amp;amp,50&lt;/coordinates&gt;&lt;x a=&quot;1&quot;&gt;");
}

TEST(PointsTextTest, KmlRoundTripKeepsThePolygon) {
    // The text must be open and in shortest form to survive: "50.750" would come back as "50.75".
    const char* points = "50.75,10.25;50.75,10.5;50.8,10.5;-1E-05,-179.99";
    EXPECT_EQ(TerritoryInterchange::KmlCoordsToPoints(TerritoryInterchange::PointsToKmlCoords(points)), points);
}

// One closing pair is removed at most, so the doubled end of the "[1,2]" case leaves "2,1" last.
// Unlike a KML tuple, a pair with a third value is refused.
TEST(NormalizePointsTest, RewritesBracketedPairs) {
    const Case cases[] = {
        {"[[10.25,50.75],[10.5,50.75],[10.25,50.75]]", "50.75,10.25;50.75,10.5"},
        {"[[19.04,47.50],[19.1,47.6],[19.04,47.5]]", "47.5,19.04;47.6,19.1"},
        {"[[ 10.25 , 50.75 ], [10.5,50.75]]", "50.75,10.25;50.75,10.5"},
        {"[[10,50]]", "50,10"},
        {"[[10,50],[10,50]]", "50,10"},
        {"[[1,2],[3,4],[1,2],[1,2]]", "2,1;4,3;2,1"},
        {"[[x,50],[10.5,50.75]]", "50.75,10.5"},
        {"[[1e999,50],[10,50]]", "50,10"},
        {"[[10,50,100]]", ""},
        {"[[x,y]]", ""},
        {"[ ]", ""},
        {"50.75,10.25 [remark]", ""},  // any "[" means a bracketed list
    };
    for (const auto& c : cases) EXPECT_EQ(TerritoryInterchange::NormalizePoints(c.input), c.expected) << c.input;
}

// Without a bracket nothing is parsed or checked, so later users of the result must cope with
// arbitrary text.
TEST(NormalizePointsTest, TakesOtherTextAsPointsTextTrimmed) {
    const Case cases[] = {
        {"  50.75,10.25;50.8,10.5  ", "50.75,10.25;50.8,10.5"},
        {"50.750,10.25;50.8,10.5;50.750,10.25", "50.750,10.25;50.8,10.5;50.750,10.25"},
        {"\tanything at all\n", "anything at all"},
        {" \t\n", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(TerritoryInterchange::NormalizePoints(c.input), c.expected) << c.input;
    EXPECT_EQ(TerritoryInterchange::NormalizePoints(std::nullopt), "");
}

// Apostrophes stay as they are. Escaping is not idempotent, so a text must pass through it exactly
// once.
TEST(XmlEscapeTest, ReplacesTheFourMarkupCharacters) {
    EXPECT_EQ(TerritoryInterchange::XmlEscape("A&B <12> \"x\" 'y'"), "A&amp;B &lt;12&gt; &quot;x&quot; 'y'");
    EXPECT_EQ(TerritoryInterchange::XmlEscape("&amp;"), "&amp;amp;");
}

}  // namespace
}  // namespace tavrel::core::territories
