/*
 * Checks the resource tables against each other: keys are unique, references lead to entries, and
 * base styles and colours stand before what uses them. The tests read the tables directly and
 * build no widget, so a failure here points at the data and not at the drawing. AllKeys flattens
 * the tables into one list that feeds the uniqueness and the count tests. Styles without a key are
 * the implicit ones, told apart by their target type, so they are checked separately.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "app/resources/resource_tables.h"
#include "app/resources/style_tables.h"
#include "core/common/errors.h"

namespace tavrel::app::resources {
namespace {

// A multimap, since a plain map would drop the second of two equal keys and so hide the duplicate.
// Brushes and paddings are filed under a fixed dictionary here, while the other entries name their
// own.
std::multimap<std::string, Dictionary> AllKeys() {
    std::multimap<std::string, Dictionary> keys;
    for (const auto& c : ColorEntries()) keys.emplace(c.Key, c.Dict);
    for (const auto& b : BrushEntries()) keys.emplace(b.Key, Dictionary::TemplateColors);
    for (const auto& n : NumberEntries()) keys.emplace(n.Key, n.Dict);
    for (const auto& p : PaddingEntries()) keys.emplace(p.Key, Dictionary::SpacingScale);
    for (const auto& s : Styles()) {
        // Implicit styles share the empty key, so taking them in would look like one key defined
        // many times.
        if (!s.Key.empty()) keys.emplace(s.Key, s.Dict);
    }
    return keys;
}

TEST(ResourceRegistry, NoKeyIsDefinedTwiceAcrossTheSevenDictionaries) {
    auto keys = AllKeys();
    for (const auto& [key, dict] : keys) EXPECT_EQ(keys.count(key), 1u) << key;
}

TEST(ResourceRegistry, EachDictionaryHoldsItsEntries) {
    std::map<Dictionary, int> count;
    for (const auto& [key, dict] : AllKeys()) ++count[dict];
    // AllKeys left the implicit styles out, so they are added here to make the totals complete.
    for (const auto& s : Styles()) {
        if (s.Key.empty()) ++count[s.Dict];
    }
    // A dictionary without entries reads as 0 through operator[], so an emptied one fails its
    // line. Adding an entry to a table means raising its number here.
    EXPECT_EQ(count[Dictionary::TemplateColors], 32);  // 19 colours and 13 brushes
    EXPECT_EQ(count[Dictionary::ColorPalette], 37);  // with the highlighted row's pair
    EXPECT_EQ(count[Dictionary::SizeScale], 22);
    EXPECT_EQ(count[Dictionary::SpacingScale], 9);
    EXPECT_EQ(count[Dictionary::CommonStyles], 4);
    EXPECT_EQ(count[Dictionary::ControlStyles], 28);
    EXPECT_EQ(count[Dictionary::AppStyles], 16);
}

// Every key a style names resolves in both themes; colours only from dictionaries merged before the style's.
TEST(ResourceRegistry, EveryKeyThatAStyleNamesResolvesInBothThemes) {
    // The ASSERT leaves only this lambda, so one unknown colour does not stop the walk over the
    // styles. The numeric order of Dictionary stands for the merge order, and the comparison is
    // strict: a colour from the style's own dictionary fails too.
    auto checkColourKey = [](std::string_view key, const Style& style) {
        ASSERT_TRUE(HasColor(key)) << key;
        for (const auto& c : ColorEntries()) {
            if (c.Key == key) {
                EXPECT_LT(static_cast<int>(c.Dict), static_cast<int>(style.Dict)) << key;
            }
        }
    };
    // A value that is none of the three reference kinds matches no branch and passes. Only the
    // PairRef branch depends on the theme.
    auto check = [&](const Value& v, const Style& style) {
        for (Theme theme : {Theme::Light, Theme::Dark}) {
            if (const auto* k = std::get_if<KeyRef>(&v)) {
                // A KeyRef names a colour or a padding. A key that is neither ends in Padding,
                // which throws and is reported.
                if (HasColor(k->Key)) checkColourKey(k->Key, style);
                else EXPECT_NO_THROW(Padding(k->Key)) << k->Key;
            } else if (const auto* p = std::get_if<PairRef>(&v)) {
                checkColourKey(p->Light, style);
                checkColourKey(p->Dark, style);
                EXPECT_TRUE(ResolveColor(v, theme).has_value());
            } else if (const auto* s = std::get_if<SizeRef>(&v)) {
                EXPECT_TRUE(HasSize(s->Key)) << s->Key;
            }
        }
    };
    for (const auto& style : Styles()) {
        if (!style.BasedOn.empty()) {
            const Style* base = FindKeyedStyle(style.BasedOn);
            ASSERT_NE(base, nullptr) << style.BasedOn;
            // Addresses stand for table positions, so this relies on FindKeyedStyle pointing into
            // the sequence that Styles gives, not at a copy.
            EXPECT_LT(base, &style) << "a base style is added before the styles based on it";
        }
        for (const auto& s : style.Setters) check(s.Val, style);
        for (const auto& state : style.States) {
            for (const auto& s : state.Setters) check(s.Val, style);
        }
    }
}

TEST(ResourceRegistry, EveryPairHasALightAndADarkMember) {
    for (const auto& name : ThemeColorNames()) {
        EXPECT_TRUE(ThemeColor(name, Theme::Light).isValid()) << name;
        EXPECT_TRUE(ThemeColor(name, Theme::Dark).isValid()) << name;
    }
    for (const auto& c : ColorEntries()) {
        std::string_view key = c.Key;
        if (c.Dict == Dictionary::ColorPalette && key.ends_with("Light")) {
            // The suffix has 5 characters: "TextPrimaryLight" is cut to "TextPrimary", which must
            // be a known stem.
            EXPECT_TRUE(IsPairStem(key.substr(0, key.size() - 5))) << key;
        }
    }
    EXPECT_EQ(PairColor("TextPrimary", Theme::Light), QColor("#222222"));
    EXPECT_EQ(PairColor("TextPrimary", Theme::Dark), QColor("#EEEEEE"));
}

TEST(ResourceRegistry, ImplicitStylesNameDistinctControlTypes) {
    std::set<Target> seen;
    for (const auto& s : Styles()) {
        if (s.Key.empty()) {
            EXPECT_TRUE(seen.insert(s.TargetType).second);
        }
    }
    EXPECT_EQ(seen.size(), 26u);
}

TEST(ResourceRegistry, EqualValuesStaySeparateKeys) {
    EXPECT_EQ(Color("ActionBlue"), Color("AccentBarLight"));
    EXPECT_EQ(Size("FontStep15"), Size("IconButtonSize"));
    EXPECT_EQ(Padding("CardPadding"), Padding("Padding16x12"));
    // The extra parentheses keep the preprocessor from splitting the macro's arguments at the
    // commas inside the braces.
    EXPECT_EQ(Padding("CardPadding"), (Thickness{16, 12, 16, 12}));
    EXPECT_EQ(Brush("GreyStep5Brush").color(), QColor("#6E6E6E"));
    EXPECT_EQ(Color("White"), QColor("White"));
}

TEST(ResourceRegistry, UnknownKeysFailWithoutFallback) {
    EXPECT_THROW(Color("NoSuchColour"), ArgumentError);
    EXPECT_THROW(Size("NoSuchSize"), ArgumentError);
    EXPECT_THROW(Padding("NoSuchPadding"), ArgumentError);
    EXPECT_THROW(PairColor("ActionGreen", Theme::Light), ArgumentError);
}

TEST(ResourceRegistry, BasedOnStylesInheritTheBaseSetters) {
    auto setters = EffectiveSetters(*FindKeyedStyle("ActionButtonDanger"), std::nullopt);
    // std::get throws when a setter holds another alternative, so these lines check the stored
    // type as well as the value.
    EXPECT_EQ(std::get<KeyRef>(*FindValue(setters, Prop::BackgroundColor)).Key, "DangerRed");
    EXPECT_EQ(std::get<double>(*FindValue(setters, Prop::MinimumHeight)), 40.0);
    EXPECT_EQ(std::get<Whole>(*FindValue(setters, Prop::CornerRadius)).Value, 8);
}

}  // namespace
}  // namespace tavrel::app::resources
