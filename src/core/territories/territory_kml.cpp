// KML documents read by a scan of their markup, checked as an XML parser checks it, and written as text.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "core/common/text_forms.h"
#include "core/common/text_scan.h"
#include "core/common/utf8_text.h"
#include "core/territories/kml_points.h"
#include "core/territories/kml_text.h"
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
// The characters that may start a name and go on in one, of XML's table beyond ASCII.
bool IsNameStart(std::uint32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
    return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || c == 0x200C || c == 0x200D ||
           (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}
bool IsNameChar(std::uint32_t c) {
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || c == 0x203F || c == 0x2040;
}

// The length of the name at the start of s, 0 when none starts there.
std::size_t NameLength(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const std::size_t at = i;
        const auto b = static_cast<unsigned char>(s[i]);
        const std::int32_t c = b < 0x80 ? (++i, b) : NextCodePoint(s, i);
        const auto u = static_cast<std::uint32_t>(c);
        if (c < 0 || !(at == 0 ? IsNameStart(u) : IsNameChar(u))) return at;
    }
    return i;
}

std::string_view LocalName(std::string_view name) {
    const std::size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

enum class Ref { Read, Named, Invalid };

// Reads the body of a reference ("amp", "#38", "#x26" between the ampersand and the semicolon): a predefined
// entity or a character that XML allows is Read into `text`; another name is Named (a declared entity's);
// anything else, a character that XML does not allow included, is Invalid.
Ref Reference(std::string_view body, std::string& text) {
    static constexpr std::pair<std::string_view, std::string_view> kPredefined[] = {
        {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}};
    text.clear();
    for (const auto& [name, character] : kPredefined) {
        if (body != name) continue;
        text = character;
        return Ref::Read;
    }
    if (body.empty()) return Ref::Invalid;
    if (body[0] != '#') return NameLength(body) == body.size() ? Ref::Named : Ref::Invalid;
    const bool hex = body.size() > 1 && body[1] == 'x';
    const std::string_view digits = body.substr(hex ? 2 : 1);
    if (digits.empty()) return Ref::Invalid;
    std::uint32_t cp = 0;
    for (char c : digits) {
        const int d = hex ? HexDigitValue(c) : (IsAsciiDigit(c) ? c - '0' : -1);
        if (d < 0) return Ref::Invalid;
        cp = std::min<std::uint32_t>(cp * (hex ? 16 : 10) + static_cast<std::uint32_t>(d), 0x110000);
    }
    if (!IsXmlChar(cp)) return Ref::Invalid;
    AppendCodePoint(text, cp);
    return Ref::Read;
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
// of the text. The markup is checked as it goes (one root element, tags closed in order, attributes once
// each, references to characters XML allows, nothing unterminated); a document that fails a check gives
// nothing. A placemark's polygon and name are its own, never those of a placemark inside it.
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
                const std::string_view text = s_.substr(i_, end - i_);
                if (names_.empty() ? !std::all_of(text.begin(), text.end(), IsSpace) : !Text(text))
                    return false;
                i_ = end;
                continue;
            }
            if (Starts("<!--")) {
                if (!Comment()) return false;
            } else if (Starts("<?")) {
                if (!ProcessingInstruction()) return false;
            } else if (Starts("<![CDATA[")) {
                const std::size_t end = s_.find("]]>", i_ + 9);
                if (end == std::string_view::npos || names_.empty()) return false;
                Feed(s_.substr(i_ + 9, end - i_ - 9));
                i_ = end + 3;
            } else if (Starts("<!DOCTYPE")) {
                if (rootSeen || doctype_ || !SkipDoctype()) return false;
                doctype_ = true;
            } else if (Starts("</")) {
                if (!EndTag()) return false;
            } else {
                if (rootSeen && names_.empty()) return false;  // a second root element
                if (!StartTag()) return false;
                rootSeen = true;
            }
        }
        return rootSeen && names_.empty();
    }

    bool Starts(std::string_view what) const { return s_.substr(i_).starts_with(what); }

    // A comment, which holds no "--".
    bool Comment() {
        const std::size_t at = s_.find("--", i_ + 4);
        if (at == std::string_view::npos || at + 2 >= s_.size() || s_[at + 2] != '>') return false;
        i_ = at + 3;
        return true;
    }

    // A processing instruction; the XML declaration stands at the start only, and names the version.
    bool ProcessingInstruction() {
        const std::size_t start = i_;
        i_ += 2;
        const std::string_view target = Name();
        // "xml" in any other case, or anywhere but at the start, is reserved.
        if (target.empty() || (EqualsAsciiIgnoreCase(target, "xml") && (start != 0 || target != "xml")))
            return false;
        if (!Starts("?>") && (i_ >= s_.size() || !IsSpace(s_[i_]))) return false;
        if (target == "xml") {  // the declaration names the version first
            SkipSpace();
            if (!Starts("version")) return false;
        }
        const std::size_t at = s_.find("?>", i_);
        if (at == std::string_view::npos) return false;
        i_ = at + 2;
        return true;
    }

    // A document type declaration, with its internal subset: quoted texts, comments and bracketed
    // declarations may hold '>'. Keeps the names of the general entities it declares, and whether it names
    // an external subset or a parameter entity, which may declare others.
    bool SkipDoctype() {
        std::size_t depth = 0;
        for (std::size_t j = i_ + 9; j < s_.size(); ++j) {
            const char c = s_[j];
            if (depth == 0 && (s_.substr(j).starts_with("SYSTEM") || s_.substr(j).starts_with("PUBLIC"))) {
                external_ = true;
            } else if (depth > 0 && c == '%') {
                external_ = true;
            } else if (depth > 0 && s_.substr(j).starts_with("<!ENTITY")) {
                std::size_t at = j + 8;
                while (at < s_.size() && IsSpace(s_[at])) ++at;
                const std::string_view rest = s_.substr(std::min(at, s_.size()));
                if (!rest.starts_with('%')) entities_.push_back(rest.substr(0, NameLength(rest)));
            }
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
        const std::size_t length = NameLength(s_.substr(i_));
        const std::string_view name = s_.substr(i_, length);
        i_ += length;
        return name;
    }

    void SkipSpace() {
        while (i_ < s_.size() && IsSpace(s_[i_])) ++i_;
    }

    bool StartTag() {
        ++i_;
        const std::string_view name = Name();
        if (name.empty()) return false;
        attributes_.clear();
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
            const std::string_view attribute = spaced ? Name() : std::string_view{};  // name = "value"
            if (attribute.empty() ||
                std::find(attributes_.begin(), attributes_.end(), attribute) != attributes_.end())
                return false;
            attributes_.push_back(attribute);
            SkipSpace();
            if (i_ >= s_.size() || s_[i_] != '=') return false;
            ++i_;
            SkipSpace();
            if (i_ >= s_.size() || (s_[i_] != '"' && s_[i_] != '\'')) return false;
            const std::size_t close = s_.find(s_[i_], i_ + 1);
            if (close == std::string_view::npos) return false;
            const std::string_view value = s_.substr(i_ + 1, close - i_ - 1);
            if (value.find('<') != std::string_view::npos || !References(value, false)) return false;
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
        if (!open_.empty()) {  // only the innermost placemark looks for its polygon and name
            OpenPlacemark& p = open_.back();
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

    // Character data inside the root element, white space included, with its references read.
    bool Text(std::string_view text) {
        if (text.find("]]>") != std::string_view::npos) return false;
        return References(text, true);
    }

    // Checks the references of a text, and feeds the text with them read when `feed` says so. A reference to
    // a declared entity stays as written (none is expanded); one to an entity that nothing declares, or may
    // declare, is not well-formed.
    bool References(std::string_view text, bool feed) {
        std::size_t from = 0;  // the text before it is fed
        for (std::size_t amp = text.find('&'); amp != std::string_view::npos; amp = text.find('&', amp + 1)) {
            const std::size_t end = text.find(';', amp + 1);
            if (end == std::string_view::npos) return false;
            const Ref ref = Reference(text.substr(amp + 1, end - amp - 1), reference_);
            if (ref == Ref::Invalid || (ref == Ref::Named && !Declared(text.substr(amp + 1, end - amp - 1))))
                return false;
            if (ref == Ref::Read && feed) {
                Feed(text.substr(from, amp - from));
                Feed(reference_, false);
                from = end + 1;
            }
            amp = end;
        }
        if (feed) Feed(text.substr(from));
        return true;
    }

    bool Declared(std::string_view entity) const {
        return external_ || std::find(entities_.begin(), entities_.end(), entity) != entities_.end();
    }

    // Text of the open placemarks' coordinates and names; a name's line ends read as XML reads them (CR LF
    // and a CR alone are LF) unless the text is a reference's.
    void Feed(std::string_view text, bool lineEnds = true) {
        if (text.empty()) return;
        for (OpenPlacemark& p : open_) {
            if (p.At == OpenPlacemark::Stage::InCoordinates) p.Points.Feed(text);
            if (p.InName && lineEnds)
                AppendLines(p.Name, text);
            else if (p.InName)
                p.Name.append(text);
        }
    }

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
    bool doctype_ = false;
    bool external_ = false;                     // the document type names declarations that are not read
    std::vector<std::string_view> entities_;    // the general entities that it declares
    std::vector<std::string_view> names_;       // of the open elements, outermost first
    std::vector<std::string_view> attributes_;  // of the start tag being read
    std::string reference_;
    std::vector<OpenPlacemark> open_;  // outermost first
    std::size_t placemarks_ = 0;
    std::vector<std::pair<std::size_t, KmlTerritory>> done_;  // read while an outer placemark is open
    std::vector<KmlTerritory> out_;
};

}  // namespace

std::vector<KmlTerritory> TerritoryInterchange::ParseKml(std::string_view kml) {
    if (kml.size() > kMaxKmlBytes) return {};
    std::string decoded;
    const std::optional<std::string_view> text = KmlDocumentText(kml, decoded);
    if (!text) return {};
    return KmlReader(*text).Read();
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
