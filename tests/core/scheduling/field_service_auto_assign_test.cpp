/*
 * Ranks people and picks one for a role: excluded candidates drop out, and the rest compare by
 * count, then last date, then rank if asked for, then name without regard to case. Pick works from
 * two maps keyed by person id, one of counts and one of last dates. SeedLast and NoteLast fill the
 * dates, and Inc raises the counts. Someone filling several roles in a row has to call Inc after
 * each pick, or the same person keeps winning.
 */
#include "core/scheduling/field_service_auto_assign.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrel::core::scheduling {
namespace {

using entities::GroupRole;
using entities::Person;
using entities::RidedorudurePrivilege;
using entities::RidedorudureRole;
using AA = FieldServiceAutoAssign;

// Each person gets a new id, so two people with the same name stay distinct in the maps and the
// excluded set. The name may be absent.
Person Named(Text name) {
    Person p;
    p.Id = Guid::NewGuid();
    p.DisplayName = std::move(name);
    return p;
}

// Pick returns null when nobody is left, which becomes "(none)" here. The name is returned as a
// copy, so a temporary candidate list can be passed in.
Text PickedName(const std::vector<Person>& candidates, const AA::PersonSet& excluded, const AA::CountMap& counts,
                bool useRank, const AA::LastDateMap* last) {
    const Person* p = AA::Pick(candidates, excluded, counts, useRank, last);
    if (!p) return std::string("(none)");
    return p->DisplayName;
}

TEST(FieldServiceAutoAssignTest, RankTakesTheGroupRoleFirst) {
    struct Case {
        const char* what;
        GroupRole groupRole;
        std::vector<RidedorudureRole> roles;
        RidedorudurePrivilege privilege;
        int rank;
    };
    // A lower rank is better. The group role is looked at first, so an assistant who is also an
    // elder gets 1 and not 2. After that, either the role or the privilege is enough, and elder is
    // tested before servant: a servant role with elder privilege gives 2. A group role value
    // outside the enum's names falls through to 4, as a plain publisher does.
    const Case cases[] = {
        {"overseer", GroupRole::GroupOverseer, {RidedorudureRole::Publisher}, RidedorudurePrivilege::Publisher, 0},
        {"assistant before elder role", GroupRole::GroupAssistant, {RidedorudureRole::Elder}, RidedorudurePrivilege::Elder, 1},
        {"elder role", GroupRole::None, {RidedorudureRole::Elder}, RidedorudurePrivilege::None, 2},
        {"elder privilege", GroupRole::None, {}, RidedorudurePrivilege::Elder, 2},
        {"servant role with elder privilege", GroupRole::None, {RidedorudureRole::MinisterialServant}, RidedorudurePrivilege::Elder, 2},
        {"servant role", GroupRole::None, {RidedorudureRole::MinisterialServant}, RidedorudurePrivilege::None, 3},
        {"servant privilege", GroupRole::None, {}, RidedorudurePrivilege::MinisterialServant, 3},
        {"pioneer", GroupRole::None, {RidedorudureRole::RegularPioneer}, RidedorudurePrivilege::Publisher, 4},
        {"an unlisted group role", static_cast<GroupRole>(7), {}, RidedorudurePrivilege::None, 4},
    };
    for (const Case& c : cases) {
        Person p;
        p.GroupRole = c.groupRole;
        p.RidedorudureRoles = c.roles;
        p.Privilege = c.privilege;
        EXPECT_EQ(AA::Rank(p), c.rank) << c.what;
    }
}

TEST(FieldServiceAutoAssignTest, PickOrdersByCountThenLastDateThenName) {
    // The lower-case "baker" is deliberate input: by character code 'C' (67) comes before 'b'
    // (98), so once Adams is excluded, a comparison that minds case would pick Clark.
    Person a = Named("Adams"), b = Named("baker"), c = Named("Clark");
    // Listed in reverse, so that Adams can't win merely by standing first.
    const std::vector<Person> abc = {c, b, a};
    const Date today(2026, 3, 1);

    EXPECT_EQ(PickedName(abc, {}, {}, false, nullptr), "Adams");

    // The count decides before the date: B never served but has counted once already.
    AA::CountMap counts{{b.Id, 1}};
    AA::LastDateMap last{{a.Id, today.AddDays(-21)}, {c.Id, today.AddDays(-21)}};
    EXPECT_EQ(PickedName(abc, {}, counts, false, &last), "Adams");
    // Equal counts: no date comes before any date.
    EXPECT_EQ(PickedName(abc, {}, {}, false, &last), "baker");
    // Equal counts and dates: the name, ignoring case.
    AA::LastDateMap same{{a.Id, today}, {b.Id, today}, {c.Id, today}};
    EXPECT_EQ(PickedName(abc, {}, {}, false, &same), "Adams");
    // Excluded people are never picked.
    EXPECT_EQ(PickedName(abc, {a.Id}, {}, false, &same), "baker");
    // Excluding everybody and passing no candidates both have to end in null, so a caller must
    // check the pointer before using it.
    EXPECT_EQ(PickedName(abc, {a.Id, b.Id, c.Id}, {}, false, &same), "(none)");
    EXPECT_EQ(PickedName({}, {}, {}, false, nullptr), "(none)");
}

// The candidates' own order is the last tie-break. Running the same pair both ways round shows
// that neither the spelling nor the random id decides.
TEST(FieldServiceAutoAssignTest, NamesEqualIgnoringCaseKeepTheGivenOrder) {
    Person first = Named("smith"), second = Named("SMITH");
    const std::vector<Person> candidates = {first, second};
    EXPECT_EQ(AA::Pick(candidates, {}, {}, false, nullptr)->Id, first.Id);
    const std::vector<Person> reversed = {second, first};
    EXPECT_EQ(AA::Pick(reversed, {}, {}, false, nullptr)->Id, second.Id);
}

// Absent has to sort before "Adams" and not after the empty name. Comparing with nullopt tells the
// two apart, since an empty string is a present value.
TEST(FieldServiceAutoAssignTest, AnAbsentNameComesFirst) {
    const std::vector<Person> candidates = {Named("Adams"), Named(std::nullopt), Named("")};
    EXPECT_EQ(AA::Pick(candidates, {}, {}, false, nullptr)->DisplayName, std::nullopt);
}

TEST(FieldServiceAutoAssignTest, RankDecidesOnlyWhenAskedAndAfterCountAndDate) {
    auto ranked = [](const char* name, GroupRole role, RidedorudurePrivilege privilege) {
        Person p = Named(name);
        p.GroupRole = role;
        p.Privilege = privilege;
        return p;
    };
    // Listed from worst to best rank, 4 down to 0, with names in alphabetical order. Picking by
    // rank must therefore give the exact reverse of picking by name.
    const std::vector<Person> people = {
        ranked("Ames", GroupRole::None, RidedorudurePrivilege::Publisher),
        ranked("Bell", GroupRole::None, RidedorudurePrivilege::MinisterialServant),
        ranked("Cole", GroupRole::None, RidedorudurePrivilege::Elder),
        ranked("Dunn", GroupRole::GroupAssistant, RidedorudurePrivilege::Publisher),
        ranked("Eden", GroupRole::GroupOverseer, RidedorudurePrivilege::Publisher),
    };
    // Rank order picks them overseer, assistant, elder, servant, publisher as each one counts once more.
    AA::CountMap counts;
    // The two runs keep separate counts; with a shared map, a pick in one run would hold that
    // person back in the other.
    std::vector<std::string> ranks, names;
    AA::CountMap plain;
    for (int i = 0; i < 5; ++i) {
        const Person* r = AA::Pick(people, {}, counts, true, nullptr);
        ranks.push_back(*r->DisplayName);
        // The count outranks the rank, so after this Eden stands at 1 and the next round chooses
        // among those still at 0. Dunn, with rank 1, follows.
        AA::Inc(counts, r->Id);
        const Person* n = AA::Pick(people, {}, plain, false, nullptr);
        names.push_back(*n->DisplayName);
        AA::Inc(plain, n->Id);
    }
    EXPECT_EQ(ranks, (std::vector<std::string>{"Eden", "Dunn", "Cole", "Bell", "Ames"}));
    EXPECT_EQ(names, (std::vector<std::string>{"Ames", "Bell", "Cole", "Dunn", "Eden"}));

    // An earlier last date beats a better rank.
    AA::LastDateMap last{{people[4].Id, Date(2026, 1, 10)}, {people[0].Id, Date(2026, 1, 3)}};
    // Ames has rank 4 and last served on 3 January, Eden has rank 0 and 10 January. Both counts
    // are 0, so the date settles it before the rank is reached.
    EXPECT_EQ(PickedName({people[4], people[0]}, {}, {}, true, &last), "Ames");
}

TEST(FieldServiceAutoAssignTest, SeedLastKeepsTheLatestDatePerRole) {
    Guid x = Guid::NewGuid(), y = Guid::NewGuid();
    entities::FieldServiceAssignment march, february, hall;
    march.Date = Date(2026, 3, 3);
    march.ConductorId = x;
    february.Date = Date(2026, 2, 10);
    february.ConductorId = x;
    february.TechnicianId = y;
    hall.Date = Date(2026, 3, 7);
    hall.HostIsKingdomHall = true;
    hall.HostId = Guid::Empty();
    // The same history runs in both directions, so x must end at 3 March by comparing dates;
    // keeping whichever entry came last would give 10 February in one of the two.
    for (auto history : {std::vector{march, february, hall}, std::vector{hall, february, march}}) {
        AA::LastDateMap c, h, t;
        AA::SeedLast(history, c, h, t);
        EXPECT_EQ(c, (AA::LastDateMap{{x, Date(2026, 3, 3)}}));
        EXPECT_TRUE(h.empty());  // a Kingdom Hall meeting with the empty id records no host
        EXPECT_EQ(t, (AA::LastDateMap{{y, Date(2026, 2, 10)}}));
    }
}

TEST(FieldServiceAutoAssignTest, NoteLastAndIncIgnoreNoPerson) {
    Guid x = Guid::NewGuid();
    const Date d(2026, 5, 5);
    AA::LastDateMap last;
    AA::NoteLast(last, x, d);
    // An earlier date must leave the entry alone, so dates can be noted in any order.
    AA::NoteLast(last, x, d.AddDays(-1));
    EXPECT_EQ(last.at(x), d);
    AA::NoteLast(last, x, d.AddDays(1));
    EXPECT_EQ(last.at(x), d.AddDays(1));
    // Neither an absent id nor the empty id may become a key; the size of 1 below shows that both
    // were passed over. Inc follows the same rule.
    AA::NoteLast(last, std::nullopt, d);
    AA::NoteLast(last, Guid::Empty(), d);
    EXPECT_EQ(last.size(), 1u);

    AA::CountMap counts;
    // The first call creates the entry at 1, so nobody has to be entered with 0 beforehand.
    AA::Inc(counts, x);
    EXPECT_EQ(counts.at(x), 1);
    AA::Inc(counts, x);
    EXPECT_EQ(counts.at(x), 2);
    AA::Inc(counts, std::nullopt);
    AA::Inc(counts, Guid::Empty());
    EXPECT_EQ(counts.size(), 1u);
}

}  // namespace
}  // namespace tavrel::core::scheduling
