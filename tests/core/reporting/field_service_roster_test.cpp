/*
 * Checks how a person's stored pioneer status, roles and the auxiliary flag resolve to one
 * publisher category, and who ends up on a roster in which order. The first test sends a table of
 * combinations through Category and HoursEnabled. The second builds one list of eight people and
 * calls Roster on it again and again, first with and without idle people, then narrowed by group
 * and by person. Rosters are compared as lists of ids, so a wrong order fails just as a wrong
 * member does.
 */
#include "core/reporting/field_service_roster.h"

#include <gtest/gtest.h>

#include "reporting_fixture.h"

namespace tavrel::core::reporting {
namespace {

using entities::PersonStatus;
using entities::PioneerStatus;
using entities::RidedorudureRole;
using testing::IdOf;
using testing::Publisher;

TEST(FieldServiceRoster, CategoryAndHours) {
    struct Case {
        PioneerStatus status;
        bool pioneerRole;
        bool auxiliary;
        PublisherCategory category;
        bool hours;
    };
    // The rows fix the precedence: a stored regular or special status beats the flag, the role
    // beats the flag, and the flag by itself lifts a plain publisher to auxiliary pioneer. Hours
    // follow the resulting category, so the plain publisher is the one row without them.
    const Case cases[] = {
        {PioneerStatus::None, false, false, PublisherCategory::Publisher, false},
        {PioneerStatus::None, false, true, PublisherCategory::AuxiliaryPioneer, true},
        {PioneerStatus::AuxiliaryPioneer, false, false, PublisherCategory::AuxiliaryPioneer, true},
        {PioneerStatus::RegularPioneer, false, false, PublisherCategory::RegularPioneer, true},
        {PioneerStatus::RegularPioneer, false, true, PublisherCategory::RegularPioneer, true},
        {PioneerStatus::SpecialPioneer, false, true, PublisherCategory::SpecialPioneer, true},
        {PioneerStatus::None, true, false, PublisherCategory::RegularPioneer, true},  // the role stands in
        {PioneerStatus::None, true, true, PublisherCategory::RegularPioneer, true},
        {PioneerStatus::SpecialPioneer, true, false, PublisherCategory::SpecialPioneer, true},  // stored wins
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << static_cast<int>(c.status) << " role " << c.pioneerRole << " aux " << c.auxiliary);
        auto p = Publisher(1, "P", c.status);
        p.RidedorudureRoles = {RidedorudureRole::Publisher};
        if (c.pioneerRole) p.RidedorudureRoles.push_back(RidedorudureRole::RegularPioneer);
        EXPECT_EQ(FieldServiceRoster::Category(p, c.auxiliary), c.category);
        EXPECT_EQ(FieldServiceRoster::HoursEnabled(p, c.auxiliary), c.hours);
    }
}

TEST(FieldServiceRoster, FiltersAndSortsByLastThenFirstNameIgnoringCase) {
    auto named = [](int n, Text last, Text first, std::string display) {
        auto p = Publisher(n, std::move(display));
        p.LastName = std::move(last);
        p.FirstName = std::move(first);
        return p;
    };
    std::vector<entities::Person> people{
        named(1, "smith", "anna", "Smith 1"),
        named(2, std::nullopt, std::nullopt, "Baker"),  // sorts by display name
        named(3, "Smith", "Anna", "Smith 2"),           // equal ignoring case: keeps its place after 1
        named(4, "Smith", std::nullopt, "Smith 3"),     // no first name sorts first
        named(5, "adams", "Zoe", "Adams"),
        named(6, "Idle", "I", "Idle"),
        named(7, "Moved", "M", "Moved"),
        named(8, "None", "N", "None"),
    };
    // Index n holds person n + 1, so 6 becomes idle, 7 moved and 8 loses the privilege. The last
    // two stay off both full rosters below.
    people[5].Status = PersonStatus::Idle;
    people[6].Status = PersonStatus::Moved;
    people[7].Privilege = entities::RidedorudurePrivilege::None;

    auto ids = [](const std::vector<entities::Person>& roster) {
        std::vector<Guid> out;
        for (const auto& p : roster) out.push_back(p.Id);
        return out;
    };
    EXPECT_EQ(ids(FieldServiceRoster::Roster(people, false)),
              (std::vector<Guid>{IdOf(5), IdOf(2), IdOf(4), IdOf(1), IdOf(3)}));
    // Letting idle people in adds 6 between Baker and the Smiths and moves nobody else.
    EXPECT_EQ(ids(FieldServiceRoster::Roster(people, true)),
              (std::vector<Guid>{IdOf(5), IdOf(2), IdOf(6), IdOf(4), IdOf(1), IdOf(3)}));
    EXPECT_EQ(people[0].Id, IdOf(1));  // input untouched

    const Guid group = IdOf(99);
    people[0].ServiceGroupId = group;
    people[5].ServiceGroupId = group;
    // Both 1 and 6 belong to the group, but 6 is idle, so the group filter works on top of the
    // status filter.
    EXPECT_EQ(ids(FieldServiceRoster::Roster(people, false, group)), (std::vector<Guid>{IdOf(1)}));
    EXPECT_EQ(ids(FieldServiceRoster::Roster(people, true, group)), (std::vector<Guid>{IdOf(6), IdOf(1)}));
    EXPECT_EQ(ids(FieldServiceRoster::Roster(people, true, group, IdOf(6))), (std::vector<Guid>{IdOf(6)}));
    // Asking for one person by id does not lift the status filter: 7 has moved and gives an empty
    // roster.
    EXPECT_TRUE(FieldServiceRoster::Roster(people, true, std::nullopt, IdOf(7)).empty());
}

}  // namespace
}  // namespace tavrel::core::reporting
