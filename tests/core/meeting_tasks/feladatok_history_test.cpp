/*
 * Checks how dated task assignments become a history per person, with duty names looked up in a
 * map handed to Build. The entries have the same type as those of the life and ministry history.
 */
#include "core/meeting_tasks/feladatok_history.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavrel::core::meeting_tasks {
namespace {

using entities::MeetingTaskAssignment;

const Guid anna = Guid::Parse("aaaaaaaa-aaaa-aaaa-aaaa-aaaaaaaaaaaa");
const Guid audio = Guid::Parse("0000000a-0000-4000-8000-000000000001");
const Guid unknown = Guid::Parse("0000000a-0000-4000-8000-000000000002");

MeetingTaskAssignment Task(Date date, const Guid& duty, const Guid& person, std::int32_t position = 1) {
    return {date, duty, position, person, Instant(), Guid()};
}

TEST(FeladatokHistoryTest, EntriesAreNamedByTheMapAndADutyMissingFromItGivesTheEmptyText) {
    // The assignment with the unknown duty is kept under an empty name, while the one with the
    // empty person id is dropped.
    auto history = FeladatokHistory::Build(
        std::vector<MeetingTaskAssignment>{Task(Date(2026, 3, 3), audio, anna), Task(Date(2026, 3, 10), unknown, anna),
                                           Task(Date(2026, 3, 17), audio, Guid())},
        {{audio, "Audio"}});
    const auto& entries = history.ForPerson(anna);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], (life_and_ministry::LamAssignment{Date(2026, 3, 10), "", ""}));
    EXPECT_EQ(entries[1], (life_and_ministry::LamAssignment{Date(2026, 3, 3), "Audio", "Audio"}));
    EXPECT_TRUE(history.ForPerson(Guid()).empty());

    // An empty duty text finds the entry the map left unnamed, hence 10 March. "audio" passes over
    // that newer entry and matches "Audio" despite the case.
    EXPECT_EQ(history.LastDate(anna, "", Date(2026, 12, 31)), Date(2026, 3, 10));
    EXPECT_EQ(history.LastDate(anna, "audio", Date(2026, 12, 31)), Date(2026, 3, 3));
    EXPECT_EQ(history.LastDate(anna, "Video", Date(2026, 12, 31)), std::nullopt);
}

}  // namespace
}  // namespace tavrel::core::meeting_tasks
