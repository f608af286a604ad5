/*
 * Reads an outline feed either as JSON or, failing that, as a plain text list. ParseFeed looks at
 * the first visible character, and only '[' or '{' leads to TryParseJson, which builds a tree of
 * Element values and passes each item of the chosen array to TryReadOutline. Every item ends up
 * either as an outline or as its raw text among the invalid lines. Each Element keeps its byte
 * offsets for that purpose, so the text parsed and the text cut from must be the same.
 */
#include "core/public_talks/outline_feed_parser.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/common/errors.h"
#include "core/common/json_text.h"
#include "core/common/text_scan.h"
#include "core/common/utf16_text.h"

namespace tavrel::core::public_talks {
namespace {

// Tried in this order, without regard to case.
constexpr std::array<std::string_view, 5> kNumberPropertyNames = {"number", "talkNumber", "outlineNumber", "no",
                                                                  "num"};
constexpr std::array<std::string_view, 5> kTitlePropertyNames = {"title", "theme", "subject", "name",
                                                                 "outlineTitle"};

// Element and Member contain each other. A vector may be declared over an incomplete type, so this
// declaration is enough for Element::Members.
struct Member;

// One parsed value with its byte span in the document.
struct Element {
    json::Reader::Kind Kind = json::Reader::Kind::Null;
    std::string Value;  // a string's text, a number's token
    std::vector<Member> Members;
    std::vector<Element> Items;
    std::size_t Begin = 0, End = 0;
};

// A named member of an object; a std::pair would need Element complete inside its own definition.
struct Member {
    std::string Name;
    Element Value;
};

// The reader bounds the nesting, and with it this recursion.
Element ReadElement(json::Reader& reader) {
    Element e;
    e.Kind = reader.Peek();
    e.Begin = reader.Offset();
    switch (e.Kind) {
        case json::Reader::Kind::Object: {
            reader.BeginObject();
            std::string name;
            while (reader.NextMember(name)) {
                std::string key = std::move(name);
                e.Members.push_back({std::move(key), ReadElement(reader)});
            }
            break;
        }
        case json::Reader::Kind::Array:
            reader.BeginArray();
            while (reader.NextElement()) e.Items.push_back(ReadElement(reader));
            break;
        case json::Reader::Kind::String: e.Value = reader.String(); break;
        // The token is kept as written, because TryReadNumber later tells 5 from 5.0 by its
        // characters.
        case json::Reader::Kind::Number: e.Value = std::string(reader.Number()); break;
        case json::Reader::Kind::True:
        // The value is read only to move past it; Kind already tells true from false.
        case json::Reader::Kind::False: reader.Bool(); break;
        case json::Reader::Kind::Null: reader.TryNull(); break;
    }
    e.End = reader.Offset();
    return e;
}

// Ordinal comparison on the invariant upper-case forms, one UTF-16 unit at a time.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return OrdinalEqualsIgnoreCase(Utf8ToUtf16(a), Utf8ToUtf16(b));
}

// The first member whose name matches, in document order.
const Element* TryGetPropertyIgnoreCase(const Element& object, std::string_view name) {
    for (const auto& [key, value] : object.Members)
        if (EqualsIgnoreCase(key, name)) return &value;
    return nullptr;
}

// A name whose value is no usable integer is passed over: {"number":"x","no":7} gives 7. Range is
// not tested here, so {"number":0,"no":7} gives 0 and TryReadOutline then refuses the whole
// object.
std::optional<std::int32_t> TryReadNumber(const Element& object) {
    for (std::string_view name : kNumberPropertyNames) {
        const Element* value = TryGetPropertyIgnoreCase(object, name);
        if (!value) continue;
        std::int32_t number = 0;
        if (value->Kind == json::Reader::Kind::Number) {
            // A fraction or exponent rules a number out even when its value is whole, as in 5.0 or
            // 1e2.
            if (value->Value.find_first_of(".eE") == std::string::npos &&
                ScanInt32(value->Value, number) == IntegerScan::Ok)
                return number;
        } else if (value->Kind == json::Reader::Kind::String) {
            if (ScanInt32(value->Value, number) == IntegerScan::Ok) return number;
        }
    }
    return std::nullopt;
}

// The first of the names that holds a string, neither trimmed nor tested.
const std::string* ReadFirstString(const Element& object) {
    for (std::string_view name : kTitlePropertyNames) {
        const Element* value = TryGetPropertyIgnoreCase(object, name);
        if (value && value->Kind == json::Reader::Kind::String) return &value->Value;
    }
    return nullptr;
}

// The title is chosen before it is tested for being blank: {"title":" ","theme":"Hope"} with a
// valid number is refused, while a null title lets "Hope" through.
std::optional<ParsedOutline> TryReadOutline(const Element& element) {
    if (element.Kind != json::Reader::Kind::Object) return std::nullopt;
    std::optional<std::int32_t> number = TryReadNumber(element);
    if (!number || *number < 1) return std::nullopt;
    const std::string* title = ReadFirstString(element);
    if (!title) return std::nullopt;
    std::string trimmed = Trim(*title);
    if (trimmed.empty()) return std::nullopt;
    return ParsedOutline{*number, std::move(trimmed)};
}

// Looks at direct members only and takes the first array whatever it holds, so in
// {"tags":["a"],"outlines":[]} the tags are read and "a" becomes an invalid line.
const Element* TryFindArrayProperty(const Element& object) {
    for (const auto& member : object.Members)
        if (member.Value.Kind == json::Reader::Kind::Array) return &member.Value;
    return nullptr;
}

// No result means that the text is malformed or has no array to read, and the caller then tries
// the text list. An empty array is a result of its own, with two empty lists.
std::optional<OutlineImportResult> TryParseJson(std::string_view text) {
    std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    Element root;
    try {
        json::Reader reader(bytes);
        root = ReadElement(reader);
        reader.End();
    } catch (const FormatError&) {
        return std::nullopt;
    }
    // Points into root, which is declared outside the try block so that it outlives the loop
    // below.
    const Element* array = &root;
    if (root.Kind == json::Reader::Kind::Object)
        array = TryFindArrayProperty(root);
    else if (root.Kind != json::Reader::Kind::Array)
        array = nullptr;
    if (!array) return std::nullopt;
    ParsedOutlineList outlines;
    InvalidLineList invalid;
    for (const Element& item : array->Items) {
        if (auto outline = TryReadOutline(item))
            outlines.push_back(std::move(*outline));
        else
            invalid.emplace_back(text.substr(item.Begin, item.End - item.Begin));
    }
    return OutlineImportResult::Of(std::move(outlines), std::move(invalid));
}

}  // namespace

OutlineImportResult OutlineFeedParser::ParseFeed(const Text& text) {
    // Must come first: the code below dereferences the text and takes the front of its trimmed
    // form.
    if (IsBlank(text)) return OutlineImportResult::Of({}, {});
    std::string lead = Trim(*text);
    if (lead.front() == '[' || lead.front() == '{') {
        // Gets the untrimmed text. A feed such as {"a":1} has no array, so it falls through to the
        // text list and comes back as one invalid line.
        if (auto result = TryParseJson(*text)) return std::move(*result);
    }
    return OutlineImportParser::Parse(text);
}

}  // namespace tavrel::core::public_talks
