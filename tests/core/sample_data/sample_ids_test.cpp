/*
 * Pins the fixed values that sample data is built from: the draws of a seeded number generator,
 * guids computed from names, the ordered set of sample ids, the name lists, and the weekday and
 * slot helpers. Literal expected values, such as the first three draws for a seed or the size of
 * the id set, make a change to any of these visible. Several tests walk a table of cases, while
 * the generator tests depend on call order, because every draw moves the generator's state.
 */
#include "core/sample_data/sample_ids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace tavrel::core::sample_data {
namespace {

using entities::FieldServiceMeetingTime;

TEST(SeededRandomTest, RawDrawsMatchTheCheckValues) {
    struct Case {
        std::int32_t seed;
        std::array<std::int32_t, 3> draws;
    };
    const Case cases[] = {
        {0, {1559595546, 1755192844, 1649316166}},
        {20260614, {774936686, 362347432, 1360913350}},
    };
    // Each case starts a new generator from its seed. The draws have to be compared in the order
    // listed, since the second value exists only after the first has been taken.
    for (const Case& c : cases) {
        SeededRandom random(c.seed);
        for (std::int32_t expected : c.draws) EXPECT_EQ(random.NextRaw(), expected) << "seed " << c.seed;
    }
}

TEST(SeededRandomTest, RangedDrawsTakeOneRawDrawEach) {
    // The first raw draw for this seed is 774936686, about 0.361 of the 31-bit range. Scaled to
    // the width 17 - 8 = 9 that is 3.25, cut to 3, and adding the lower bound 8 gives 11.
    EXPECT_EQ(SeededRandom(20260614).Next(8, 17), 11);

    // Every kind of call uses up exactly one raw draw, so a mixed sequence keeps step with the raw one.
    SeededRandom raw(20260707);
    SeededRandom mixed(20260707);
    raw.NextRaw();
    raw.NextRaw();
    raw.NextRaw();
    const std::int32_t fourth = raw.NextRaw();
    mixed.Next(25);
    mixed.Next(1, 160);
    mixed.NextDouble();
    EXPECT_EQ(mixed.NextRaw(), fourth);

    // Ranges stay inside their bounds, and the smallest seed reads as the largest.
    SeededRandom bounded(7);
    for (int i = 0; i < 2000; ++i) {
        // The upper bound is exclusive, so the results run from 1 to 159. ASSERT ends the test at
        // the first bad draw instead of reporting up to 2000 of them.
        const std::int32_t n = bounded.Next(1, 160);
        ASSERT_GE(n, 1);
        ASSERT_LT(n, 160);
        const double d = bounded.NextDouble();
        ASSERT_GE(d, 0.0);
        ASSERT_LT(d, 1.0);
    }
    // INT32_MIN has no positive counterpart in 32 bits, so a plain negation of it would overflow.
    // The generator must treat it as INT32_MAX, which makes both sequences equal.
    SeededRandom smallest(INT32_MIN), largest(INT32_MAX);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(smallest.NextRaw(), largest.NextRaw());
}

TEST(SampleIdsTest, DigestBytesGiveTheFirstFieldsLittleEndianWithNoVersionBits) {
    struct Case {
        std::array<std::uint8_t, 16> digest;
        const char* text;
    };
    // The first group of four bytes and the next two groups of two are read in reverse, and the
    // last eight bytes keep their order: 00 01 02 03 becomes 03020100, while 08 09 stays 0809. No
    // bits are overwritten either, as the third group 0706 and the fourth group 0809 show; a
    // version or variant mark would change their first digits.
    const Case cases[] = {
        {{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f},
         "03020100-0504-0706-0809-0a0b0c0d0e0f"},
        {{0xff, 0xee, 0xdd, 0xcc, 0xbb, 0xaa, 0x99, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11, 0x00},
         "ccddeeff-aabb-8899-7766-554433221100"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GuidFromDigest(std::span<const std::uint8_t, 16>(c.digest)).ToString(), c.text);
}

TEST(SampleIdsTest, IdsArePureFunctionsOfTheNameAndItsNamespace) {
    EXPECT_EQ(Id("Person:7"), PersonId(7));
    EXPECT_EQ(Id("Person:7"), Id("Person:7"));
    // Case, a trailing space, a leading zero and the choice between Id and DemoId each lead to a
    // different guid, so a name must be spelled exactly the same wherever its id is computed. The
    // set drops duplicates, which is why equal sizes prove that no two entries collide.
    const std::vector<Guid> distinct = {Id("Person:7"), Id("person:7"),     Id("Person:7 "), Id("Person:07"),
                                        Id(""),         DemoId("Person:7"), DemoId("")};
    EXPECT_EQ(std::set<Guid>(distinct.begin(), distinct.end()).size(), distinct.size());
    // The namespace is hashed in: the digest of the bare name is not the id.
    EXPECT_NE(Id("Profile"), Guid());
    EXPECT_EQ(ProfileId(), Id("Profile"));
}

TEST(SampleIdsTest, TheSetHoldsEveryIdOnceInInsertionOrder) {
    const SampleRowSet& set = SampleRowIds();
    // The total is 1 profile id, 33 demo ids, 10 fixed ids and 500 blocks of 47 numbered ids: 44 +
    // 23500 = 23544. It is asserted first because the checks below index into the copy.
    ASSERT_EQ(set.size(), 23544u);
    // Both calls must return the same object, so a reference to the set can be kept and compared
    // by address.
    EXPECT_EQ(&set, &SampleRowIds());

    std::vector<Guid> ordered(set.begin(), set.end());
    EXPECT_EQ(ordered[0], ProfileId());
    // The demo ids fill positions 1 to 33, the first 13 from DemoRidedorudureIds and the other 20
    // from DemoSpeakerIds, which therefore start at index 13.
    ASSERT_EQ(AllDemoIds().size(), 33u);
    EXPECT_TRUE(std::equal(AllDemoIds().begin(), AllDemoIds().end(), ordered.begin() + 1));
    EXPECT_EQ(AllDemoIds()[0], DemoRidedorudureIds()[0]);
    EXPECT_EQ(AllDemoIds()[13], DemoSpeakerIds()[0]);
    const std::vector<Guid> fixed = {
        AbsenceId(1), AbsenceId(2), LocalNeedsTopicId(1), LocalNeedsTopicId(2), EventId(1),
        EventId(2),   EventId(3),   MeetingTimeId(1),     MeetingTimeId(2),     MeetingTimeId(3)};
    // Offset 34 is the profile id plus the 33 demo ids; the ten fixed ids end at position 43.
    EXPECT_TRUE(std::equal(fixed.begin(), fixed.end(), ordered.begin() + 34));
    const std::vector<Guid> firstNumbered = {PersonId(0),
                                             ContactId(0),
                                             GroupId(0),
                                             NoticeId(0),
                                             OutlineId(0),
                                             TerritoryAssignmentId(0),
                                             TerritoryId(0),
                                             TerritoryAddressId(0, 0),
                                             TerritoryAddressId(0, 1)};
    EXPECT_TRUE(std::equal(firstNumbered.begin(), firstNumbered.end(), ordered.begin() + 44));
    // One numbered block holds seven single ids and then 40 territory addresses, 47 in all, so the
    // second block starts at 44 + 47 = 91.
    EXPECT_EQ(ordered[44 + 47], PersonId(1));
    EXPECT_EQ(ordered.back(), TerritoryAddressId(499, 39));

    struct Case {
        Guid id;
        bool member;
    };
    // The cases sit on the edges: person 499 and address 39 are the last members, 500 and 40 the
    // first numbers outside. A name with another spelling or from the demo namespace is not a
    // member, even though it looks like a sample name.
    const Case cases[] = {
        {PersonId(499), true},
        {TerritoryAddressId(499, 39), true},
        {Id("Person:7"), true},
        {PersonId(500), false},
        {TerritoryAddressId(0, 40), false},
        {TerritoryAddressId(500, 0), false},
        {Id("Person:07"), false},
        {DemoId("Profile"), false},
        {Guid(), false},
        {SampleMeetingTimeIds()[0], true},
        {SampleMeetingTimeIds()[2], true},
        {DemoSpeakerIds()[19], true},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(IsSampleRowId(cases[i].id), cases[i].member) << "case " << i;
}

TEST(SampleIdsTest, NameListsHoldTheirFixedCounts) {
    EXPECT_EQ(LastNames().size(), 40u);
    EXPECT_EQ(BrotherFirstNames().size(), 30u);
    EXPECT_EQ(SisterFirstNames().size(), 30u);
    EXPECT_EQ(StreetNames().size(), 20u);
    // One word stands in both lists, so first names and last names must not be taken as disjoint.
    // The check also fixes the positions of these two entries.
    EXPECT_EQ(BrotherFirstNames()[12], LastNames()[22]);
    const auto distinct = [](std::span<const std::string_view> names) {
        // string_view compares characters, not addresses, so two separate literals with the same
        // text count as a duplicate.
        return std::set<std::string_view>(names.begin(), names.end()).size() == names.size();
    };
    EXPECT_EQ(DemoRidedorudureNames().size(), 13u);
    EXPECT_EQ(DemoSpeakerNames().size(), 20u);
    EXPECT_TRUE(distinct(DemoRidedorudureNames()));
    EXPECT_TRUE(distinct(DemoSpeakerNames()));
    EXPECT_EQ(kNoticePrefix.size(), 7u);
}

// Sets just the id, weekday and start time; the other fields keep their defaults.
FieldServiceMeetingTime MeetingTime(Guid id, DayOfWeek day, TimeOfDay start) {
    FieldServiceMeetingTime m;
    m.Id = id;
    m.DayOfWeek = day;
    m.StartTime = start;
    return m;
}

TEST(SampleIdsTest, LeftoverSampleSlotsAreSampleSlotsNoRealMeetingTimeHolds) {
    const Date tuesday(2026, 12, 15);
    const Guid real = Guid::Parse("2b0c7a1e-55aa-4d1c-9e0f-0123456789ab");
    const std::vector<FieldServiceMeetingTime> none;
    const std::vector<FieldServiceMeetingTime> realTuesday = {
        MeetingTime(real, DayOfWeek::Tuesday, TimeOfDay(9, 0))};
    const std::vector<FieldServiceMeetingTime> sampleTuesday = {
        MeetingTime(SampleMeetingTimeIds()[0], DayOfWeek::Tuesday, TimeOfDay(9, 0))};
    // Each of these meeting times matches the Tuesday 9:00 slot in only one part, the hour or the
    // weekday, so neither one takes the slot.
    const std::vector<FieldServiceMeetingTime> realElsewhere = {
        MeetingTime(real, DayOfWeek::Wednesday, TimeOfDay(9, 0)),
        MeetingTime(real, DayOfWeek::Tuesday, TimeOfDay(9, 1))};
    struct Case {
        Date date;
        TimeOfDay time;
        const std::vector<FieldServiceMeetingTime>* times;
        bool leftover;
    };
    // A slot counts as leftover when its weekday and exact time belong to a sample meeting and no
    // meeting time with a non-sample id holds the same pair. The accepted pairs here are Tuesday
    // 9:00, Thursday 17:00 and Saturday 9:30. Saturday 9:00 fails because the time belongs to
    // another day, and even the smallest extra part of a second breaks the match.
    const Case cases[] = {
        {tuesday, TimeOfDay(9, 0), &none, true},
        {tuesday, TimeOfDay(9, 0), &realTuesday, false},
        {tuesday, TimeOfDay(9, 0), &sampleTuesday, true},
        {tuesday, TimeOfDay(9, 0), &realElsewhere, true},
        {tuesday, TimeOfDay(9, 1), &none, false},
        {tuesday, TimeOfDay(9, 0, 0, 1), &none, false},
        {tuesday.AddDays(1), TimeOfDay(9, 0), &none, false},
        {tuesday.AddDays(2), TimeOfDay(17, 0), &none, true},
        {tuesday.AddDays(4), TimeOfDay(9, 0), &none, false},
        {tuesday.AddDays(4), TimeOfDay(9, 30), &none, true},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(IsLeftoverSampleFieldServiceSlot(cases[i].date, cases[i].time, *cases[i].times),
                  cases[i].leftover)
            << "case " << i;
}

TEST(SampleIdsTest, WeekdayArithmetic) {
    const Date tuesday(2026, 12, 15), wednesday(2026, 12, 16), monday(2026, 12, 14);
    struct Case {
        Date date;
        DayOfWeek day;
        Date onOrAfter;
        Date onOrBefore;
    };
    // A date that already falls on the wanted weekday is returned unchanged in both directions.
    // Otherwise the two results lie seven days apart: from Wednesday the 16th, Tuesday is six days
    // ahead or one day back. The last row crosses the year's end.
    const Case cases[] = {
        {tuesday, DayOfWeek::Tuesday, tuesday, tuesday},
        {wednesday, DayOfWeek::Tuesday, wednesday.AddDays(6), tuesday},
        {monday, DayOfWeek::Sunday, monday.AddDays(6), monday.AddDays(-1)},
        {Date(2026, 12, 31), DayOfWeek::Saturday, Date(2027, 1, 2), Date(2026, 12, 26)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FirstOnOrAfter(c.date, c.day), c.onOrAfter) << c.date.ToIsoString();
        EXPECT_EQ(MostRecentOnOrBefore(c.date, c.day), c.onOrBefore) << c.date.ToIsoString();
    }
}

TEST(SampleIdsTest, CoordinateTexts) {
    struct Case {
        double first, second;
        const char* text;
    };
    // The third row computes its numbers at run time because 19.135 + 0.0045 * 9 is not the same
    // double as 19.1755; a rounded literal would need a different expected text.
    const Case cases[] = {
        {47.2, 19.1, "47.2,19.1"},
        {-47.2, -0.5, "-47.2,-0.5"},
        {47.205 - 0.0045 * 1.5, 19.135 + 0.0045 * 9, "47.19825,19.175500000000003"},
        {0.0001, 0.00001, "0.0001,1E-05"},
        {1e15, 123456.0, "1E+15,123456"},
    };
    for (const Case& c : cases) EXPECT_EQ(P(c.first, c.second), c.text);
}

TEST(SampleIdsTest, JitterTakesOneDrawAndStaysWithinItsBound) {
    SeededRandom jittered(1001);
    // Both generators start from the same seed and raw moves one draw per pass, so the comparison
    // after the loop fails if the two have used up different numbers of draws.
    SeededRandom raw(1001);
    for (int i = 0; i < 12; ++i) {
        const double j = J(jittered);
        EXPECT_GE(j, -0.001575);
        EXPECT_LT(j, 0.001575);
        raw.NextRaw();
    }
    EXPECT_EQ(jittered.NextRaw(), raw.NextRaw());
}

}  // namespace
}  // namespace tavrel::core::sample_data
