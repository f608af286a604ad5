/*
 * Builds talk histories from small lists of meetings and checks which meetings count and what they
 * leave behind. Build takes the meetings, a last day that still counts and an optional day to
 * leave out; the lookups then answer by outline with its latest date and speaker, and by speaker
 * with the latest date and the set of outlines given. Both lookups give nothing for an id without
 * a counted meeting. The last test pins how two speaker histories compare.
 */
#include "core/public_talks/public_talk_history.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavrel::core::public_talks {
namespace {

using entities::PublicTalkMeeting;

const Guid kOutlineA = Guid::Parse("a0000000-0000-0000-0000-000000000001");
const Guid kOutlineB = Guid::Parse("b0000000-0000-0000-0000-000000000001");
const Guid kOutlineC = Guid::Parse("c0000000-0000-0000-0000-000000000001");
const Guid kSpeaker1 = Guid::Parse("51000000-0000-0000-0000-000000000001");
const Guid kSpeaker2 = Guid::Parse("52000000-0000-0000-0000-000000000001");

// Leaves the typed-in name and title unset. An absent speaker or outline means the meeting adds
// nothing on that side, while the other side still counts.
PublicTalkMeeting Meeting(Date date, Optional<Guid> speaker, Optional<Guid> outline) {
    PublicTalkMeeting m;
    m.Date = date;
    m.SpeakerId = speaker;
    m.OutlineId = outline;
    return m;
}

TEST(PublicTalkHistoryTest, LatestCountedUseOfEachOutlineAndSpeaker) {
    const Date asOf(2026, 6, 30);
    std::vector<PublicTalkMeeting> meetings{
        Meeting(Date(2026, 5, 3), kSpeaker1, kOutlineA),
        Meeting(Date(2026, 6, 7), kSpeaker1, kOutlineB),
        Meeting(Date(2020, 1, 5), kSpeaker1,
                kOutlineA),  // old, earlier date later in input: joins the set only
        Meeting(Date(2026, 6, 14), kSpeaker2, kOutlineC),  // same outline and date as below: first wins
        Meeting(Date(2026, 6, 14), kSpeaker1, kOutlineC),
        Meeting(Date(2026, 6, 30), std::nullopt, kOutlineA),  // on asOf: counted, no speaker
        Meeting(Date(2026, 7, 1), kSpeaker2, kOutlineB),      // after asOf
    };
    // Has neither id, only typed text. Its date is later than the counted talks of both speakers,
    // so it would move a last date if it were credited to one of them.
    PublicTalkMeeting typedIn = Meeting(Date(2026, 6, 21), std::nullopt, std::nullopt);
    typedIn.SpeakerNameOverride = std::string("Guest");
    typedIn.OutlineTitleOverride = std::string("Typed title");
    meetings.push_back(typedIn);

    auto history = PublicTalkHistory::Build(meetings, asOf, std::nullopt);

    // The newest use replaces the whole entry, so the missing speaker of 30 June stands and the
    // speaker of 3 May is not carried over.
    EXPECT_EQ(history.LastUseOfOutline(kOutlineA), (OutlineLastUse{Date(2026, 6, 30), std::nullopt}));
    EXPECT_EQ(history.LastUseOfOutline(kOutlineB), (OutlineLastUse{Date(2026, 6, 7), kSpeaker1}));
    // On equal dates the earlier input stays, so a later meeting must have a strictly newer date
    // to replace it. The tie touches the outline's entry alone: the other speaker still gets 14
    // June and this outline in the set below.
    EXPECT_EQ(history.LastUseOfOutline(kOutlineC), (OutlineLastUse{Date(2026, 6, 14), kSpeaker2}));

    auto s1 = history.ForSpeaker(kSpeaker1);
    ASSERT_TRUE(s1.has_value());
    EXPECT_EQ(s1->LastDate, Date(2026, 6, 14));
    // Dereferenced to compare contents, since the field holds a pointer to the set.
    EXPECT_EQ(*s1->OutlineIdsGiven, (OutlineIdSet{kOutlineA, kOutlineB, kOutlineC}));
    auto s2 = history.ForSpeaker(kSpeaker2);
    ASSERT_TRUE(s2.has_value());
    EXPECT_EQ(s2->LastDate, Date(2026, 6, 14));  // the talk after asOf is not counted
    EXPECT_EQ(*s2->OutlineIdsGiven, (OutlineIdSet{kOutlineC}));
    EXPECT_EQ(history.LastDateForSpeaker(kSpeaker1), Date(2026, 6, 14));
}

TEST(PublicTalkHistoryTest, ExcludedDateAndWindow) {
    std::vector<PublicTalkMeeting> meetings{
        Meeting(Date(2026, 6, 7), kSpeaker1, kOutlineA),
        Meeting(Date(2026, 6, 14), kSpeaker1, kOutlineB),
    };
    struct Case {
        Date asOf;
        Optional<Date> exclude;
        Optional<Date> speakerLast;
        bool outlineBCounted;
    };
    // The last day itself counts: with 14 June the second meeting is in, with 13 June it is out
    // and the speaker falls back to 7 June. Excluding 14 June has the same effect even though the
    // window reaches 30 June. An excluded day without a meeting changes nothing, and a window
    // ending before both meetings leaves no entry.
    const std::vector<Case> cases{
        {Date(2026, 6, 14), std::nullopt, Date(2026, 6, 14), true},
        {Date(2026, 6, 13), std::nullopt, Date(2026, 6, 7), false},
        {Date(2026, 6, 30), Date(2026, 6, 14), Date(2026, 6, 7), false},
        {Date(2026, 6, 30), Date(2026, 12, 1), Date(2026, 6, 14), true},
        {Date(2026, 6, 1), std::nullopt, std::nullopt, false},
    };
    for (const auto& c : cases) {
        auto history = PublicTalkHistory::Build(meetings, c.asOf, c.exclude);
        EXPECT_EQ(history.LastDateForSpeaker(kSpeaker1), c.speakerLast) << c.asOf.ToIsoString();
        EXPECT_EQ(history.LastUseOfOutline(kOutlineB).has_value(), c.outlineBCounted) << c.asOf.ToIsoString();
    }
}

// A speaker with a counted talk but no outline gets an entry whose set is present and empty, so
// callers can dereference it. A speaker without a counted talk has no entry at all.
TEST(PublicTalkHistoryTest, SpeakerWithoutOutlinesHasAnEmptySet) {
    std::vector<PublicTalkMeeting> meetings{Meeting(Date(2026, 6, 7), kSpeaker2, std::nullopt)};
    auto history = PublicTalkHistory::Build(meetings, Date(2026, 6, 30), std::nullopt);
    auto s2 = history.ForSpeaker(kSpeaker2);
    ASSERT_TRUE(s2.has_value());
    ASSERT_NE(s2->OutlineIdsGiven, nullptr);
    EXPECT_TRUE(s2->OutlineIdsGiven->empty());
    EXPECT_EQ(history.ForSpeaker(kSpeaker1), std::nullopt);
    EXPECT_EQ(history.LastUseOfOutline(kOutlineA), std::nullopt);
}

TEST(PublicTalkHistoryTest, SpeakerHistoryComparesItsSetByIdentity) {
    auto set = std::make_shared<const OutlineIdSet>(OutlineIdSet{kOutlineA});
    SpeakerHistory a{Date(2026, 1, 1), set};
    SpeakerHistory copy = a;
    // Same date and same ids, but a separately allocated set, which is enough to make it unequal.
    // The hash has to agree for the copy because equal values must hash alike in unordered
    // containers.
    SpeakerHistory sameContent{Date(2026, 1, 1),
                               std::make_shared<const OutlineIdSet>(OutlineIdSet{kOutlineA})};
    EXPECT_EQ(a, copy);
    EXPECT_EQ(std::hash<SpeakerHistory>()(a), std::hash<SpeakerHistory>()(copy));
    EXPECT_NE(a, sameContent);
    EXPECT_EQ((OutlineLastUse{Date(2026, 1, 1), std::nullopt}),
              (OutlineLastUse{Date(2026, 1, 1), std::nullopt}));
}

}  // namespace
}  // namespace tavrel::core::public_talks
