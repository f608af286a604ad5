// The text-list parser and the feed parser.
#include <gtest/gtest.h>

#include <string>

#include "core/public_talks/outline_feed_parser.h"
#include "core/public_talks/outline_import.h"

namespace tavrel::core::public_talks {
namespace {

// Outlines as "n:title" and invalid lines as "!line", joined by " / ".
std::string Show(const OutlineImportResult& r) {
    // The separator goes in only once something has been written, so an empty result shows as ""
    // and a lone invalid line as "!line". Outlines are printed first and invalid lines after them,
    // wherever they stood in the input, so an expected string does not show how the two kinds were
    // interleaved.
    std::string out;
    for (const auto& o : *r.Outlines) out += (out.empty() ? "" : " / ") + std::to_string(o.Number) + ":" + o.Title;
    for (const auto& l : *r.InvalidLines) out += (out.empty() ? "!" : " / !") + l;
    return out;
}

// The input is optional because a missing text and a blank one are separate rows. The expected
// string is in the notation of Show.
struct Case {
    const char* name;
    Text input;
    const char* expected;
};

TEST(OutlineImportParserTest, ReadsOneOutlinePerLine) {
    // The leading ASCII digits become the number, separators after them are dropped and the
    // trimmed rest is the title: "  042. Keep awake!   " gives 42 and "Keep awake!". A line
    // without digits in front, without a title, with number zero or with a number above 2147483647
    // is kept as invalid, trimmed as well, so " 12 " shows as "!12". Blank lines vanish from both
    // lists.
    const Case cases[] = {
        {"absent", std::nullopt, ""},
        {"blank", " \t\n \n", ""},
        {"one line", "42 Title", "42:Title"},
        {"separators and trailing space", "  042. Keep awake!   ", "42:Keep awake!"},
        {"CR LF as LF", "1 One\r\n2 Two\r\n", "1:One / 2:Two"},
        {"letter right after digits", "7Abc", "7:Abc"},
        {"space and dash", "12 - Wisdom", "12:Wisdom"},
        {"digits alone", " 12 ", "!12"},
        {"digits and separators only", "12.:  ", "!12.:"},
        {"zero", "000 Nothing", "!000 Nothing"},
        {"largest", "2147483647 Max", "2147483647:Max"},
        {"overflow", "2147483648 Over", "!2147483648 Over"},
        {"plus sign", "+3 Plus", "!+3 Plus"},
        {"minus sign", "-3 Minus", "!-3 Minus"},
        {"letter first", "A1 Title", "!A1 Title"},
        {"Arabic-Indic digits", "\u0661\u0662 Title", "!\u0661\u0662 Title"},
        {"ASCII then other digit", "12\u0663 Title", "!12\u0663 Title"},
        {"digit beyond the basic plane ends the run", "12\U0001D7CE", "12:\U0001D7CE"},
        {"no-break space trimmed", "\u00A05 Five\u3000", "5:Five"},
        {"soft hyphen removed", "9 Re\u00ADjoice", "9:Rejoice"},
        {"duplicates kept in order", "3 A\n\n3 B", "3:A / 3:B"},
    };
    // The row name is streamed so that a failing row can be told from the others.
    for (const Case& c : cases) EXPECT_EQ(Show(OutlineImportParser::Parse(c.input)), c.expected) << c.name;
}

// Results compare by the identity of their lists, not by content: a copy shares the lists and is
// equal, while a second parse of the same absent input gives equally empty lists and still
// differs.
TEST(OutlineImportParserTest, EmptyInputStillGivesTwoLists) {
    OutlineImportResult r = OutlineImportParser::Parse(std::nullopt);
    ASSERT_TRUE(r.Outlines && r.InvalidLines);
    EXPECT_TRUE(r.Outlines->empty() && r.InvalidLines->empty());
    OutlineImportResult copy = r;
    EXPECT_EQ(copy, r);
    EXPECT_NE(OutlineImportParser::Parse(std::nullopt), r);
}

// A root array holding an outline and arrays nested to the given total depth.
std::string Nested(int levels) {
    // The root array is level one, so levels - 1 brackets follow: Nested(3) ends in ",[[]]]". The
    // argument must be at least 2, since with 1 nothing would follow the comma and the text would
    // no longer be strict JSON.
    return "[{\"number\": 1, \"title\": \"Deep\"}," + std::string(levels - 1, '[') + std::string(levels - 1, ']') +
           "]";
}

TEST(OutlineFeedParserTest, ReadsTheOutlineArray) {
    // Text that is strict JSON with an array at the root or as a direct member is read element by
    // element, and a rejected element keeps its raw source text. Other text falls to the line
    // parser, where a line opening with a bracket has no leading digits and ends up invalid.
    // Within an element the first usable number name decides: 12.5, 1e1, 3000000000 and null are
    // passed over until "num" gives 12, but a 0 stops the search and rejects.
    const Case cases[] = {
        {"blank", " \n ", ""},
        {"empty array", "[]", ""},
        {"root array", R"([{"number": 5, "title": " Five "}])", "5:Five"},
        {"rejects keep their raw text",
         "[{\"Number\":1,\"TITLE\":\"One\"}, \"two\" , 5, {\"number\" : 3,\n  \"title\": \"\\u0041\"}, [1]]",
         "1:One / 3:A / !\"two\" / !5 / ![1]"},
        {"first array member only", R"({"meta": {"list": [1]}, "a": [], "b": [{"number": 1, "title": "x"}]})", ""},
        {"no array member goes to the text road", R"({"meta": {"list": [{"number": 1, "title": "x"}]}})",
         R"(!{"meta": {"list": [{"number": 1, "title": "x"}]}})"},
        {"string number with space and sign", R"([{"number": " +12 ", "title": "T"}])", "12:T"},
        {"string number with group separator", R"([{"number": "1,200", "title": "T"}])",
         R"(!{"number": "1,200", "title": "T"})"},
        {"unusable numbers skipped", R"([{"number": 12.5, "talkNumber": 1e1, "outlineNumber": 3000000000,
            "no": null, "num": 12, "title": "T"}])", "12:T"},
        {"first integer decides even when zero", R"([{"number": 0, "num": 4, "title": "T"}])",
         R"(!{"number": 0, "num": 4, "title": "T"})"},
        {"blank earlier title rejects", R"([{"number": 2, "title": " ", "name": "Good"}])",
         R"(!{"number": 2, "title": " ", "name": "Good"})"},
        {"non-string title skipped", R"([{"number": 2, "title": 7, "name": "Good"}])", "2:Good"},
        {"only the first of duplicate names read", R"([{"number": 2, "Title": null, "title": "Late"}])",
         R"(!{"number": 2, "Title": null, "title": "Late"})"},
        {"earlier case variant decides", R"([{"NUMBER": "x", "number": 4, "title": "T"}])",
         R"(!{"NUMBER": "x", "number": 4, "title": "T"})"},
        {"names in any case", R"([{"NuMbEr": 4, "TITLE": "T"}])", "4:T"},
        {"trailing comma takes the text road", "[{\"number\": 1, \"title\": \"x\"},]",
         "![{\"number\": 1, \"title\": \"x\"},]"},
        {"comment takes the text road", "[] // c", "![] // c"},
        {"no-break space before the bracket", "\u00A0[{\"number\": 1, \"title\": \"x\"}]",
         "![{\"number\": 1, \"title\": \"x\"}]"},
        {"plain lines", "1 One\n2 Two", "1:One / 2:Two"},
    };
    for (const Case& c : cases) EXPECT_EQ(Show(OutlineFeedParser::ParseFeed(c.input)), c.expected) << c.name;
}

TEST(OutlineFeedParserTest, ReadsSixtyFourLevelsAndRefusesSixtyFive) {
    // The first eight characters suffice, because the nested array follows as a rejected element
    // with a long raw text. The slash shows that this second element was reported too.
    EXPECT_EQ(Show(OutlineFeedParser::ParseFeed(Nested(64))).substr(0, 8), "1:Deep /");
    // Refused as JSON, the text is read as lines, none of which holds an outline.
    EXPECT_TRUE(OutlineFeedParser::ParseFeed(Nested(65)).Outlines->empty());
}

}  // namespace
}  // namespace tavrel::core::public_talks
