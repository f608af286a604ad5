#pragma once
// Conversions between territory outlines and their exchange forms.
//
// The points text holds a polygon as "lat,lon;lat,lon;..." (latitude first, the ring left open, numbers in
// their shortest round-trip form). It is the one form in which Territory.PointsText and
// TerritoryBoundary.PointsText are kept; every reader and writer of it goes through here.
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/reflect.h"
#include "core/common/types.h"
#include "core/interchange/csv_util.h"

namespace tavrel::core::territories {

// One placemark's polygon: its name, trimmed ("" without one), and the outline as points text.
struct KmlTerritory {
    Text Number;
    Text PointsText;
    bool operator==(const KmlTerritory&) const = default;
};

#define TAVREL_FIELDS_CsvTerritory(X) \
    X(std::string, Number)            \
    X(Text, CityArea)                 \
    X(Text, Category)                 \
    X(Text, Name)                     \
    X(Text, AssignmentType)           \
    X(Text, Notes)                    \
    X(Text, PointsText)               \
    X(Text, Link1)                    \
    X(Text, Link2)

// One line of a territories file, as texts. A parsed record has a number and no blank optional text.
struct CsvTerritory {
    TAVREL_FIELDS_CsvTerritory(TAVREL_MEMBER) friend bool operator==(const CsvTerritory&,
                                                                     const CsvTerritory&) = default;
};

#define TAVREL_FIELDS_CsvAddress(X) \
    X(std::string, TerritoryNumber) \
    X(std::string, Address)         \
    X(Text, Status)                 \
    X(Text, Notes)

// One line of a territory addresses file, as texts.
struct CsvAddress {
    TAVREL_FIELDS_CsvAddress(TAVREL_MEMBER) friend bool operator==(const CsvAddress&,
                                                                   const CsvAddress&) = default;
};

#define TAVREL_FIELDS_CsvAssignment(X) \
    X(std::string, TerritoryNumber)    \
    X(std::string, PersonName)         \
    X(Text, DateOut)                   \
    X(Text, DateReturned)

// One line of a territory assignment-history file; the dates stay the file's texts.
struct CsvAssignment {
    TAVREL_FIELDS_CsvAssignment(TAVREL_MEMBER) friend bool operator==(const CsvAssignment&,
                                                                      const CsvAssignment&) = default;
};

std::ostream& operator<<(std::ostream& out, const CsvTerritory& record);
std::ostream& operator<<(std::ostream& out, const CsvAddress& record);
std::ostream& operator<<(std::ostream& out, const CsvAssignment& record);

namespace TerritoryInterchange {
// Every placemark, at any depth, whose own first polygon's first coordinates give a point (a placemark inside
// another keeps its polygon and name to itself). Element names are matched by local name; nothing external is
// loaded and no declared entity is expanded. The document is read in UTF-8, in UTF-16 (with a byte-order
// mark, or beginning "<?" in either byte order), or in an encoding of single bytes or of ASCII's bytes with
// more (ISO-8859-1, Windows-1252, Shift_JIS, ...) that its declaration names and that the C library's iconv
// or else ICU knows. A document in UTF-32 or in EBCDIC, whose declaration cannot be read as ASCII, is not
// read and gives an empty list. Text that is not well-formed XML
// (a second root element, an XML declaration that breaks its grammar, and characters or references that XML
// does not allow included), an encoding unknown or contradicted and oversized input give an empty list,
// and so does a document nested deeper than any KML. One pass that keeps no tree: beside the text, a read
// holds about what it returns.
std::vector<KmlTerritory> ParseKml(std::string_view kml);

// One KML document holding a placemark per territory that has a readable point, of characters that XML allows
// only (as XmlEscape writes them).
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

// The text as XML character data: &, <, >, the quotation mark and a carriage return as references, the
// characters that XML does not allow left out and a sequence that is not UTF-8 as U+FFFD.
std::string XmlEscape(std::string_view text);

// The three CSV files. Writers put a fixed header line, then one guarded line per record, every line ended
// by LF. Readers find columns by any of their names, skip a record without its required texts, and read each
// value trimmed with one guard prefix of the writers dropped, so what a writer wrote reads back unchanged.
// They refuse (FormatError) a text that is not UTF-8 and a header without a column of the required texts.
std::string WriteTerritoriesCsv(const std::vector<CsvTerritory>& territories);
// The boundary column goes through NormalizePoints.
std::vector<CsvTerritory> ParseTerritoriesCsv(std::string text);

std::string WriteAddressesCsv(const std::vector<CsvAddress>& addresses);
std::vector<CsvAddress> ParseAddressesCsv(std::string text);
// The whole-address column when it has a value, else street and house number, then the number suffix, then
// the locality, each present part joined to the ones before; "" when the row has none.
std::string ComposeAddress(const interchange::CsvRow& row);

std::string WriteAssignmentsCsv(const std::vector<CsvAssignment>& assignments);
std::vector<CsvAssignment> ParseAssignmentsCsv(std::string text);

// What ComposeAddress puts before a number suffix and before the locality.
inline constexpr std::string_view kNumberSuffixSeparator = "/";
inline constexpr std::string_view kLocalitySeparator = ", ";
}  // namespace TerritoryInterchange

}  // namespace tavrel::core::territories

TAVREL_REFLECT(tavrel::core::territories, CsvTerritory)
TAVREL_REFLECT(tavrel::core::territories, CsvAddress)
TAVREL_REFLECT(tavrel::core::territories, CsvAssignment)
