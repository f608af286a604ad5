/*
 * Checks the text keys that name a replicated entity: built from an object or from loose values,
 * split into parts and parsed again. Parts are joined with "|", and a type's entry from
 * ReplicatedTypeOf decides which members form the key and how many parts a split yields. Expected
 * keys are written out, so a change of format fails here even where building and parsing still
 * agree.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/changes/change_keys.h"
#include "core/common/errors.h"
#include "core/entities/people.h"
#include "payload_test_types.h"

namespace tavrel::core::changes {
namespace {

using namespace testing;

// Contains hex letters, so the parsing test can give it in upper case; kB has digits only.
const Guid kA = Guid::Parse("3f0c9a52-6b1e-4d7a-8c35-0e91b2f4a6d8");
const Guid kB = Guid::Parse("11111111-2222-3333-4444-555555555555");

TEST(ChangeKeysTest, ThereAre48DistinctTypesFoundOnlyByTheirExactText) {
    std::set<std::string_view> texts;
    for (const auto& t : ReplicatedTypes()) texts.insert(t.EntityType);
    // The set drops repeats: a type listed twice among 48 entries would leave 47 texts here, while
    // the list's size stays 48.
    EXPECT_EQ(texts.size(), 48u);
    EXPECT_EQ(ReplicatedTypes().size(), 48u);
    // Compares addresses: both lookups have to return the same table entry, not a copy. For an
    // unknown text this one returns null, while ReplicatedTypeOf throws.
    EXPECT_EQ(FindReplicatedType("Person"), &ReplicatedTypeOf("Person"));
    EXPECT_EQ(FindReplicatedType("person"), nullptr);
    EXPECT_EQ(FindReplicatedType("AssignmentSlot"), nullptr);  // travels inside its event
    EXPECT_EQ(FindReplicatedType("Person; DROP TABLE Person"), nullptr);
    EXPECT_THROW(ReplicatedTypeOf("Device"), InvalidOperationError);
    // The document keys are neither each other nor any type text.
    EXPECT_NE(kEmailTemplatesKey, kMobileAppSettingsKey);
    EXPECT_FALSE(texts.contains(kEmailTemplatesKey));
    EXPECT_FALSE(texts.contains(kMobileAppSettingsKey));
}

TEST(ChangeKeysTest, EntitiesFormTheirKeysAndActorsFromTheirMembers) {
    entities::Person p;
    p.Id = kA;
    p.UpdatedBy = kB;
    EXPECT_EQ(ChangeKeyOf(p), "3f0c9a52-6b1e-4d7a-8c35-0e91b2f4a6d8");
    EXPECT_EQ(ActorOf(p), kB);

    entities::ServiceGroup g;  // no UpdatedBy: the empty Guid, whoever saved it
    g.Id = kB;
    EXPECT_EQ(ChangeKeyOf(g), "11111111-2222-3333-4444-555555555555");
    EXPECT_TRUE(ActorOf(g).IsEmpty());

    entities::UnavailabilityEntry u;
    EXPECT_EQ(ChangeKeyOf(u), "00000000-0000-0000-0000-000000000000");
}

TEST(ChangeKeysTest, ASaveAndADeleteByArgumentsMeetOnOneKey) {
    MeetingKey m{Date(2025, 3, 14), TimeOfDay(9, 30), kB};
    const auto& assignment = ReplicatedTypeOf("FieldServiceAssignment");
    EXPECT_EQ(ChangeKeyOf(m, assignment), "2025-03-14|09:30:00.0000000");
    // A delete may have only the arguments, so MakeKey has to give the very text that the object
    // gave, down to the seven decimals of the time.
    EXPECT_EQ(ChangeKeyOf(m, assignment), MakeKey(Date(2025, 3, 14), TimeOfDay(9, 30)));
    EXPECT_EQ(ActorOf(m, assignment), kB);

    EXPECT_EQ(MakeKey(Date(2025, 3, 3), kA, -7), "2025-03-03|3f0c9a52-6b1e-4d7a-8c35-0e91b2f4a6d8|-7");
    EXPECT_EQ(MakeKey(Shade::Dark), "2");  // an enumeration by its code
    EXPECT_EQ(MakeKey(kA, Text()), "3f0c9a52-6b1e-4d7a-8c35-0e91b2f4a6d8|");  // an absent text: an empty part
    EXPECT_EQ(ChangeKeyOf(m, ReplicatedTypeOf("EmailTemplates")), kEmailTemplatesKey);
    // A form whose member the class lacks is a programming error, not a key.
    EXPECT_THROW(ChangeKeyOf(m, ReplicatedTypeOf("Person")), InvalidOperationError);
}

TEST(ChangeKeysTest, KeysSplitBackIntoTheirParts) {
    const auto& menu = ReplicatedTypeOf("MenuPermission");
    // The last part holds the separator itself. This type has two parts, so the split stops after
    // the first bar and leaves the rest whole.
    std::string key = MakeKey(kA, "menu|sub|item");
    auto parts = SplitKey(key, menu);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(ParseGuidPart(parts[0]), kA);
    EXPECT_EQ(parts[1], "menu|sub|item");

    const auto& tasks = ReplicatedTypeOf("MeetingTaskAssignment");
    EXPECT_EQ(SplitKey("||", tasks), (std::vector<std::string>{"", "", ""}));  // empty parts are kept
    // Here a surplus part is dropped, unlike in MenuPermission; too few parts throw instead of
    // being filled up.
    EXPECT_EQ(SplitKey("a|b|c|d", tasks), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_THROW(SplitKey("2025-03-14|x", tasks), FormatError);
    EXPECT_EQ(SplitKey("4", ReplicatedTypeOf("RidedorudureMeetingSchedule")), (std::vector<std::string>{"4"}));
}

TEST(ChangeKeysTest, PartsParseOnlyInTheirForms) {
    EXPECT_EQ(ParseGuidPart("{3F0C9A52-6B1E-4D7A-8C35-0E91B2F4A6D8}"), kA);
    EXPECT_EQ(ParseDatePart("2025-03-14"), Date(2025, 3, 14));
    EXPECT_EQ(ParseTimePart("09:30:00.0000000"), TimeOfDay(9, 30));
    // The fraction counts units of 100 nanoseconds: .2500000 is 2,500,000 of them, a quarter
    // second. The next line takes a single unit through text and back.
    EXPECT_EQ(ParseTimePart("09:30:00.2500000"), TimeOfDay(9, 30, 0, 2'500'000));
    EXPECT_EQ(ParseTimePart(KeyPartText(TimeOfDay(23, 59, 59, 1))), TimeOfDay(23, 59, 59, 1));
    EXPECT_EQ(ParseIntegerPart(" -12 "), -12);
    EXPECT_EQ(ParseIntegerPart("+4"), 4);

    const char* badGuids[] = {"", "x", "3f0c9a52-6b1e-4d7a-8c35-0e91b2f4a6d"};
    for (auto s : badGuids) EXPECT_THROW(ParseGuidPart(s), FormatError) << s;
    const char* badDates[] = {"2025-3-14", "2025-02-30", "14.03.2025", "2025-03-14 "};
    for (auto s : badDates) EXPECT_THROW(ParseDatePart(s), FormatError) << s;
    // Neither a missing fraction nor a short one such as .25 is filled up to seven digits.
    const char* badTimes[] = {"9:30:00", "09:30", "09:30:00", "24:00:00", "09:30:00.25", "09:30:00 "};
    for (auto s : badTimes) EXPECT_THROW(ParseTimePart(s), FormatError) << s;
    // 2147483648 is one more than a 32-bit signed integer holds and is refused, not wrapped.
    const char* badIntegers[] = {"", "1.0", "2147483648", "+-1", "-", "1 2", "0x1"};
    for (auto s : badIntegers) EXPECT_THROW(ParseIntegerPart(s), FormatError) << s;
}

TEST(ChangeKeysTest, TombstonesOfTypesWithoutADeleteAreIgnoredOrRefused) {
    // ReplicatedTypeOf throws for a name it does not know, so a type renamed in the table fails
    // this test too.
    EXPECT_EQ(ReplicatedTypeOf("SwapRequest").OnTombstone, TombstoneRule::NotSupported);
    EXPECT_EQ(ReplicatedTypeOf("RidedorudureProfile").OnTombstone, TombstoneRule::NotSupported);
    for (auto t : {"RidedorudureRoleAssignment", "MeetingAttendance", "WeekPublishState", "EmailTemplates",
                   "MobileAppSettings", "MobileAppUser"})
        EXPECT_EQ(ReplicatedTypeOf(t).OnTombstone, TombstoneRule::Ignore) << t;
    EXPECT_EQ(ReplicatedTypeOf("Person").OnTombstone, TombstoneRule::Delete);
}

}  // namespace
}  // namespace tavrel::core::changes
