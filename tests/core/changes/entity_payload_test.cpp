/*
 * Sends one event with visit plans through SyncJson and back. The payload is searched as text for
 * two members, then the plans of the copy are compared with those of the original. Serializing the
 * copy must give the same bytes again.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/changes/sync_json.h"
#include "core/entities/events.h"

namespace tavrel::core::changes {
namespace {

using namespace entities;

std::string Text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The visit plans travel as nested objects and lists of objects, and come back equal.
TEST(EntityPayloadTest, VisitPlansRoundTrip) {
    RidedorudureEvent visit;
    visit.Id = Guid::Parse("3f0c9a52-6b1e-4d7a-8c35-0e91b2f4a6d8");
    visit.Type = RidedorudureEventType::CircuitOverseerVisit;
    visit.Name = "Visit";
    visit.StartDate = Date(2025, 3, 11);
    visit.FieldServicePlan.push_back(CoFieldServiceSlot(DayOfWeek::Saturday, TimeOfDay(9, 30), std::nullopt, true));
    visit.LunchPlan.push_back(CoLunchSlot(DayOfWeek::Friday, visit.Id));
    visit.PioneerMeeting = CoPioneerMeetingSlot(DayOfWeek::Tuesday, TimeOfDay(10, 0), std::nullopt, false);

    auto bytes = SyncJson::Serialize(visit);
    std::string json = Text(bytes);
    // Days are numbered from Sunday as 0, so Saturday is 6; the time gains its seconds and the
    // absent host is written as null.
    EXPECT_NE(json.find(R"("FieldServicePlan":[{"Day":6,"Time":"09:30:00","HostId":null,"HostIsKingdomHall":true}])"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find(R"("EldersMeeting":null)"), std::string::npos) << json;

    auto back = SyncJson::Deserialize<RidedorudureEvent>(std::span<const std::uint8_t>(bytes));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->FieldServicePlan, visit.FieldServicePlan);
    EXPECT_EQ(back->LunchPlan, visit.LunchPlan);
    EXPECT_EQ(back->PioneerMeeting, visit.PioneerMeeting);
    EXPECT_FALSE(back->EldersMeeting);
    // Comparing whole payloads also covers members without a check of their own, such as Name and
    // StartDate.
    EXPECT_EQ(SyncJson::Serialize(*back), bytes);
}

}  // namespace
}  // namespace tavrel::core::changes
