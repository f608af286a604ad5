// KML read and written: placemarks by local name at any depth, the first polygon only, names escaped.
#include <expat.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/common/utf16_text.h"
#include "core/territories/territory_interchange.h"

namespace tavrel::core::territories {
namespace {

using TerritoryInterchange::ParseKml;
using TerritoryInterchange::WriteKml;

// A document of one placemark with this name and the point 2,1.
std::string Placemark(const std::string& name) {
    // The name goes in raw, without escaping, so a case can pass bytes of any encoding, references
    // or broken markup. The coordinates are longitude first, which is why the expected points read
    // "2,1".
    return "<kml><Placemark><name>" + name +
           "</name><Polygon><coordinates>1,2</coordinates></Polygon>"
           "</Placemark></kml>";
}

// The UTF-8 text in UTF-16 with a byte-order mark.
std::string Utf16(const std::string& utf8, bool bigEndian) {
    // The mark is U+FEFF written in the chosen byte order, and a reader tells the order from it.
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    // The loop runs over UTF-16 units, not characters: U+1F600 gives the two units D83D and DE00,
    // and each is split into bytes separately.
    for (char16_t unit : Utf8ToUtf16(utf8)) {
        // For "ü", U+00FC, the high byte is 00 and the low byte FC. Appending single chars keeps
        // the zero bytes, which appending a C string would lose.
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    }
    return out;
}

// Two kinds of failure are kept apart here. A document that is not well-formed or can't be decoded
// gives nothing, even if a complete placemark came before the error, as in the unterminated
// comment case. An unusable polygon costs its own placemark only.
TEST(TerritoryKml, ReadsPlacemarksAsTheCasesSay) {
    struct Case {
        const char* what;
        // Holds the document's bytes, not necessarily UTF-8, and may contain zero bytes. The lone
        // surrogate case therefore gives its literal an explicit length of 2. It inserts at offset
        // 20, which is the 2-byte mark plus 9 whole units, so the rest stays aligned and the
        // surrogate is the sole error.
        std::string kml;
        // Placemarks are listed by where they start, not where they end, so an outer one precedes
        // the one inside it. An empty list means that nothing was read.
        std::vector<KmlTerritory> expected;
    };
    // Text is joined across comments, CDATA sections and references before tuples are split:
    // "1,<!-- x -->2" is the tuple 1,2, "3&#44;4" has its comma from a reference, and "&#x20;"
    // separates two tuples. A declared entity is not expanded, so its polygon is left without
    // points. The limits of 180 and 90 degrees are inclusive: "1,-90" and "-180,5" stay while
    // "181,1" and "1,91" go. A raw carriage return in a name becomes a line feed, but one written
    // as "&#13;" survives.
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
         "<?xml version='1.0'?><kml a='x>y' b=\"&lt;/kml>\"><Placemark id='1'><Snippet/><name>N</name>"
         "<Polygon><extrude/><coordinates>1,2</coordinates></Polygon></Placemark></kml>",
         {{"N", "2,1"}}},
        {"a '<' in an attribute",
         "<kml b=\"</kml>\"><Placemark><Polygon><coordinates>1,2</coordinates>"
         "</Polygon></Placemark></kml>",
         {}},
        {"an attribute twice",
         "<kml a='1' a='2'><Placemark><Polygon><coordinates>1,2</coordinates>"
         "</Polygon></Placemark></kml>",
         {}},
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
        {"placemarks inside a placemark, in the order they start, each with its own polygon and name",
         "<kml><Placemark><Placemark><name>inner</name><Polygon><coordinates>3,4</coordinates></Polygon>"
         "</Placemark><name>outer</name><Polygon><coordinates>1,2</coordinates></Polygon></Placemark>"
         "<Placemark><name>next</name><Polygon><coordinates>5,6</coordinates></Polygon></Placemark></kml>",
         {{"outer", "2,1"}, {"inner", "4,3"}, {"next", "6,5"}}},
        {"a placemark whose only polygon is inside a placemark inside it",
         "<kml><Placemark><name>outer</name><Placemark><Polygon><coordinates>3,4</coordinates></Polygon>"
         "</Placemark></Placemark></kml>",
         {{"", "4,3"}}},
        {"white space alone between CDATA sections and between comments separates tuples",
         "<kml><Placemark><name><![CDATA[North]]> <![CDATA[Side]]></name><Polygon><coordinates>"
         "<![CDATA[1,2]]> <![CDATA[3,4]]> 5,6<!-- a -->\n<!-- b "
         "-->7,8</coordinates></Polygon></Placemark></kml>",
         {{"North Side", "2,1;4,3;6,5;8,7"}}},
        {"declared ISO-8859-1",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + Placemark("M\xFCnchen"),
         {{"M\u00FCnchen", "2,1"}}},
        {"declared US-ASCII, with references",
         "<?xml version='1.0' encoding='us-ascii'?>" + Placemark("M&#xFC;nchen"),
         {{"M\u00FCnchen", "2,1"}}},
        {"a byte above ASCII in a US-ASCII document",
         "<?xml version='1.0' encoding='US-ASCII'?>" + Placemark("M\xC3\xBCnchen"),
         {}},
        // Documents in the encodings that the C library's iconv knows, each with the name that libxml2 read
        // from it.
        {"declared windows-1252",
         "<?xml version='1.0' encoding='windows-1252'?>" + Placemark("M\xFCnchen \x80"),
         {{"M\u00FCnchen \u20AC", "2,1"}}},
        {"declared ISO-8859-15",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>" + Placemark("\xA4"),
         {{"\u20AC", "2,1"}}},
        {"a C1 control in ISO-8859-15",
         "<?xml version='1.0' encoding='ISO-8859-15'?>" + Placemark("\x81"),
         {{"\u0081", "2,1"}}},
        {"a byte that windows-1252 leaves undefined",
         "<?xml version='1.0' encoding='windows-1252'?>" + Placemark("\x81"),
         {}},
        {"declared KOI8-R",
         "<?xml version='1.0' encoding='KOI8-R'?>" + Placemark("\xF3\xC1\xCD\xC1\xD2\xC1"),
         {{"\u0421\u0430\u043C\u0430\u0440\u0430", "2,1"}}},
        {"declared Shift_JIS",
         "<?xml version='1.0' encoding='Shift_JIS'?>" + Placemark("\x93\x8C\x8B\x9E"),
         {{"\u6771\u4EAC", "2,1"}}},
        {"declared GB18030",
         "<?xml version='1.0' encoding='GB18030'?>" + Placemark("\xB1\xB1\xBE\xA9"),
         {{"\u5317\u4EAC", "2,1"}}},
        {"declared EUC-KR",
         "<?xml version='1.0' encoding='EUC-KR'?>" + Placemark("\xBC\xAD\xBF\xEF"),
         {{"\uC11C\uC6B8", "2,1"}}},
        {"declared Big5",
         "<?xml version='1.0' encoding='Big5'?>" + Placemark("\xA5\x78\xA5\x5F"),
         {{"\u53F0\u5317", "2,1"}}},
        {"declared ISO-2022-JP, which shifts in and out",
         "<?xml version='1.0' encoding='ISO-2022-JP'?>" + Placemark("\x1B$B5~ET\x1B(B"),
         {{"\u4EAC\u90FD", "2,1"}}},
        {"a sequence that Shift_JIS does not define",
         "<?xml version='1.0' encoding='Shift_JIS'?>" + Placemark("\x85\x40"),
         {}},
        {"an encoding no converter knows", "<?xml version='1.0' encoding='x-no-such'?>" + Placemark("N"), {}},
        {"EBCDIC declared in bytes of ASCII", "<?xml version='1.0' encoding='IBM037'?>" + Placemark("N"), {}},
        {"UTF-32 declared in bytes of ASCII", "<?xml version='1.0' encoding='UTF-32'?>" + Placemark("N"), {}},
        {"UTF-16 declared in bytes of ASCII", "<?xml version='1.0' encoding='UTF-16'?>" + Placemark("N"), {}},
        // Declarations that break their grammar, which both parsers refuse.
        {"a misspelt encoding keyword", "<?xml version='1.0' encQding='UTF-8'?>" + Placemark("N"), {}},
        {"the reserved target in capitals", "<?XML version='1.0'?>" + Placemark("N"), {}},
        {"standalone before the encoding",
         "<?xml version='1.0' standalone='yes' encoding='UTF-8'?>" + Placemark("N"),
         {}},
        {"a byte beyond ASCII in the declaration",
         "<?xml version='1.0' encoding='UTF-8'\xC2\xA0?>" + Placemark("N"),
         {}},
        {"a standalone neither yes nor no", "<?xml version='1.0' standalone='maybe'?>" + Placemark("N"), {}},
        {"an encoding name that starts with a digit",
         "<?xml version='1.0' encoding='1252'?>" + Placemark("N"),
         {}},
        {"a byte-order mark of UTF-8", "\xEF\xBB\xBF" + Placemark("M\u00FCnchen"), {{"M\u00FCnchen", "2,1"}}},
        {"a byte-order mark of UTF-8 in a document declared ISO-8859-1",
         "\xEF\xBB\xBF<?xml version='1.0' encoding='ISO-8859-1'?>" + Placemark("N"),
         {}},
        {"UTF-16, little-endian",
         Utf16(Placemark("M\u00FCnchen \U0001F600"), false),
         {{"M\u00FCnchen \U0001F600", "2,1"}}},
        {"UTF-16, big-endian, declared",
         Utf16("<?xml version='1.0' encoding='UTF-16'?>" + Placemark("N"), true),
         {{"N", "2,1"}}},
        {"UTF-16 declared UTF-8",
         Utf16("<?xml version='1.0' encoding='UTF-8'?>" + Placemark("N"), false),
         {}},
        {"UTF-16 of an odd length", Utf16(Placemark("N"), false) + "x", {}},
        {"UTF-16 holding a lone surrogate",
         Utf16(Placemark("N"), false).insert(20, std::string("\x00\xD8", 2)),
         {}},
        {"invalid UTF-8", Placemark("M\xFCnchen"), {}},
        {"a surrogate's bytes", Placemark("\xED\xA0\x80"), {}},
        {"U+FFFE written out", Placemark("\xEF\xBF\xBE"), {}},
        {"a C0 control",
         Placemark("A\x0B"
                   "B"),
         {}},
        {"a C0 control in a comment", "<!-- \x01 -->" + Placemark("N"), {}},
        {"a reference to a C0 control", Placemark("A&#1;B"), {}},
        {"a reference to U+FFFE", Placemark("A&#xFFFE;B"), {}},
        {"a reference to a surrogate", Placemark("A&#xD800;B"), {}},
        {"a reference above Unicode", Placemark("A&#x110000;B"), {}},
        {"references to characters that XML allows",
         Placemark("A&#9;&#x10FFFF;&#0000066;&#13;C"),
         {{"A\t\U0010FFFF"
           "B\rC",
           "2,1"}}},
        {"an ampersand that starts no reference", Placemark("A & B"), {}},
        {"a reference to an entity nothing declares", Placemark("A&e;B"), {}},
        {"a second root element", Placemark("N") + "<kml/>", {}},
        {"text after the root element", Placemark("N") + "x", {}},
        {"text before the root element", "x" + Placemark("N"), {}},
        {"two hyphens inside a comment", "<!-- a -- b -->" + Placemark("N"), {}},
        {"the end of a CDATA section in text", Placemark("A]]>B"), {}},
        {"an XML declaration after the start", " <?xml version='1.0'?>" + Placemark("N"), {}},
        {"an XML declaration without the version", "<?xml encoding='UTF-8'?>" + Placemark("N"), {}},
    };
    // The label is printed because the document may hold bytes that don't display. The cases are
    // independent, so a new one can go anywhere in the table.
    for (const auto& c : cases) EXPECT_EQ(ParseKml(c.kml), c.expected) << c.what;
}

// A document declared in an encoding that the C library's iconv lacks and ICU knows is read through ICU, as
// the system's XML parser reads it; one that neither knows, or a byte the encoding does not define, gives
// nothing.
TEST(TerritoryKml, ReadsTheEncodingsThatOnlyIcuKnows) {
    // An empty expected name stands for an empty result, so this table can't express a placemark
    // that is read but has no name.
    struct Case {
        const char* encoding;
        std::string name;  // in the encoding
        std::string read;  // UTF-8; empty: nothing
    };
    // The expected names are spelled as UTF-8 bytes: A1 in ISO_8859-11 is U+0E01, encoded as E0 B8
    // 81, and 8E in MacRoman is U+00E9, encoded as C3 A9.
    const std::vector<Case> cases = {
        {"ISO_8859-11", "\xA1", "\xE0\xB8\x81"},
        {"ISO_8859-13", "\xE0", "\xC4\x85"},
        {"MacRoman", "\x8E", "\xC3\xA9"},
        {"ISO_8859-11", "\xDB", ""},  // not defined there
        {"x-no-such-encoding", "a", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoding);
        // The markup around the name is ASCII, which these encodings share, so the name's byte is
        // what puts the conversion to the test.
        const std::vector<KmlTerritory> read =
            ParseKml(std::string("<?xml version=\"1.0\" encoding=\"") + c.encoding + "\"?>" + Placemark(c.name));
        if (c.read.empty()) {
            EXPECT_TRUE(read.empty());
            continue;
        }
        // Stops the test before the element access below, which would be invalid on an empty list.
        // The encodings after a failing one are then not tried.
        ASSERT_EQ(read.size(), 1u);
        // The text of the name element ends up in Number, the key that ties a placemark to a
        // territory.
        EXPECT_EQ(read[0].Number, c.read);
    }
}

// Written raw, the second points text would close its own placemark and open another named "x".
// Escaped, it stays inside the coordinates, where it makes no readable tuple, so the reader skips
// that placemark and one result remains. The first entry has markup characters in its name and
// negative latitudes, and must come back whole.
TEST(TerritoryKml, NamesAndHostilePointsRoundTripSafely) {
    std::vector<KmlTerritory> in = {{"A&B <\"1\">", "-33.9,18.4;-33.8,18.5;-33.7,18.4"},
                                    {"evil", "1,2</coordinates></Polygon></Placemark><Placemark><name>x</name>"}};
    std::vector<KmlTerritory> back = ParseKml(WriteKml(in));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0], in[0]);
}

// What Tavrel writes an XML parser reads: a name holding characters that XML does not allow is written
// without them, one that is not UTF-8 with U+FFFD in their place, and a carriage return as a reference.
TEST(TerritoryKml, WritesOnlyCharactersThatXmlAllows) {
    // The literals are split because a hex escape takes every hex digit after it: "\x01B" would be
    // one character. In the first name the control characters and the bytes of U+FFFE and U+FFFF
    // are to disappear. The second is invalid UTF-8, where FC gives one U+FFFD and the three bytes
    // ED A0 80 give three. In the third a raw carriage return would be lost, since XML parsers
    // turn CR LF into a line feed.
    const std::vector<KmlTerritory> in = {{"A\x01"
                                           "B\x0B\x1F"
                                           "C\xEF\xBF\xBE\xEF\xBF\xBF",
                                           "1,2"},
                                          {"M\xFCnchen \xED\xA0\x80", "3,4"},
                                          {"line\r\nend", "7,8"}};
    const std::string kml = WriteKml(in);
    // Expat judges the output independently. Reading it back with ParseKml alone could hide a
    // mistake that writer and reader share.
    XML_Parser parser = XML_ParserCreate(nullptr);
    // XML_TRUE marks this as the final piece, so a document that stops early counts as an error
    // too. The result is stored before the parser is freed and checked afterwards.
    const bool parsed =
        XML_Parse(parser, kml.data(), static_cast<int>(kml.size()), XML_TRUE) == XML_STATUS_OK;
    XML_ParserFree(parser);
    EXPECT_TRUE(parsed) << kml;
    // The points return in their original order, as the swap to longitude first on writing is
    // undone on reading.
    EXPECT_EQ(ParseKml(kml),
              (std::vector<KmlTerritory>{
                  {"ABC", "1,2"}, {"M\uFFFDnchen \uFFFD\uFFFD\uFFFD", "3,4"}, {"line\r\nend", "7,8"}}));
}

// A document nested deeper than any KML is refused rather than held.
TEST(TerritoryKml, AnAbsurdlyDeepDocumentGivesNothing) {
    // The polygon is complete and usable before the nesting starts, so an empty result means that
    // the whole document was refused and not just its deep part.
    std::string deep = "<kml><Placemark><Polygon><coordinates>1,2</coordinates></Polygon>";
    std::string open, close;
    // The comma operator builds both strings in one pass. The tags share one name, so 100,000
    // openings followed by as many closings are balanced, and depth is the sole reason for
    // refusal.
    for (int i = 0; i < 100000; ++i) open += "<a>", close += "</a>";
    deep += open + close + "</Placemark></kml>";
    EXPECT_TRUE(ParseKml(deep).empty());
}

// Size is handled like malformed input: the caller gets an empty list, not an exception.
TEST(TerritoryKml, OversizedInputGivesNothing) {
    std::string big = "<kml><Placemark><Polygon><coordinates>1,2</coordinates></Polygon></Placemark>";
    // Adds 52,428,800 blanks, so the tags take the document just past 50 MiB. White space between
    // elements is legal, which leaves the document well-formed with a readable placemark, and its
    // length is what gets it refused. The test shows that this size is too large, not where the
    // limit lies.
    big += std::string(50u * 1024 * 1024, ' ');
    big += "</kml>";
    EXPECT_TRUE(ParseKml(big).empty());
}

}  // namespace
}  // namespace tavrel::core::territories
