/*
 * Pins down how an update feed's JSON becomes an offer: which members are read, how versions rank,
 * what is stripped from shown text, and when a new check may run. ReadUpdateFeed ties these
 * together, since its IsNewer flag follows the same ranking that CompareVersions is tested for,
 * and the strings it returns have already lost their hidden characters. Bad JSON throws
 * FormatError, while a well-formed object without a usable version yields no value. The time
 * helpers take the clock as an argument, so the tests share no state and run in any order.
 */
#include "core/updates/update_feed.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/common/errors.h"
#include "core/common/utf8_text.h"

namespace tavrel::core::updates {
namespace {

TEST(UpdateFeed, ComparesVersionsComponentByComponent) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    // Text that is not two to four numeric components counts as 0.0, so "5" equals "0.0" and ranks
    // below "0.1". A component over 2147483647 has the same effect. A missing component ranks
    // below an explicit zero, hence 1.2 < 1.2.0 < 1.2.0.0. Surrounding blanks and a "-beta" suffix
    // do not count.
    const Case cases[] = {
        {"2.0", "1.9.9", 1},          {"1.2", "1.2.0", -1},       {"1.2.0", "1.2.0.0", -1},
        {"5", "0.0", 0},              {"5", "0.1", -1},            {"1.4.2-beta", "1.4.2", 0},
        {"  1.10 ", "1.9", 1},        {"v1.2", "0.0", 0},          {"1..2", "0.0", 0},
        {"1.2.", "0.0", 0},           {"1.2.3.4.5", "0.0", 0},     {"2147483648.1", "0.0", 0},
        {"2147483647.1", "1.0", 1},   {"", "0.0", 0},              {"1.3.0", "1.3.0", 0},
    };
    for (const auto& c : cases) {
        int r = CompareVersions(c.a, c.b);
        // Only the sign of the result is fixed, so it is reduced to -1, 0 or 1 before the
        // comparison.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST(UpdateFeed, RunningVersionIsCutAtBuildMetadata) {
    EXPECT_EQ(CurrentVersionString("1.3.0+abc123", "9.9"), "1.3.0");
    // Nothing but a blank stands before the plus, so the fallback is taken, as for an empty
    // string.
    EXPECT_EQ(CurrentVersionString(" +abc", "0.1.0"), "0.1.0");
    EXPECT_EQ(CurrentVersionString("", "0.1.0"), "0.1.0");
}

TEST(UpdateFeed, ReadsMembersWithTheirAlternatives) {
    auto info = ReadUpdateFeed(R"({"version":"2.0","url":"https://x.example/d","notes":"Fixes"})", "1.9.9");
    ASSERT_TRUE(info);
    EXPECT_EQ(*info, (UpdateInfo{true, "2.0", "1.9.9", "https://x.example/d", "Fixes"}));

    // A version that is a number is passed over and latestVersion is read instead; unknown members
    // such as "extra" do no harm. 1.2 ranks below the running 1.2.0, so the offer comes back but
    // is not newer.
    auto alt = ReadUpdateFeed(R"({"version":7,"latestVersion":"1.2","downloadUrl":"https://a/b","extra":[1]})",
                              "1.2.0");
    ASSERT_TRUE(alt);
    EXPECT_EQ(*alt, (UpdateInfo{false, "1.2", "1.2.0", "https://a/b", std::nullopt}));

    // A blank first member ends the read; the alternative is not consulted.
    EXPECT_FALSE(ReadUpdateFeed(R"({"version":"  ","latestVersion":"3.0"})", "1.0"));
    EXPECT_FALSE(ReadUpdateFeed(R"({"url":"https://a/b"})", "1.0"));
}

// Bidirectional controls would reorder the prompt's sentence, and zero-width, tag and other invisible
// characters hide in it; their visible neighbours in Unicode are kept.
TEST(UpdateFeed, DropsInvisibleCharactersFromTheVersionAndTheNotes) {
    struct Case {
        const char* character;
        bool dropped;
    };
    const Case cases[] = {
        {"\u200E", true},  {"\u200F", true},  {"\u202A", true},  {"\u202B", true},  {"\u202C", true},
        {"\u202D", true},  {"\u202E", true},  {"\u2066", true},  {"\u2067", true},  {"\u2068", true},
        {"\u2069", true},  {"\u200B", true},  {"\u200C", true},  {"\u200D", true},  {"\u2060", true},
        {"\uFEFF", true},  {"\u061C", true},  {"\u2061", true},  {"\u2065", true},  {"\u206A", true},
        {"\u00AD", true},  {"\u180E", true},  {"\u034F", true},  {"\uFE0F", true},  {"\uFFF9", true},
        {"\u0600", true},  {"\U000E0001", true}, {"\U000E0020", true}, {"\U000E0041", true},
        {"\U000E007F", true}, {"\U0001D173", true},
        {"\u200A", false}, {"\u2029", false}, {"\u202F", false}, {"\uFEFC", false}, {"\u00A0", false},
        {"\u3000", false}, {"\uFFFC", false}, {"\u00E9", false}, {"-", false},      {"\u061B", false},
    };
    for (const Case& c : cases) {
        const std::string x = c.character;
        // The character stands at both ends of the version and inside it, so trimming the ends
        // alone would not pass.
        const auto info = ReadUpdateFeed(
            "{\"version\":\"" + x + "2" + x + ".0" + x + "\",\"notes\":\"a" + x + "b\"}", "1.0");
        ASSERT_TRUE(info) << x;
        EXPECT_EQ(info->LatestVersion, c.dropped ? "2.0" : x + "2" + x + ".0" + x) << x;
        EXPECT_EQ(info->Notes, c.dropped ? "ab" : "a" + x + "b") << x;
        // Without the character the version is 2.0 and beats 1.0. With a kept one, as in "-2-.0-",
        // the text is returned whole but does not rank above 1.0.
        EXPECT_EQ(info->IsNewer, c.dropped) << x;
    }
    // A version of nothing else is none.
    EXPECT_FALSE(ReadUpdateFeed("{\"version\":\"\u202E\u200B\U000E0001\"}", "1.0"));
}

// Every code point that the ICU in use calls a format character or default-ignorable is dropped, wherever it
// stands; every other one (letters, spaces, punctuation, controls) stays, in its place.
TEST(UpdateFeed, DropsEveryFormatAndDefaultIgnorableCodePointAndKeepsTheRest) {
    // One pass over the whole code space builds the input and the expected output side by side.
    std::string all;
    std::string kept;
    int hidden = 0;
    for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;  // no surrogate is UTF-8
        std::string one;
        ASSERT_TRUE(AppendCodePoint(one, static_cast<std::uint32_t>(c)));
        all += one;
        if (u_charType(c) == U_FORMAT_CHAR || u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT)) {
            ++hidden;
            all += "x";  // a visible neighbour after each, which stays
            kept += "x";
        } else {
            kept += one;
        }
    }
    // A floor under the count, so that the comparison below cannot pass with hardly anything to
    // drop.
    EXPECT_GT(hidden, 170 + 267);
    const std::string shown = WithoutHiddenControls(all);
    if (shown != kept) {
        // Finds the first differing byte and names the two code points there, instead of printing
        // strings of over a million characters.
        const auto at = std::mismatch(shown.begin(), shown.end(), kept.begin(), kept.end());
        // From the start of the character that differs, not from inside it.
        const auto start = [](const std::string& s, std::size_t i) {
            while (i > 0 && i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
            return i;
        };
        std::size_t inShown = start(shown, static_cast<std::size_t>(at.first - shown.begin()));
        std::size_t inKept = start(kept, static_cast<std::size_t>(at.second - kept.begin()));
        const bool shownEnds = inShown >= shown.size(), keptEnds = inKept >= kept.size();
        // -1 marks a string that has ended, as no code point has that value.
        FAIL() << std::hex << "shows U+" << (shownEnds ? -1 : NextCodePoint(shown, inShown)) << " where U+"
               << (keptEnds ? -1 : NextCodePoint(kept, inKept)) << " should stand";
    }
}

TEST(UpdateFeed, RejectsWhatIsNotAStrictJsonObject) {
    for (const char* body : {"[]", "\"2.0\"", "{\"version\":\"2.0\",}", "{\"version\":\"2.0\"} x", "", "{/*c*/}"}) {
        EXPECT_THROW(ReadUpdateFeed(body, "1.0"), FormatError) << body;
    }
}

TEST(UpdateFeed, AddsTheCacheBusterAfterAnyQuery) {
    EXPECT_EQ(CacheBustingUrl("https://h/feed.json", 42), "https://h/feed.json?t=42");
    EXPECT_EQ(CacheBustingUrl("https://h/feed?channel=x", 42), "https://h/feed?channel=x&t=42");
    // A default time_point is the Unix epoch, which lies far from tick zero.
    EXPECT_EQ(TicksOf(std::chrono::system_clock::time_point{}), 621355968000000000);
}

TEST(UpdateFeed, ThrottleHoldsForTwentyHoursAndForAFutureLastCheck) {
    using namespace std::chrono;
    // One reading of the clock serves every case, which makes the twenty-hour boundary exact: at
    // 20 hours the check is allowed again.
    auto now = system_clock::now();
    EXPECT_TRUE(ThrottleAllows(now, std::nullopt));
    EXPECT_FALSE(ThrottleAllows(now, now - minutes(5)));
    EXPECT_FALSE(ThrottleAllows(now, now - hours(19)));
    EXPECT_TRUE(ThrottleAllows(now, now - hours(20)));
    EXPECT_FALSE(ThrottleAllows(now, now + hours(1)));
}

}  // namespace
}  // namespace tavrel::core::updates
