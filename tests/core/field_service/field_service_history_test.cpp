/*
 * Builds a history from two fixed meetings and checks the entries that ForPerson returns for each
 * person and for an empty Guid. One table varies the two duty names handed to Build, so the same
 * assertions cover names that are absent, given and empty.
 */
#include "core/field_service/field_service_history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/entities/standard_duty_catalog.h"

namespace tavrel::core::field_service {
namespace {

using entities::FieldServiceAssignment;
using life_and_ministry::LamAssignment;

const Guid anna = Guid::Parse("aaaaaaaa-aaaa-aaaa-aaaa-aaaaaaaaaaaa");
const Guid ben = Guid::Parse("bbbbbbbb-bbbb-bbbb-bbbb-bbbbbbbbbbbb");
// Taken by position, so reordering the catalog changes which name the test expects.
const std::string technician = entities::StandardDutyCatalog::Items()[24].Name;
const std::string conductor(FieldServiceHistory::kConductorLabel);
const std::string host(FieldServiceHistory::kHostLabel);

std::vector<FieldServiceAssignment> Meetings() {
    FieldServiceAssignment first;
    first.Date = Date(2026, 3, 3);
    // Anna holds two duties on one date, which must give two entries and not a merged one.
    first.ConductorId = anna;
    first.TechnicianId = anna;
    first.HostId = Guid();  // no entry
    FieldServiceAssignment second;
    second.Date = Date(2026, 3, 10);
    second.HostId = ben;
    second.HostIsKingdomHall = true;
    return {first, second};
}

TEST(FieldServiceHistoryTest, DutyNamesComeFromTheArgumentsOrTheLabels) {
    struct Case {
        std::string name;
        Text conductorName, technicianName;
        std::string wantConductor, wantTechnician;
    };
    // An absent name falls back to the label, while an empty one is a given name and stays empty.
    for (const Case& c : std::vector<Case>{{"both absent", std::nullopt, std::nullopt, conductor, technician},
                                           {"both given", "Conductor", "Tech", "Conductor", "Tech"},
                                           {"given empty", "", "", "", ""}}) {
        auto history = FieldServiceHistory::Build(Meetings(), c.conductorName, c.technicianName);
        const auto& entries = history.ForPerson(anna);
        ASSERT_EQ(entries.size(), 2u) << c.name;
        // Both entries have the same date, so the label tells them apart and the test does not
        // depend on their order.
        const LamAssignment& asConductor = entries[0].Label == conductor ? entries[0] : entries[1];
        const LamAssignment& asTechnician = entries[0].Label == conductor ? entries[1] : entries[0];
        EXPECT_EQ(asConductor, (LamAssignment{Date(2026, 3, 3), c.wantConductor, conductor})) << c.name;
        EXPECT_EQ(asTechnician, (LamAssignment{Date(2026, 3, 3), c.wantTechnician, technician})) << c.name;
        EXPECT_EQ(history.ForPerson(ben), (std::vector<LamAssignment>{{Date(2026, 3, 10), host, host}})) << c.name;
        EXPECT_TRUE(history.ForPerson(Guid()).empty()) << c.name;
    }
}

}  // namespace
}  // namespace tavrel::core::field_service
