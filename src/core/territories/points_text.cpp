/*
 * Converts territory outlines between KML coordinates, bracketed pair lists and points text, and
 * escapes text for XML. Pairs from KML and from brackets go through ReadPoint, which turns
 * longitude-first input into latitude first and formats it one way, so a ring's closing point can
 * be found by comparing strings. KmlPointsBuilder takes input in pieces cut anywhere: Feed is
 * called as often as needed, then Finish gives the result and leaves an empty builder. The way
 * back to KML swaps the fields again without parsing them as numbers.
 */
#include <cmath>
#include <optional>
#include <vector>

#include "core/common/number_text.h"
#include "core/common/text_forms.h"
#include "core/common/utf8_text.h"
#include "core/territories/kml_points.h"
#include "core/territories/kml_text.h"
#include "core/territories/territory_interchange.h"

namespace tavrel::core::territories {
namespace {

// Finish steps back over exactly one character to remove this, so it must stay a single char.
constexpr char kPointSeparator = ';';
// What the KML writer puts after every tuple but the closing one, and after the closing one.
constexpr std::string_view kKmlTupleSeparator = " ";
constexpr std::string_view kKmlClosingText = "";

bool IsKmlTupleSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The parts are views into the text, which must outlive them. There is at least one part, and
// neighbouring separators give empty ones: "a;;b" splits into "a", "" and "b".
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}

std::string PointText(double latitude, double longitude) {
    std::string point = FormatRoundTripDouble(latitude);
    point += kListSeparator;
    point += FormatRoundTripDouble(longitude);
    return point;
}

// A longitude and latitude read as numbers, or none when either is unreadable or off the globe.
std::optional<std::string> ReadPoint(std::string_view longitudeText, std::string_view latitudeText) {
    auto longitude = TryParseInvariantDouble(longitudeText);
    auto latitude = TryParseInvariantDouble(latitudeText);
    if (!longitude || !latitude || std::abs(*latitude) > 90 || std::abs(*longitude) > 180) return std::nullopt;
    return PointText(*latitude, *longitude);
}

// Points written from parsed pairs: the closing duplicate dropped (compared as written), joined by ";".
std::string JoinPoints(std::vector<std::string>& points) {
    // A lone point is its own first and last, so without the size check it would be dropped as its
    // own duplicate.
    if (points.size() > 1 && points.back() == points.front()) points.pop_back();
    std::string out;
    for (const auto& p : points) {
        if (!out.empty()) out += kPointSeparator;
        out += p;
    }
    return out;
}

}  // namespace

void KmlPointsBuilder::Feed(std::string_view piece) {
    std::size_t i = 0;
    while (i < piece.size()) {
        if (IsKmlTupleSeparator(piece[i])) {
            // A tuple carried over from an earlier piece ends here when this piece begins with
            // white space; left in place, it would be glued to the next one.
            if (!partial_.empty()) {
                Tuple(partial_);
                partial_.clear();
            }
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < piece.size() && !IsKmlTupleSeparator(piece[i])) ++i;
        if (i == piece.size()) {
            partial_.append(piece, start, i - start);  // the tuple may go on in the next piece
        } else if (partial_.empty()) {
            Tuple(piece.substr(start, i - start));
        } else {
            // With "10,5" kept from one piece and "0 20,60" fed next, the "0" completes the tuple
            // as "10,50".
            partial_.append(piece, start, i - start);
            Tuple(partial_);
            partial_.clear();
        }
    }
}

void KmlPointsBuilder::Tuple(std::string_view tuple) {
    const std::size_t comma = tuple.find(',');
    if (comma == std::string_view::npos) return;
    // A second comma ends the latitude, and the altitude behind it is never read: in
    // "10.5,50.25,300" the commas are at 4 and 10, so the latitude is the 5 characters from 5.
    const std::size_t end = tuple.find(',', comma + 1);
    const auto point =
        ReadPoint(tuple.substr(0, comma),
                  tuple.substr(comma + 1, end == std::string_view::npos ? end : end - comma - 1));
    if (!point) return;
    if (points_++ > 0) out_ += kPointSeparator;
    lastStart_ = out_.size();
    out_ += *point;
    if (points_ == 1) firstEnd_ = out_.size();
}

std::string KmlPointsBuilder::Finish() {
    // The last tuple may have no white space after it, so it is read before the ring is checked.
    // For "1,2;3,4;1,2" lastStart_ is 8 and firstEnd_ is 3; the texts match and out_ is cut to 7
    // characters, which removes the separator too.
    if (!partial_.empty()) Tuple(partial_);
    // The closing duplicate, compared as written.
    if (points_ > 1 && out_.compare(lastStart_, std::string::npos, out_, 0, firstEnd_) == 0)
        out_.resize(lastStart_ - 1);
    std::string out = std::move(out_);
    *this = KmlPointsBuilder();
    return out;
}

std::string TerritoryInterchange::KmlCoordsToPoints(std::string_view coordinates) {
    KmlPointsBuilder points;
    points.Feed(coordinates);
    return points.Finish();
}

std::string TerritoryInterchange::PointsToKmlCoords(const Text& pointsText) {
    if (IsBlank(pointsText)) return "";
    struct Pair {
        std::string latitude, longitude;
    };
    std::vector<Pair> pairs;
    for (std::string_view item : Split(*pointsText, kPointSeparator)) {
        if (item.empty()) continue;
        auto fields = Split(item, kListSeparatorChar);
        if (fields.size() < 2) continue;
        // Taken as written, but escaped: the text may come from an import or a peer and must not break the XML.
        pairs.push_back({XmlEscape(Trim(fields[0])), XmlEscape(Trim(fields[1]))});
    }
    if (pairs.empty()) return "";
    std::string out;
    for (const auto& p : pairs) {
        out += p.longitude;
        out += ',';
        out += p.latitude;
        out += kKmlTupleSeparator;
    }
    // Points text leaves the ring open, so the first point is repeated whatever the count:
    // "50,10;51,11" gives "10,50 11,51 10,50".
    out += pairs.front().longitude;
    out += ',';
    out += pairs.front().latitude;
    out += kKmlClosingText;
    return out;
}

std::string TerritoryInterchange::NormalizePoints(const Text& text) {
    if (IsBlank(text)) return "";
    std::string_view s = *text;
    if (s.find('[') == std::string_view::npos) return Trim(s);

    // Every innermost bracket that holds two numbers is one [longitude, latitude] pair.
    std::vector<std::string> points;
    constexpr std::size_t kNone = std::string_view::npos;
    std::size_t open = kNone;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '[') {
            // A later '[' replaces an earlier one, so "[[10,50],[11,51]]" is read by its inner
            // brackets as "50,10;51,11", and the outer ']' finds nothing open.
            open = i;
        } else if (s[i] == ']' && open != kNone) {
            auto fields = Split(s.substr(open + 1, i - open - 1), ',');
            open = kNone;
            if (fields.size() != 2) continue;
            if (auto point = ReadPoint(fields[0], fields[1])) points.push_back(std::move(*point));
        }
    }
    return JoinPoints(points);
}

std::string TerritoryInterchange::XmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (static_cast<unsigned char>(c) >= 0x80) {
            const std::size_t at = i;
            // NextCodePoint moves i past the sequence, so this branch must not reach the ++i
            // below.
            const std::int32_t cp = NextCodePoint(text, i);
            if (cp < 0)
                out += "\uFFFD";
            else if (IsXmlChar(static_cast<std::uint32_t>(cp)))
                out.append(text.substr(at, i - at));
            continue;
        }
        ++i;
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            // Escaped so that "]]>", which XML forbids in character data, cannot arise.
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\r':
                out += "&#13;";
                break;  // written out, a parser reads it as a line end
            default:
                if (IsXmlChar(static_cast<unsigned char>(c))) out += c;
        }
    }
    return out;
}

}  // namespace tavrel::core::territories
