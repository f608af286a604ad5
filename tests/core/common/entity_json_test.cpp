/*
 * Checks how a reflected struct is written to JSON and read back, mostly under camel-case member
 * names. A small document type is declared through a field-list macro, registered for reflection,
 * and then passed through Serialize and Deserialize with shared options. The tests fix which names
 * change and which stay, what happens to unknown, null and required members, and where the nesting
 * limit stops the writer.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/common/entity_json.h"
#include "core/common/errors.h"

namespace tavrel::json {
namespace {

// Each entry gives type, name and, for some, a starting value. IsActive starts as true, so a
// reader that skips it leaves true behind.
#define TAVREL_FIELDS_SettingsDoc(X)   \
    X(Text, MessageSubject)            \
    X(bool, IsActive, true)            \
    X(Text, URLValue)                  \
    X(IntMap, Access)                  \
    X(Instant, UpdatedAt)              \
    X(Guid, UpdatedBy)

struct SettingsDoc {
    TAVREL_FIELDS_SettingsDoc(TAVREL_MEMBER)
};

}  // namespace
}  // namespace tavrel::json

// The macro takes the namespace as an argument and stands at global scope, so both namespaces are
// closed before it and reopened after it.
TAVREL_REFLECT(tavrel::json, SettingsDoc)

namespace tavrel::json {
namespace {

const Options kCamel{MemberNames::CamelCase, nullptr, kDefaultMaxDepth};

std::string Text(const std::vector<std::uint8_t>& b) { return std::string(b.begin(), b.end()); }

TEST(EntityJsonTest, CamelCaseLowersTheLeadingCapitalsButNotTheNextWord) {
    // A leading run of capitals is lowered, except a capital that starts the next word. In
    // "HTMLBody" the B is followed by a small letter and stays, giving "htmlBody"; "ID" has no
    // next word and becomes "id".
    const std::pair<const char*, const char*> cases[] = {
        {"UpdatedAt", "updatedAt"}, {"MessageSubject", "messageSubject"}, {"Id", "id"},
        {"ID", "id"},               {"URLValue", "urlValue"},             {"HTMLBody", "htmlBody"},
        {"A", "a"},                 {"ABc", "aBc"},                       {"Link1", "link1"},
        {"alreadyCamel", "alreadyCamel"}, {"", ""},                       {"X Y", "x Y"},
    };
    for (const auto& [declared, camel] : cases) EXPECT_EQ(CamelCaseName(declared), camel) << declared;
}

TEST(EntityJsonTest, CamelCaseDocumentsRenameMembersButNotMapKeys) {
    SettingsDoc d;
    d.MessageSubject = "Hi";
    // Map keys are data, not member names: "Schedule" must keep its capital in the output while
    // Access becomes "access".
    d.Access = {{"Schedule", 2}, {"UpperKey", 1}};
    std::string json = Text(Serialize(d, kCamel));
    EXPECT_EQ(json,
              R"({"messageSubject":"Hi","isActive":true,"urlValue":null,"access":{"Schedule":2,"UpperKey":1},)"
              R"("updatedAt":"0001-01-01T00:00:00+00:00","updatedBy":"00000000-0000-0000-0000-000000000000"})");

    auto back = Deserialize<SettingsDoc>(AsBytes(json), kCamel);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->MessageSubject, "Hi");
    EXPECT_EQ(back->Access, d.Access);
}

TEST(EntityJsonTest, CamelCaseReadingMatchesNamesExactly) {
    // Declared (Pascal-case) names are unknown members under the camel-case names, and so are skipped.
    auto d = Deserialize<SettingsDoc>(AsBytes(R"({"MessageSubject":"x","IsActive":false,"messagesubject":"y"})"), kCamel);
    ASSERT_TRUE(d);
    EXPECT_FALSE(d->MessageSubject.has_value());
    // The input says false under "IsActive", which is not the camel-case name, so the starting
    // value true survives.
    EXPECT_TRUE(d->IsActive);
    // A null flag does not read, whatever the naming.
    EXPECT_THROW(Deserialize<SettingsDoc>(AsBytes(R"({"isActive":null})"), kCamel), FormatError);
}

TEST(EntityJsonTest, RequiredMembersComeFromTheOptions) {
    // Static storage keeps the names alive for the span that the callback returns, and lets the
    // lambda use them without a capture.
    static constexpr std::string_view kRequired[] = {"UpdatedBy"};
    Options o = kCamel;
    o.RequiredMembers = [](std::string_view type) -> std::span<const std::string_view> {
        if (type == "SettingsDoc") return kRequired;
        return {};
    };
    EXPECT_THROW(Deserialize<SettingsDoc>(AsBytes(R"({"isActive":true})"), o), FormatError);
    EXPECT_TRUE(Deserialize<SettingsDoc>(AsBytes(R"({"updatedBy":"00000000-0000-0000-0000-000000000000"})"), o));
}

TEST(EntityJsonTest, WritingDeeperThanTheLimitFails) {
    std::vector<std::uint8_t> out;
    Writer w(out);
    // Opening exactly kDefaultMaxDepth arrays succeeds; one more level of either kind throws.
    for (int i = 0; i < kDefaultMaxDepth; ++i) w.BeginArray();
    EXPECT_THROW(w.BeginArray(), InvalidOperationError);
    EXPECT_THROW(w.BeginObject(), InvalidOperationError);
}

}  // namespace
}  // namespace tavrel::json
