// KML documents read and written on pugixml.
#include <pugixml.hpp>

#include <cstring>

#include "core/common/text_forms.h"
#include "core/territories/territory_interchange.h"

namespace tavrel::core::territories {
namespace {

constexpr std::size_t kMaxKmlBytes = 50u * 1024 * 1024;

constexpr std::string_view kHead1 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
constexpr std::string_view kHead2 = "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>\n";
constexpr std::string_view kTail = "</Document></kml>\n";

bool HasLocalName(const pugi::xml_node& node, std::string_view local) {
    if (node.type() != pugi::node_element) return false;
    std::string_view name = node.name();
    std::size_t colon = name.rfind(':');
    if (colon != std::string_view::npos) name.remove_prefix(colon + 1);
    return name == local;
}

// The next node in document order below root, or null once the walk leaves root. No recursion.
pugi::xml_node NextInside(const pugi::xml_node& root, pugi::xml_node node) {
    if (node.first_child()) return node.first_child();
    while (node && node != root) {
        if (node.next_sibling()) return node.next_sibling();
        node = node.parent();
    }
    return {};
}

pugi::xml_node FirstDescendant(const pugi::xml_node& root, std::string_view local) {
    for (pugi::xml_node n = NextInside(root, root); n; n = NextInside(root, n)) {
        if (HasLocalName(n, local)) return n;
    }
    return {};
}

// All character data below the node, CDATA included.
std::string TextContent(const pugi::xml_node& root) {
    std::string out;
    for (pugi::xml_node n = NextInside(root, root); n; n = NextInside(root, n)) {
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) out += n.value();
    }
    return out;
}

}  // namespace

std::vector<KmlTerritory> TerritoryInterchange::ParseKml(std::string_view kml) {
    std::vector<KmlTerritory> out;
    if (kml.size() > kMaxKmlBytes) return out;
    pugi::xml_document doc;
    // parse_default leaves DOCTYPE declarations unexpanded and never loads anything external.
    if (!doc.load_buffer(kml.data(), kml.size(), pugi::parse_default, pugi::encoding_utf8)) return out;
    for (pugi::xml_node n = NextInside(doc, doc); n; n = NextInside(doc, n)) {
        if (!HasLocalName(n, "Placemark")) continue;
        pugi::xml_node polygon = FirstDescendant(n, "Polygon");
        if (!polygon) continue;
        pugi::xml_node coordinates = FirstDescendant(polygon, "coordinates");
        if (!coordinates) continue;
        std::string points = KmlCoordsToPoints(TextContent(coordinates));
        if (points.empty()) continue;
        pugi::xml_node name = FirstDescendant(n, "name");
        out.push_back({name ? Trim(TextContent(name)) : std::string(), std::move(points)});
    }
    return out;
}

std::string TerritoryInterchange::WriteKml(const std::vector<KmlTerritory>& territories) {
    std::string out(kHead1);
    out += kHead2;
    for (const KmlTerritory& t : territories) {
        std::string coordinates = PointsToKmlCoords(t.PointsText);
        if (coordinates.empty()) continue;
        out += "<Placemark><name>";
        out += XmlEscape(t.Number.value_or(""));
        out += "</name><Polygon><outerBoundaryIs><LinearRing><coordinates>";
        out += coordinates;
        out += "</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark>\n";
    }
    out += kTail;
    return out;
}

}  // namespace tavrel::core::territories
