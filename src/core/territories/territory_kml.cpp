// KML documents read by a scan of their markup and written as text.
#include <algorithm>
#include <cstdint>
#include <utility>

#include "core/common/text_forms.h"
#include "core/common/utf8_text.h"
#include "core/territories/kml_points.h"
#include "core/territories/territory_interchange.h"

namespace tavrel::core::territories {
namespace {

constexpr std::size_t kMaxKmlBytes = 50u * 1024 * 1024;
// Deeper documents, or placemarks inside more placemarks, are no KML and are refused, so that what the read
// keeps per open element stays small.
constexpr std::size_t kMaxDepth = 256;
constexpr std::size_t kMaxOpenPlacemarks = 8;

constexpr std::string_view kHead1 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
constexpr std::string_view kHead2 = "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>\n";
constexpr std::string_view kTail = "</Document></kml>\n";

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsNameStart(char c) {
    return IsLetter(c) || c == '_' || c == ':' || static_cast<unsigned char>(c) >= 0x80;
}
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

std::string_view LocalName(std::string_view name) {
    const std::size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The text of a character or predefined entity reference ("amp;", "#38;", "#x26;" after the ampersand), or
// "" when it is none of them: such a reference, a declared entity's included, stays as written.
std::string Reference(std::string_view body) {
    if (body == "amp") return "&";
    if (body == "lt") return "<";
    if (body == "gt") return ">";
    if (body == "quot") return "\"";
    if (body == "apos") return "'";
    if (body.size() < 2 || body[0] != '#') return {};
    const bool hex = body[1] == 'x';
    std::string_view digits = body.substr(hex ? 2 : 1);
    if (digits.empty() || digits.size() > 8) return {};
    std::uint32_t cp = 0;
    for (char c : digits) {
        std::uint32_t d;
        if (c >= '0' && c <= '9')
            d = static_cast<std::uint32_t>(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            d = static_cast<std::uint32_t>(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
            d = static_cast<std::uint32_t>(c - 'A' + 10);
        else
            return {};
        cp = cp * (hex ? 16 : 10) + d;
    }
    std::string out;
    if (cp != 0) AppendCodePoint(out, cp);
    return out;
}

// What the read keeps of one open placemark: how far it is in finding its first polygon's coordinates and
// its first name, and their text so far.
struct OpenPlacemark {
    enum class Stage { Polygon, Coordinates, InCoordinates, Read, NoCoordinates };
    std::size_t Depth = 0;
    std::size_t Order = 0;  // among the placemarks, by start tag
    Stage At = Stage::Polygon;
    std::size_t StageDepth = 0;  // of the polygon or the coordinates element
    KmlPointsBuilder Points;
    std::string PointsText;
    bool NameSeen = false, InName = false;
    std::size_t NameDepth = 0;
    std::string Name;
};

// One pass over a document that keeps the placemarks' polygons and names and nothing else: no tree, no copy
// of the text. The markup is checked as it goes (tags closed in order, nothing unterminated); a document
// that fails a check gives nothing.
class KmlReader {
public:
    explicit KmlReader(std::string_view kml) : s_(kml) {}

    std::vector<KmlTerritory> Read() {
        if (!Document()) return {};
        return std::move(out_);
    }

private:
    bool Document() {
        bool rootSeen = false;
        while (i_ < s_.size()) {
            if (s_[i_] != '<') {
                const std::size_t lt = s_.find('<', i_);
                const std::size_t end = lt == std::string_view::npos ? s_.size() : lt;
                if (!open_.empty()) Text(s_.substr(i_, end - i_));
                i_ = end;
                continue;
            }
            if (Starts("<!--")) {
                if (!SkipPast(4, "-->")) return false;
            } else if (Starts("<?")) {
                if (i_ + 2 >= s_.size() || !IsNameStart(s_[i_ + 2]) || !SkipPast(2, "?>")) return false;
            } else if (Starts("<![CDATA[")) {
                const std::size_t end = s_.find("]]>", i_ + 9);
                if (end == std::string_view::npos) return false;
                if (!open_.empty()) Feed(s_.substr(i_ + 9, end - i_ - 9));
                i_ = end + 3;
            } else if (Starts("<!DOCTYPE")) {
                if (rootSeen || !SkipDoctype()) return false;
            } else if (Starts("</")) {
                if (!EndTag()) return false;
            } else {
                if (!StartTag()) return false;
                rootSeen = true;
            }
        }
        return rootSeen && names_.empty();
    }

    bool Starts(std::string_view what) const { return s_.substr(i_).starts_with(what); }

    bool SkipPast(std::size_t from, std::string_view end) {
        const std::size_t at = s_.find(end, i_ + from);
        if (at == std::string_view::npos) return false;
        i_ = at + end.size();
        return true;
    }

    // A document type declaration, with its internal subset: quoted texts, comments and bracketed
    // declarations may hold '>'.
    bool SkipDoctype() {
        std::size_t depth = 0;
        for (std::size_t j = i_ + 9; j < s_.size(); ++j) {
            const char c = s_[j];
            if (c == '"' || c == '\'') {
                j = s_.find(c, j + 1);
                if (j == std::string_view::npos) return false;
            } else if (s_.substr(j).starts_with("<!--")) {
                j = s_.find("-->", j + 4);
                if (j == std::string_view::npos) return false;
                j += 2;
            } else if (c == '[') {
                ++depth;
            } else if (c == ']') {
                if (depth == 0) return false;
                --depth;
            } else if (c == '>' && depth == 0) {
                i_ = j + 1;
                return true;
            } else if (c == '<' &&
                       (depth == 0 || j + 1 >= s_.size() || (s_[j + 1] != '!' && s_[j + 1] != '?'))) {
                return false;  // the internal subset holds declarations only
            }
        }
        return false;
    }

    std::string_view Name() {
        const std::size_t start = i_;
        if (i_ >= s_.size() || !IsNameStart(s_[i_])) return {};
        while (i_ < s_.size() && IsNameChar(s_[i_])) ++i_;
        return s_.substr(start, i_ - start);
    }

    void SkipSpace() {
        while (i_ < s_.size() && IsSpace(s_[i_])) ++i_;
    }

    bool StartTag() {
        ++i_;
        const std::string_view name = Name();
        if (name.empty()) return false;
        for (;;) {
            const bool spaced = i_ < s_.size() && IsSpace(s_[i_]);
            SkipSpace();
            if (i_ >= s_.size()) return false;
            if (s_[i_] == '>') {
                ++i_;
                return Open(name);
            }
            if (s_[i_] == '/') {
                if (i_ + 1 >= s_.size() || s_[i_ + 1] != '>') return false;
                i_ += 2;
                return Open(name) && Close(name);
            }
            if (!spaced || Name().empty()) return false;  // an attribute: name = "value"
            SkipSpace();
            if (i_ >= s_.size() || s_[i_] != '=') return false;
            ++i_;
            SkipSpace();
            if (i_ >= s_.size() || (s_[i_] != '"' && s_[i_] != '\'')) return false;
            const std::size_t close = s_.find(s_[i_], i_ + 1);
            if (close == std::string_view::npos) return false;
            i_ = close + 1;
        }
    }

    bool EndTag() {
        i_ += 2;
        const std::string_view name = Name();
        SkipSpace();
        if (name.empty() || i_ >= s_.size() || s_[i_] != '>') return false;
        ++i_;
        return Close(name);
    }

    bool Open(std::string_view name) {
        if (names_.size() >= kMaxDepth) return false;
        names_.push_back(name);
        const std::size_t depth = names_.size();
        const std::string_view local = LocalName(name);
        for (OpenPlacemark& p : open_) {
            using Stage = OpenPlacemark::Stage;
            if (p.At == Stage::Polygon && local == "Polygon") {
                p.At = Stage::Coordinates;
                p.StageDepth = depth;
            } else if (p.At == Stage::Coordinates && local == "coordinates") {
                p.At = Stage::InCoordinates;
                p.StageDepth = depth;
            }
            if (!p.NameSeen && local == "name") {
                p.NameSeen = p.InName = true;
                p.NameDepth = depth;
            }
        }
        if (local == "Placemark") {
            if (open_.size() >= kMaxOpenPlacemarks) return false;
            open_.emplace_back();
            open_.back().Depth = depth;
            open_.back().Order = placemarks_++;
        }
        return true;
    }

    bool Close(std::string_view name) {
        if (names_.empty() || names_.back() != name) return false;
        const std::size_t depth = names_.size();
        names_.pop_back();
        if (!open_.empty() && open_.back().Depth == depth) {
            OpenPlacemark p = std::move(open_.back());
            open_.pop_back();
            if (p.At == OpenPlacemark::Stage::Read && !p.PointsText.empty())
                done_.emplace_back(p.Order, KmlTerritory{Trim(p.Name), std::move(p.PointsText)});
            if (open_.empty()) {  // placemarks inside this one closed first: back into document order
                std::sort(done_.begin(), done_.end(),
                          [](const auto& a, const auto& b) { return a.first < b.first; });
                for (auto& [order, territory] : done_) out_.push_back(std::move(territory));
                done_.clear();
            }
            return true;
        }
        for (OpenPlacemark& p : open_) {
            using Stage = OpenPlacemark::Stage;
            if (p.StageDepth == depth && p.At == Stage::Coordinates) {
                p.At = Stage::NoCoordinates;
            } else if (p.StageDepth == depth && p.At == Stage::InCoordinates) {
                p.PointsText = p.Points.Finish();
                p.At = Stage::Read;
            }
            if (p.InName && p.NameDepth == depth) p.InName = false;
        }
        return true;
    }

    // Character data between two pieces of markup; a piece of white space only is no text, and references
    // are read.
    void Text(std::string_view text) {
        if (std::all_of(text.begin(), text.end(), IsSpace)) return;
        std::size_t from = 0;  // the text before it is fed
        for (std::size_t amp = text.find('&'); amp != std::string_view::npos; amp = text.find('&', amp + 1)) {
            std::size_t end = amp + 1;
            while (end < text.size() && (IsNameChar(text[end]) || text[end] == '#')) ++end;
            if (end == text.size() || text[end] != ';') continue;  // no reference: kept as written
            const std::string decoded = Reference(text.substr(amp + 1, end - amp - 1));
            if (decoded.empty()) continue;
            Feed(text.substr(from, amp - from));
            Feed(decoded);
            from = end + 1;
            amp = end;
        }
        Feed(text.substr(from));
    }

    void Feed(std::string_view text) {
        if (text.empty()) return;
        for (OpenPlacemark& p : open_) {
            if (p.At == OpenPlacemark::Stage::InCoordinates) p.Points.Feed(text);
            if (p.InName) AppendLines(p.Name, text);
        }
    }

    // Appends text with its line ends read as XML reads them: CR LF and a CR alone are LF.
    static void AppendLines(std::string& to, std::string_view text) {
        for (std::size_t cr = text.find('\r'); cr != std::string_view::npos; cr = text.find('\r')) {
            to.append(text.substr(0, cr));
            to += '\n';
            text.remove_prefix(cr + 1 < text.size() && text[cr + 1] == '\n' ? cr + 2 : cr + 1);
        }
        to.append(text);
    }

    std::string_view s_;
    std::size_t i_ = 0;
    std::vector<std::string_view> names_;  // of the open elements, outermost first
    std::vector<OpenPlacemark> open_;      // outermost first
    std::size_t placemarks_ = 0;
    std::vector<std::pair<std::size_t, KmlTerritory>> done_;  // read while an outer placemark is open
    std::vector<KmlTerritory> out_;
};

}  // namespace

std::vector<KmlTerritory> TerritoryInterchange::ParseKml(std::string_view kml) {
    if (kml.size() > kMaxKmlBytes) return {};
    return KmlReader(kml).Read();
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
