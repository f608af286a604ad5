// The KML read beside real XML parsers (expat, and libxml2 for the XML declarations): on generated documents,
// well-formed or broken in the ways that matter, in the encodings a parser reads and with XML declarations
// that keep or break their grammar, both find the same placemarks or both find none.
#include <expat.h>
#include <gtest/gtest.h>
#include <iconv.h>
#include <libxml/parser.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/common/types.h"
#include "core/common/utf8_text.h"
#include "core/territories/territory_interchange.h"

namespace tavrel::core::territories {
namespace {

using TerritoryInterchange::ParseKml;

std::string_view LocalName(std::string_view name) {
    const std::size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The document as expat reads it: a tree of elements and their text.
struct Element {
    std::string Name;
    std::vector<int> Children;  // elements
    std::string Text;           // the string value: the text of the element and of all inside it
};

struct Tree {
    std::vector<Element> Elements;  // in the order of their start tags
    std::vector<int> Open;
};

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char**) {
    auto& tree = *static_cast<Tree*>(data);
    const int index = static_cast<int>(tree.Elements.size());
    if (!tree.Open.empty())
        tree.Elements[static_cast<std::size_t>(tree.Open.back())].Children.push_back(index);
    tree.Elements.push_back({name, {}, {}});
    tree.Open.push_back(index);
}

void XMLCALL OnEnd(void* data, const XML_Char*) { static_cast<Tree*>(data)->Open.pop_back(); }

void XMLCALL OnText(void* data, const XML_Char* text, int length) {
    auto& tree = *static_cast<Tree*>(data);
    for (int open : tree.Open)
        tree.Elements[static_cast<std::size_t>(open)].Text.append(text, static_cast<std::size_t>(length));
}

// The first element of the local name inside `from`, in document order, outside the placemarks inside it.
int OwnFirst(const Tree& tree, int from, std::string_view local) {
    for (int child : tree.Elements[static_cast<std::size_t>(from)].Children) {
        const std::string_view name = LocalName(tree.Elements[static_cast<std::size_t>(child)].Name);
        if (name == local) return child;
        if (name == "Placemark") continue;
        if (int found = OwnFirst(tree, child, local); found >= 0) return found;
    }
    return -1;
}

// Expat reads an encoding it does not know itself through this handler, as a program embedding it does: each
// byte mapped by the C library's iconv (which shares nothing with ICU), a byte that iconv refuses left
// unmapped. Encodings of more than one byte per character are not supported, as in Python's binding.
int XMLCALL OnUnknownEncoding(void*, const XML_Char* name, XML_Encoding* info) {
    iconv_t cd = iconv_open("UTF-32LE", name);
    if (cd == reinterpret_cast<iconv_t>(-1)) return XML_STATUS_ERROR;
    bool singleBytes = true;
    for (int b = 0; b < 256 && singleBytes; ++b) {
        char in = static_cast<char>(b);
        std::array<char, 16> out{};
        char* inAt = &in;
        char* outAt = out.data();
        std::size_t inLeft = 1, outLeft = out.size();
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &inAt, &inLeft, &outAt, &outLeft) == static_cast<std::size_t>(-1)) {
            if (errno == EINVAL) singleBytes = false;  // the start of a longer sequence
            info->map[b] = -1;
            continue;
        }
        if (outAt - out.data() != 4) {
            singleBytes = false;
            continue;
        }
        std::uint32_t c = 0;
        for (int k = 3; k >= 0; --k)
            c = c << 8 | static_cast<unsigned char>(out[static_cast<std::size_t>(k)]);
        info->map[b] = static_cast<int>(c);
    }
    iconv_close(cd);
    info->data = nullptr;
    info->convert = nullptr;
    info->release = nullptr;
    return singleBytes ? XML_STATUS_OK : XML_STATUS_ERROR;
}

// Every placemark with its own first polygon's first coordinates, as read from the parser's tree; nothing
// when the parser refuses the document.
std::vector<KmlTerritory> ParserReading(const std::string& kml) {
    Tree tree;
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUnknownEncodingHandler(parser, OnUnknownEncoding, nullptr);
    XML_SetUserData(parser, &tree);
    XML_SetElementHandler(parser, OnStart, OnEnd);
    XML_SetCharacterDataHandler(parser, OnText);
    const bool ok = XML_Parse(parser, kml.data(), static_cast<int>(kml.size()), XML_TRUE) == XML_STATUS_OK;
    XML_ParserFree(parser);
    if (!ok) return {};
    std::vector<KmlTerritory> out;
    for (int e = 0; e < static_cast<int>(tree.Elements.size()); ++e) {
        if (LocalName(tree.Elements[static_cast<std::size_t>(e)].Name) != "Placemark") continue;
        const int polygon = OwnFirst(tree, e, "Polygon");
        const int coordinates = polygon < 0 ? -1 : OwnFirst(tree, polygon, "coordinates");
        if (coordinates < 0) continue;
        std::string points = TerritoryInterchange::KmlCoordsToPoints(
            tree.Elements[static_cast<std::size_t>(coordinates)].Text);
        if (points.empty()) continue;
        const int name = OwnFirst(tree, e, "name");
        out.push_back(
            {name < 0 ? "" : Trim(tree.Elements[static_cast<std::size_t>(name)].Text), std::move(points)});
    }
    return out;
}

enum class Encoding {
    Utf8,
    Utf8Mark,
    Latin1,
    Ascii,
    Utf16Le,
    Utf16Be,
    Windows1252,
    Iso885915,
    Koi8R,
    Windows1250
};
constexpr std::size_t kEncodings = 10;

// The encodings read through a converter: their declared names and the characters beyond ASCII they hold.
struct ConvertedEncoding {
    Encoding Which;
    std::vector<std::string> Names;  // as a declaration names it, in the cases a writer uses
    std::vector<std::string> Wide;   // UTF-8
    bool UndefinedByte;              // 0x81 is undefined, which a parser refuses
};
const std::vector<ConvertedEncoding>& Converted() {
    static const std::vector<ConvertedEncoding> kConverted = {
        {Encoding::Windows1252,
         {"windows-1252", "WINDOWS-1252"},
         {"\xE2\x82\xAC", "\xC5\xA0", "\xC3\xA9"},
         true},
        {Encoding::Iso885915,
         {"ISO-8859-15", "iso-8859-15"},
         {"\xE2\x82\xAC", "\xC5\xBD", "\xC3\xA9"},
         false},
        {Encoding::Koi8R, {"KOI8-R", "koi8-r"}, {"\xD0\x96", "\xD1\x8F"}, false},
        {Encoding::Windows1250, {"windows-1250"}, {"\xC5\x91", "\xC4\x8C"}, true}};
    return kConverted;
}
const ConvertedEncoding* ConvertedOf(Encoding e) {
    for (const ConvertedEncoding& c : Converted())
        if (c.Which == e) return &c;
    return nullptr;
}

// UTF-8 text in the named encoding by the C library's iconv; a private-use mark (U+E000) becomes the byte
// 0x81 unconverted.
std::string IconvEncode(const std::string& utf8, const char* name) {
    static const std::string kMark = "\xEE\x80\x80";
    std::string out;
    iconv_t cd = iconv_open(name, "UTF-8");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << name;
    for (std::size_t from = 0;;) {
        const std::size_t mark = utf8.find(kMark, from);
        std::string piece = utf8.substr(from, mark == std::string::npos ? std::string::npos : mark - from);
        std::string converted(piece.size() * 4 + 8, '\0');
        char* in = piece.data();
        char* at = converted.data();
        std::size_t inLeft = piece.size(), outLeft = converted.size();
        EXPECT_NE(iconv(cd, &in, &inLeft, &at, &outLeft), static_cast<std::size_t>(-1)) << name;
        out.append(converted.data(), static_cast<std::size_t>(at - converted.data()));
        if (mark == std::string::npos) break;
        out += '\x81';
        from = mark + kMark.size();
    }
    iconv_close(cd);
    return out;
}

// Documents of placemarks, folders, polygons, names and coordinates in every form of XML text (references,
// CDATA sections, comments, processing instructions, line ends, white space between markup), in one of the
// encodings the reader decodes; a share of them broken in one of the ways that make a document not
// well-formed.
class DocumentGenerator {
public:
    explicit DocumentGenerator(std::uint32_t seed) : random_(seed) {}

    std::string Next() {
        encoding_ = static_cast<Encoding>(Pick(kEncodings));
        prefix_ = Pick(4) == 0 ? "k:" : "";
        fault_ = Pick(3) == 0 ? static_cast<int>(1 + Pick(kFaults)) : 0;
        std::string doc;
        switch (encoding_) {
            case Encoding::Utf8:
                doc = Pick(2) ? "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" : "";
                break;
            case Encoding::Utf8Mark:
                doc = "<?xml version='1.0'?>";
                break;
            case Encoding::Latin1:
                doc = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
                break;
            case Encoding::Ascii:
                doc = "<?xml version=\"1.0\" encoding=\"US-ASCII\" standalone='yes'?>";
                break;
            case Encoding::Utf16Le:
            case Encoding::Utf16Be:
                doc = Pick(2) ? "<?xml version=\"1.0\" encoding=\"UTF-16\"?>" : "";
                break;
            default: {
                const ConvertedEncoding& c = *ConvertedOf(encoding_);
                const char quote = Pick(2) ? '"' : '\'';
                doc = std::string("<?xml version='1.0' encoding=") + quote + c.Names[Pick(c.Names.size())] +
                      quote + (Pick(3) == 0 ? " standalone=\"no\"" : "") + "?>";
            }
        }
        doc += Misc();
        if (Pick(5) == 0) doc += "<!DOCTYPE kml>" + Misc();
        if (fault_ == 1) doc += "x";  // text before the root
        doc += Element("kml", 0);
        doc += Misc();
        if (fault_ == 2) doc += Element("kml", 0);  // a second root
        // A control character anywhere (inside the declaration too), or the end cut off; in the bytes of an
        // encoding of single bytes, so that the cut may fall inside a character only in UTF-8 and UTF-16.
        const bool converted = ConvertedOf(encoding_) != nullptr;
        if (converted) doc = Encode(doc);
        if (fault_ == 3) doc.insert(Pick(doc.size() + 1), 1, "\x01\x0B\x1F"[Pick(3)]);
        if (fault_ == 4) doc.resize(Pick(doc.size()));
        return converted ? doc : Encode(doc);
    }

private:
    static constexpr std::size_t kFaults = 14;

    std::size_t Pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }
    bool Once(int fault) {
        if (fault_ != fault || Pick(4) != 0) return false;
        fault_ = 0;
        return true;
    }

    std::string Misc() {
        std::string out;
        for (std::size_t n = Pick(3); n > 0; --n) {
            switch (Pick(3)) {
                case 0:
                    out += Space();
                    break;
                case 1:
                    out += "<!-- note -->";
                    break;
                case 2:
                    out += "<?app data?>";
                    break;
            }
        }
        return out;
    }

    std::string Space() { return std::string(" \t\n\r", 0, 1 + Pick(4)).substr(Pick(2)); }

    // A piece of character data: numbers, separators, letters and references.
    std::string Text() {
        static const std::vector<std::string> kPieces = {
            "1",     "2.5",  "-3",    "47",     "19.1",  ",",     ",",     " ",        "  ",
            "\t",    "\n",   "\r\n",  "\r",     "0",     "x",     "N",     "\xC3\xBC", ">",
            "&amp;", "&lt;", "&#44;", "&#x20;", "&#13;", "&#x9;", "&#65;", "&#x20AC;", "&#0000050;"};
        std::string out;
        for (std::size_t n = 1 + Pick(6); n > 0; --n) out += kPieces[Pick(kPieces.size())];
        if (encoding_ == Encoding::Utf8 || encoding_ == Encoding::Utf8Mark) {
            static const std::vector<std::string> kWide = {"\xE2\x82\xAC", "\xF0\x9F\x98\x80",
                                                           "\xEF\xBF\xBD"};
            if (Pick(4) == 0) out += kWide[Pick(kWide.size())];
            if (Once(5)) out += "\xC3";
            if (Once(6)) out += "\xEF\xBF\xBE";
        }
        if (encoding_ == Encoding::Ascii) {
            std::erase(out, '\xC3'), std::erase(out, '\xBC');
            if (Once(7)) out += "\xE9";
        }
        if (const ConvertedEncoding* c = ConvertedOf(encoding_)) {
            if (encoding_ == Encoding::Koi8R) std::erase(out, '\xC3'), std::erase(out, '\xBC');
            if (Pick(3) == 0) out += c->Wide[Pick(c->Wide.size())];
            if (c->UndefinedByte && Once(7)) out += "\xEE\x80\x80";
        }
        if (Once(8))
            out += std::vector<std::string>{"&#1;", "&#xFFFE;", "&#xD800;", "&#x110000;", "&#;"}[Pick(5)];
        if (Once(9)) out += std::vector<std::string>{"&", "& ", "&e;", "&#x;"}[Pick(4)];
        if (Once(10)) out += "]]>";
        return out;
    }

    // The elements that mostly stand inside one of this name, so that many documents hold a whole polygon.
    static const std::vector<std::string>& Children(std::string_view parent) {
        static const std::vector<std::string> kTop = {"Placemark", "Placemark", "Folder", "Document", "name"},
                                              kPlacemark = {"name",      "Polygon",     "Polygon",
                                                            "Placemark", "description", "MultiGeometry",
                                                            "Point"},
                                              kPolygon = {"outerBoundaryIs", "coordinates", "coordinates"},
                                              kBoundary = {"LinearRing"}, kRing = {"coordinates"},
                                              kAny = {"Placemark", "name", "Polygon", "coordinates", "b"};
        if (parent == "kml" || parent == "Folder" || parent == "Document") return kTop;
        if (parent == "Placemark") return kPlacemark;
        if (parent == "Polygon" || parent == "MultiGeometry") return kPolygon;
        if (parent == "outerBoundaryIs") return kBoundary;
        if (parent == "LinearRing") return kRing;
        return kAny;
    }

    // Tuples of a coordinates element, their separators and digits spread over text, CDATA sections,
    // comments and references.
    std::string Coordinates() {
        static const std::vector<std::string> kNumbers = {"19.1", "-3", "47.5", "0", "181", "2.5e1", "x"};
        static const std::vector<std::string> kSeparators = {
            " ", "\n", "\r\n", "\t ", "&#x20;", "<!-- -->", "<![CDATA[ ]]>", "<!-- --> <!-- -->"};
        auto number = [&] {
            const std::string& n = kNumbers[Pick(kNumbers.size())];
            return Pick(5) ? n : "<![CDATA[" + n + "]]>";
        };
        std::string out;
        for (std::size_t n = 1 + Pick(4); n > 0; --n) {
            const std::string comma = Pick(4) ? "," : (Pick(2) ? "&#44;" : "<![CDATA[,]]>");
            out += number() + comma + number();
            if (Pick(3) == 0) out += ",0";
            out += kSeparators[Pick(kSeparators.size())];
        }
        return out;
    }

    std::string Content(const std::string& parent, std::size_t depth) {
        std::string out;
        if (parent == "coordinates" && Pick(4) != 0) out += Coordinates();
        const std::vector<std::string>& names = Children(parent);
        if (&names != &Children("") && depth < 6 && Pick(4) != 0)
            out += Element(names[Pick(names.size())], depth + 1);
        for (std::size_t n = Pick(5); n > 0; --n) {
            switch (Pick(depth < 6 ? 10 : 6)) {
                case 0:
                case 5:
                    out += Text();
                    break;
                case 1:
                    out += Space();
                    break;
                case 2:
                    out += "<![CDATA[" + Text() + "]]>";
                    break;
                case 3:
                    out += Once(11) ? "<!-- a -- b -->" : "<!--" + Text() + "-->";
                    break;
                case 4:
                    out += "<?pi " + Text() + "?>";
                    break;
                default:
                    out += Element(names[Pick(names.size())], depth + 1);
            }
        }
        return out;
    }

    std::string Attributes() {
        std::string out;
        static const std::vector<std::string> kNames = {"id", "a", "b"};
        const std::size_t first = Pick(kNames.size());
        for (std::size_t n = Pick(3), k = 0; k < n; ++k) {
            const char quote = Pick(2) ? '"' : '\'';
            std::string value = Pick(2) ? "x>y &amp; &#x3C;" : "";
            if (Once(12)) value += "<";
            out += " " + kNames[(first + k) % kNames.size()] + "=" + quote + value + quote;
        }
        if (!out.empty() && Once(13)) out += out.substr(0, out.find('=', 1)) + "='again'";
        return out;
    }

    std::string Element(const std::string& name, std::size_t depth) {
        const std::string tag = prefix_ + name;
        const std::string start = "<" + tag + Attributes();
        if (Pick(8) == 0) return start + (Pick(2) ? "/>" : " />");
        const std::string end = Once(14) ? "</" + tag + "x>" : "</" + tag + (Pick(4) ? ">" : " >");
        return start + ">" + Content(name, depth) + end;
    }

    std::string Encode(const std::string& utf8) {
        if (const ConvertedEncoding* c = ConvertedOf(encoding_))
            return IconvEncode(utf8, c->Names[0].c_str());
        switch (encoding_) {
            case Encoding::Utf8:
            case Encoding::Ascii:
                return utf8;
            case Encoding::Utf8Mark:
                return "\xEF\xBB\xBF" + utf8;
            case Encoding::Latin1: {
                std::string out;
                for (std::size_t i = 0; i < utf8.size();) {
                    const std::int32_t c = NextCodePoint(utf8, i);
                    out += static_cast<char>(c);  // only code points below U+0100 are generated
                }
                return out;
            }
            case Encoding::Utf16Le:
            case Encoding::Utf16Be: {
                const bool big = encoding_ == Encoding::Utf16Be;
                std::string out = big ? "\xFE\xFF" : "\xFF\xFE";
                auto unit = [&](std::uint32_t u) {
                    const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
                    out += big ? hi : lo;
                    out += big ? lo : hi;
                };
                for (std::size_t i = 0; i < utf8.size();) {
                    const auto c = static_cast<std::uint32_t>(NextCodePoint(utf8, i));
                    if (c < 0x10000) {
                        unit(c);
                    } else {
                        unit(0xD800 + ((c - 0x10000) >> 10));
                        unit(0xDC00 + ((c - 0x10000) & 0x3FF));
                    }
                }
                return out;
            }
            default:
                break;
        }
        return utf8;
    }

    std::mt19937 random_;
    Encoding encoding_ = Encoding::Utf8;
    std::string prefix_;
    int fault_ = 0;
};

std::string Printable(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            static constexpr char kHex[] = "0123456789ABCDEF";
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

TEST(KmlBesideAnXmlParser, FindsThePlacemarksTheParserFindsOrNoneWhenItRefuses) {
    DocumentGenerator generator(53);
    std::size_t read = 0, refused = 0, differ = 0;
    for (int n = 0; n < 20000; ++n) {
        const std::string kml = generator.Next();
        const std::vector<KmlTerritory> expected = ParserReading(kml);
        const std::vector<KmlTerritory> got = ParseKml(kml);
        if (got != expected && ++differ <= 5) {
            ADD_FAILURE() << Printable(kml) << "\nparser: " << expected.size()
                          << " placemarks, reader: " << got.size();
        }
        (expected.empty() ? refused : read) += 1;
    }
    EXPECT_EQ(differ, 0u);
    // Both sides of the comparison are exercised: documents with placemarks and documents given nothing.
    EXPECT_GT(read, 2000u);
    EXPECT_GT(refused, 2000u);
}

// XML declarations as writers make them and as a fuzzer breaks them: a reserved target in another case,
// keywords misspelt, the pseudo-attributes out of order or twice, spaces missing or of bytes beyond ASCII,
// quotes that do not pair, values outside their grammar; then a single edit anywhere outside the encoding's
// name (whose spelling the two converters' tables read alike only as written).
class DeclarationGenerator {
public:
    explicit DeclarationGenerator(std::uint32_t seed) : random_(seed) {}

    std::string Next() {
        const std::string target = Pick(8) ? "xml" : std::vector<std::string>{"XML", "Xml", "xmL"}[Pick(3)];
        std::vector<std::string> parts;
        parts.push_back(Part(Pick(12) ? "version" : OneOf({"Version", "versio", "verQsion"}),
                             OneOf({"1.0", "1.0", "1.1", "1.", "", "1 0", "1.0\xC3\xA9", "x"})));
        const bool encoding = Pick(4) != 0;
        if (encoding)
            parts.push_back(
                Part(Pick(10) ? "encoding" : OneOf({"encQding", "Encoding", "encoding "}),
                     OneOf({"UTF-8", "utf-8", "windows-1252", "ISO-8859-15", "US-ASCII", "ISO-8859-1", "",
                            "1252", "UTF 8", "_latin1", "windows-1252\xC3\xA9"})));
        if (Pick(3) == 0)
            parts.push_back(
                Part(Pick(10) ? "standalone" : "Standalone", OneOf({"yes", "no", "no", "maybe", ""})));
        if (Pick(6) == 0 && parts.size() > 1) std::swap(parts[Pick(parts.size())], parts[Pick(parts.size())]);
        if (Pick(12) == 0) parts.push_back(parts[Pick(parts.size())]);
        std::string declaration = "<?" + target;
        for (const std::string& part : parts) declaration += Space(true) + part;
        declaration += Space(false) + (Pick(16) ? "?>" : OneOf({"? >", ">", "?"}));
        if (Pick(3) == 0) Edit(declaration);
        return declaration + OneOf({"", "\n", " "}) +
               "<kml><Placemark><name>N</name><Polygon><coordinates>1,2 3,4</coordinates></Polygon>"
               "</Placemark></kml>";
    }

private:
    std::size_t Pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }
    std::string OneOf(std::initializer_list<const char*> options) {
        return *(options.begin() + static_cast<std::ptrdiff_t>(Pick(options.size())));
    }
    // Space between two parts (required) or before the end (optional), now and then missing or odd.
    std::string Space(bool required) {
        if (Pick(10) == 0) return OneOf({"", "\xC2\xA0", "\xA0", "\x0B"});
        if (!required && Pick(2)) return "";
        return OneOf({" ", " ", "  ", "\t", "\n", "\r\n"});
    }
    std::string Part(const std::string& name, const std::string& value) {
        const std::string eq = Pick(10) ? OneOf({"=", "=", " = ", "\t=\n"}) : OneOf({"", "==", ":"});
        const char open = Pick(2) ? '"' : '\'';
        const char close = Pick(14) ? open : (open == '"' ? '\'' : '"');
        return name + eq + (Pick(20) ? std::string(1, open) : "") + value + close;
    }
    // One byte inserted, removed or replaced, outside the encoding's name.
    void Edit(std::string& declaration) {
        const std::size_t name = declaration.find("encoding");
        std::size_t from = std::string::npos, to = std::string::npos;
        if (name != std::string::npos) {
            from = declaration.find_first_of("\"'", name);
            to = from == std::string::npos ? from : declaration.find_first_of("\"'", from + 1);
        }
        std::size_t at = Pick(declaration.size() + 1);
        if (from != std::string::npos && at > from && (to == std::string::npos || at <= to)) return;
        static const std::string kBytes = "xQ =\"'?>< \t-.1\xC3\x80";
        const char b = kBytes[Pick(kBytes.size())];
        switch (Pick(3)) {
            case 0:
                declaration.insert(at, 1, b);
                break;
            case 1:
                if (at < declaration.size() && at != from && at != to) declaration.erase(at, 1);
                break;
            default:
                if (at < declaration.size() && at != from && at != to) declaration[at] = b;
        }
    }

    std::mt19937 random_;
};

// Whether libxml2 reads the document as well-formed, loading nothing.
bool Libxml2Reads(const std::string& kml) {
    xmlDocPtr doc = xmlReadMemory(kml.data(), static_cast<int>(kml.size()), nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc) return false;
    xmlFreeDoc(doc);
    return true;
}

// A declaration is taken where both parsers take it; where one refuses it, so does the reader (expat takes
// any version of name characters, which libxml2 refuses).
TEST(KmlBesideAnXmlParser, TakesAnXmlDeclarationOnlyAsBothParsersTakeIt) {
    DeclarationGenerator generator(58);
    std::size_t read = 0, refused = 0, differ = 0;
    for (int n = 0; n < 20000; ++n) {
        const std::string kml = generator.Next();
        std::vector<KmlTerritory> expected = ParserReading(kml);
        if (!Libxml2Reads(kml)) expected.clear();
        const std::vector<KmlTerritory> got = ParseKml(kml);
        if (got != expected && ++differ <= 5) {
            ADD_FAILURE() << Printable(kml) << "\nparser: " << expected.size()
                          << " placemarks, reader: " << got.size();
        }
        (expected.empty() ? refused : read) += 1;
    }
    EXPECT_EQ(differ, 0u);
    EXPECT_GT(read, 1500u);
    EXPECT_GT(refused, 3000u);
}

// The text of the first placemark's name as libxml2 reads the document (through the system's iconv for an
// encoding of its own); none when it refuses the document.
std::optional<std::string> Libxml2Name(const std::string& kml) {
    xmlDocPtr doc = xmlReadMemory(kml.data(), static_cast<int>(kml.size()), nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc) return std::nullopt;
    std::optional<std::string> name;
    std::vector<xmlNodePtr> open{xmlDocGetRootElement(doc)};
    while (!open.empty() && !name) {
        xmlNodePtr node = open.back();
        open.pop_back();
        for (; node; node = node->next) {
            if (node->type != XML_ELEMENT_NODE) continue;
            if (xmlStrcmp(node->name, BAD_CAST "name") == 0) {
                xmlChar* text = xmlNodeGetContent(node);
                name = std::string(reinterpret_cast<const char*>(text));
                xmlFree(text);
                break;
            }
            if (node->children) open.push_back(node->children);
        }
    }
    xmlFreeDoc(doc);
    return name;
}

// Names in the declared encodings whose tables differ between converters (a pound and a yen sign in the
// Japanese ones, the euro in EUC-KR, ISO-8859-16 that not every converter has) read as libxml2 reads them.
TEST(KmlBesideAnXmlParser, ReadsTheNamesOfDeclaredEncodingsAsLibxml2Does) {
    struct Case {
        const char* encoding;
        std::string name;  // in that encoding
    } cases[] = {
        {"Shift_JIS", "\x81\x92 \x5C \x81\x8F \x93\x8C\x8B\x9E"},
        {"EUC-JP", "\xA1\xF2 \x5C \xA1\xEF \xC5\xEC\xB5\xFE"},
        {"ISO-2022-JP", "\x1B$B!r!o5~ET\x1B(B \\"},
        {"EUC-KR", "\xA2\xE6 \xBC\xAD\xBF\xEF"},
        {"ISO-8859-16", "\xA4 \xAA \xBA \xDE"},
        {"windows-1252", "\x80 \xA3 \xA5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoding);
        const std::string kml = std::string("<?xml version='1.0' encoding='") + c.encoding +
                                "'?><kml><Placemark><name>" + c.name +
                                "</name><Polygon><coordinates>1,2</coordinates></Polygon></Placemark></kml>";
        const std::optional<std::string> expected = Libxml2Name(kml);
        ASSERT_TRUE(expected.has_value()) << "libxml2 refuses it";
        const std::vector<KmlTerritory> got = ParseKml(kml);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].Number, Text(*expected)) << Printable(*expected);
    }
}

// UTF-32, in either byte order, and EBCDIC (whose declaration is not ASCII) are not read: no placemark, as
// the reader's header says. libxml2 refuses UTF-32 too; it reads EBCDIC, which nothing here writes.
TEST(KmlBesideAnXmlParser, ADocumentInUtf32OrEbcdicGivesNoPlacemark) {
    const std::string ascii =
        "<?xml version='1.0' encoding='UTF-32'?><kml><Placemark><name>S1</name><Polygon><coordinates>1,2"
        "</coordinates></Polygon></Placemark></kml>";
    const auto utf32 = [&](bool big, bool mark) {
        std::string out;
        if (mark) out = big ? std::string("\0\0\xFE\xFF", 4) : std::string("\xFF\xFE\0\0", 4);
        for (const char c : ascii) out += big ? std::string(3, '\0') + c : c + std::string(3, '\0');
        return out;
    };
    const std::string ebcdic =
        "\x4C\x6F\xA7\x94\x93\x40\xA5\x85\x99\xA2\x89\x96\x95\x7E\x7D\xF1\x4B\xF0\x7D\x40\x85\x95\x83\x96"
        "\x84\x89\x95\x87\x7E\x7D\xC9\xC2\xD4\xF0\xF3\xF7\x7D\x6F\x6E\x4C\x92\x94\x93\x6E\x4C\xD7\x93\x81"
        "\x83\x85\x94\x81\x99\x92\x6E\x4C\x95\x81\x94\x85\x6E\xE2\xF1\x4C\x61\x95\x81\x94\x85\x6E\x4C\xD7"
        "\x96\x93\xA8\x87\x96\x95\x6E\x4C\x83\x96\x96\x99\x84\x89\x95\x81\xA3\x85\xA2\x6E\xF1\x6B\xF2\x4C"
        "\x61\x83\x96\x96\x99\x84\x89\x95\x81\xA3\x85\xA2\x6E\x4C\x61\xD7\x96\x93\xA8\x87\x96\x95\x6E\x4C"
        "\x61\xD7\x93\x81\x83\x85\x94\x81\x99\x92\x6E\x4C\x61\x92\x94\x93\x6E";
    const struct {
        const char* what;
        std::string bytes;
        bool libxml2Refuses;
    } cases[] = {
        {"UTF-32 BE with its mark", utf32(true, true), true},
        {"UTF-32 LE with its mark", utf32(false, true), true},
        {"UTF-32 LE without a mark", utf32(false, false), true},
        {"EBCDIC (IBM037)", ebcdic, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(ParseKml(c.bytes).empty());
        EXPECT_EQ(!Libxml2Name(c.bytes).has_value(), c.libxml2Refuses);
    }
}

}  // namespace
}  // namespace tavrel::core::territories
