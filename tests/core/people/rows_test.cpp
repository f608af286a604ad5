/*
 * Checks the logic of people and groups on values built in memory, with no repository behind them.
 * The helpers give each record a new id, so records of equal name stay distinct. Person rows hold
 * their group as an index into a GroupCatalog, so rows and catalog have to be passed on together,
 * and a rebuilt catalog calls for new indexes. Searches answer with positions in the row list,
 * which is sorted by name and need not follow the order in which people were given.
 */
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "core/people/groups.h"
#include "core/people/people_edits.h"
#include "core/people/people_texts.h"
#include "core/people/person_row.h"

namespace tavrel::core::people {
namespace {

using entities::FieldServiceAssignment;
using entities::Person;
using entities::PersonStatus;
using entities::ServiceGroup;
using scheduling::FieldServiceEligibility;

TEST(CountText, PutsTheNounInTheNumberOfTheCount) {
    // The singular belongs to 1 alone; 21 would catch a rule that looks at the last digit.
    const std::tuple<std::size_t, std::string, std::string> cases[] = {
        {0, "0 people", "0 groups"}, {1, "1 person", "1 group"}, {2, "2 people", "2 groups"}, {21, "21 people", "21 groups"}};
    for (const auto& [count, people, groups] : cases) {
        EXPECT_EQ(PeopleCountText(count), people);
        EXPECT_EQ(GroupCountText(count), groups);
    }
}

TEST(PeopleSummaryText, SaysWhatASearchShowsOfHowMany) {
    // The noun follows the total and not the number shown, hence "0 of 1 person". The "of" form
    // depends on the searching flag, so it appears even when a search shows everybody, as in 3 of
    // 3.
    const std::tuple<std::size_t, std::size_t, std::size_t, bool, std::string> cases[] = {
        {1000, 1000, 4, false, "1000 people \u00B7 4 groups"},
        {10, 1000, 4, true, "10 of 1000 people \u00B7 4 groups"},
        {0, 1, 1, true, "0 of 1 person \u00B7 1 group"},
        {3, 3, 0, true, "3 of 3 people \u00B7 0 groups"},
    };
    for (const auto& [shown, total, groups, searching, text] : cases)
        EXPECT_EQ(PeopleSummaryText(shown, total, groups, searching), text);
}

ServiceGroup Group(const char* name) {
    ServiceGroup g;
    g.Id = Guid::NewGuid();
    g.Name = name;
    return g;
}

Person MakePerson(const char* name, PersonStatus status = PersonStatus::Active, Text address = std::nullopt,
                  std::optional<Guid> group = std::nullopt) {
    // FullName and the timestamps keep their defaults; a test that needs them uses MakeNewPerson.
    Person p;
    p.Id = Guid::NewGuid();
    p.DisplayName = name;
    p.Status = status;
    p.Address = std::move(address);
    p.ServiceGroupId = group;
    return p;
}

TEST(GroupCatalog, HoldsTheNoGroupEntryFirstThenTheGroupsByName) {
    // Even an empty catalog has the no-group entry at index 0, which Count leaves out. An id that
    // is not found can therefore always be mapped to a valid index.
    const GroupCatalog empty = GroupCatalog::Empty();
    EXPECT_EQ(empty.Names(), std::vector<std::string>{std::string(kNoGroupLabel)});
    EXPECT_EQ(empty.Count(), 0);
    EXPECT_EQ(empty.IdAt(0), std::nullopt);
    EXPECT_EQ(empty.IndexOf(Guid::NewGuid()), 0);

    // Sorting ignores case first, so both spellings of north follow East. Between the two the
    // lower-case one comes first, although it was given later.
    ServiceGroup north = Group("North"), lower = Group("north"), east = Group("East"), east2 = Group("East");
    const GroupCatalog c = GroupCatalog::From({north, east, lower, east2});
    EXPECT_EQ(c.Count(), 4);
    EXPECT_EQ(c.Names(), (std::vector<std::string>{std::string(kNoGroupLabel), "East", "East", "north", "North"}));
    EXPECT_EQ(c.IdAt(1), east.Id);  // equal names keep the given order
    EXPECT_EQ(c.IdAt(2), east2.Id);
    EXPECT_EQ(c.IndexOf(north.Id), 4);
    EXPECT_EQ(c.IndexOf(std::nullopt), 0);
    EXPECT_EQ(c.IndexOf(Guid::NewGuid()), 0);
    EXPECT_EQ(c.NameOf(Guid::NewGuid()), kNoGroupLabel);
    // With four groups the valid indexes are 0 to 4, so these two lie just outside either end and
    // must give no id.
    for (int index : {-1, 5}) EXPECT_EQ(c.IdAt(index), std::nullopt) << index;
}

TEST(PersonRows, LeaveOutRemovedPeopleAndSortByName) {
    ServiceGroup g = Group("East");
    const GroupCatalog c = GroupCatalog::From({g});
    Person idle = MakePerson("bea", PersonStatus::Idle, "Hill Road 2", g.Id);
    Person gone = MakePerson("Alf", PersonStatus::Moved);
    Person cara = MakePerson("Cara");
    Person bea = MakePerson("Bea");
    // Alf has moved and drops out, while the idle person stays. "bea" precedes "Bea" though it was
    // given last, so the order does not come from the input.
    const auto rows = MakePersonRows({cara, gone, bea, idle}, FieldServiceEligibility(), c);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].Name, "bea");
    EXPECT_EQ(rows[0].NameLabel(), std::string("bea") + std::string(kIdleMarker));
    // Index 0 is the no-group entry, so the only group has index 1.
    EXPECT_EQ(rows[0].GroupIndex, 1);
    EXPECT_EQ(rows[1].Name, "Bea");
    EXPECT_EQ(rows[1].NameLabel(), "Bea");
    EXPECT_EQ(rows[1].Address, "");
    EXPECT_EQ(rows[2].Name, "Cara");
}

TEST(PersonRows, SearchTrimsAndIgnoresCaseOverNameAddressAndGroup) {
    ServiceGroup g = Group("Östlich");
    const GroupCatalog c = GroupCatalog::From({g});
    const auto rows = MakePersonRows({MakePerson("Anna", PersonStatus::Active, "MAIN STREET 4", g.Id),
                                      MakePerson("Ben", PersonStatus::Idle), MakePerson("Cara")},
                                     FieldServiceEligibility(), c);
    // The positions are those of Anna, Ben and Cara. Ben is found by his idle state, and "no
    // group" finds the two people without one through the label of catalog entry 0. A query of
    // blanks counts as empty and shows everyone.
    struct Case {
        const char* query;
        std::vector<std::size_t> shown;
    } cases[] = {
        {"", {0, 1, 2}},          {"   ", {0, 1, 2}},    {"  main street ", {0}}, {"östl", {0}},
        {"idle", {1}},            {"no group", {1, 2}}, {"ar", {2}},             {"zzz", {}},
    };
    for (const Case& k : cases) EXPECT_EQ(FilterRows(rows, k.query, c), k.shown) << k.query;
}

// A search kept between keys finds what a fresh one finds, also after a row's texts, its idle state, its group
// or the group's name changed under it.
TEST(PersonRows, ASearchKeptBetweenKeysFollowsEveryChangeOfTheRows) {
    ServiceGroup north = Group("Nord"), south = Group("S\u00FCd");
    GroupCatalog groups = GroupCatalog::From({north, south});
    // The rows come back sorted as Ben, Cara, Zoë, whatever the order here. In the changes below
    // rows[1] is therefore Cara and rows[2] is Zoë.
    auto rows = MakePersonRows({MakePerson("Zo\u00EB Kov\u00E1cs", PersonStatus::Active, "Hauptstra\u00DFe 1", north.Id),
                                MakePerson("Ben Ott", PersonStatus::Active, std::nullopt, south.Id),
                                MakePerson("Cara Lind")},
                               FieldServiceEligibility(), groups);
    RowSearch search;
    // The changes add up, each working on the rows the previous ones left. The first does nothing,
    // so the queries also run on the untouched rows.
    const std::vector<std::function<void()>> changes = {
        [] {},
        [&] { rows[1].Name = "Ben Kov\u00E1cs"; },
        [&] { rows[2].Address = "STRASSE 9"; },
        [&] { rows[0].IsIdle = true; },
        [&] { rows[2].GroupIndex = groups.IndexOf(north.Id); },
        [&] {
            // The new name moves this group behind the other one, from index 1 to 2. Indexes taken
            // from the old catalog would then point at the wrong group, so all are reset before
            // Ben is put into the renamed group.
            north.Name = "S\u00FCdwest";
            groups = GroupCatalog::From({north, south});
            for (auto& r : rows) r.GroupIndex = 0;
            rows[0].GroupIndex = groups.IndexOf(north.Id);
        },
        [&] { rows.pop_back(); },
    };
    // The same search object takes these in turn after every change, so matches remembered from an
    // earlier query or an earlier state of the rows would show as a difference from FilterRows.
    const char* queries[] = {"", "kov\u00E1cs", "KOVA\u0301CS", "stra\u00DFe", "idle", "s\u00FCd", "nord", "no group"};
    for (std::size_t c = 0; c < changes.size(); ++c) {
        changes[c]();
        for (const char* q : queries)
            EXPECT_EQ(search.Matching(rows, q, groups), FilterRows(rows, q, groups)) << "change " << c << ", " << q;
    }
    // Zoë, the other Kovács, was the last row and has been popped, which leaves only position 1.
    EXPECT_EQ(search.Matching(rows, "kov\u00E1cs", groups), (std::vector<std::size_t>{1}));  // the renamed Cara
}

TEST(NewPerson, NeedsANameAndTrimsNameAndAddress) {
    const Guid g = Guid::NewGuid();
    // A name of blanks is refused even when the address and group are filled in.
    EXPECT_EQ(CheckNewPerson("   ", "x", g), std::nullopt);
    EXPECT_EQ(CheckNewPerson("", "", std::nullopt), std::nullopt);
    EXPECT_EQ(CheckNewPerson("  Ann  ", "  Hill 1 ", g), (NewPerson{"Ann", "Hill 1", g}));
    // A blank address is stored as no address and not as an empty string.
    EXPECT_EQ(CheckNewPerson("Ann", "   ", std::nullopt), (NewPerson{"Ann", std::nullopt, std::nullopt}));

    // A fixed clock lets both timestamps be compared exactly.
    FixedClock clock(Instant(Date(2026, 5, 1), TimeOfDay(9, 0)));
    Person p = MakeNewPerson({"Ann", std::nullopt, g}, clock);
    EXPECT_EQ(p.DisplayName, "Ann");
    EXPECT_EQ(p.FullName, "Ann");
    EXPECT_EQ(p.ServiceGroupId, g);
    EXPECT_EQ(p.Status, PersonStatus::Active);
    EXPECT_FALSE(p.CanHostFieldService);
    EXPECT_EQ(p.CreatedAt, clock.UtcNow());
    EXPECT_EQ(p.UpdatedAt, clock.UtcNow());
}

TEST(Removal, WindowIsTwoCalendarYearsEachWayAndLeapDayFallsOnThe28th) {
    // Neither 2026 nor 2030 has a 29 February, so both ends of the second window fall back to the
    // 28th.
    struct Case {
        Date today, from, to;
    } cases[] = {
        {Date(2026, 3, 15), Date(2024, 3, 15), Date(2028, 3, 15)},
        {Date(2028, 2, 29), Date(2026, 2, 28), Date(2030, 2, 28)},
    };
    for (const Case& k : cases) {
        DateWindow w = RemovalWindow(k.today);
        EXPECT_EQ(w.From, k.from) << k.today.ToIsoString();
        EXPECT_EQ(w.To, k.to) << k.today.ToIsoString();
    }
}

TEST(Removal, ClearsEveryRoleThePersonHoldsAndKeepsTheRest) {
    const Guid me = Guid::NewGuid(), other = Guid::NewGuid();
    FieldServiceAssignment a;
    // One person in two roles: a single ClearPerson call has to empty both. Its result says
    // whether anything changed, so the second call below returns false.
    a.ConductorId = me;
    a.TechnicianId = me;
    a.HostId = other;
    a.HostIsKingdomHall = true;
    a.Note = "n";
    EXPECT_TRUE(NamesPerson(a, me));
    EXPECT_TRUE(ClearPerson(a, me));
    EXPECT_EQ(a.ConductorId, std::nullopt);
    EXPECT_EQ(a.TechnicianId, std::nullopt);
    EXPECT_EQ(a.HostId, other);
    EXPECT_TRUE(a.HostIsKingdomHall);
    EXPECT_FALSE(NamesPerson(a, me));
    EXPECT_FALSE(ClearPerson(a, me));
    FieldServiceAssignment open;
    EXPECT_FALSE(NamesPerson(open, Guid()));  // an open role names nobody, not even the empty id
}

TEST(Groups, CountMembersListRolesAndTheUngrouped) {
    ServiceGroup east = Group("East"), west = Group("West");
    // East gets two members, Ann and the idle Bob; Gus has moved and is not counted.
    Person ann = MakePerson("Ann", PersonStatus::Active, std::nullopt, east.Id);
    ann.CanHostFieldService = true;
    Person bob = MakePerson("Bob", PersonStatus::Idle, std::nullopt, east.Id);
    Person gone = MakePerson("Gus", PersonStatus::Moved, std::nullopt, east.Id);
    Person free = MakePerson("Fay");
    // Her id belongs to none of the groups given below.
    Person lost = MakePerson("Lia", PersonStatus::Active, std::nullopt, Guid::NewGuid());
    GroupsLoad load = MakeGroupsLoad({bob, gone, free, ann, lost}, {west, east}, FieldServiceEligibility());
    ASSERT_EQ(load.Rows.size(), 2u);
    // West was passed first, so the rows are sorted by name.
    EXPECT_EQ(load.Rows[0], (GroupRow{east.Id, "East", 2}));
    EXPECT_EQ(load.Rows[0].MemberCountLabel(), "2 in group");
    EXPECT_EQ(load.Rows[1].MemberCountLabel(), "No members");
    EXPECT_EQ((GroupRow{west.Id, "West", 1}).MemberCountLabel(), "1 in group");
    // This is Fay alone. Lia carries a group id, even though no listed group has it, and Gus has
    // moved.
    EXPECT_EQ(load.Ungrouped, 1);
    const auto members = MembersOf(east.Id, load.People, load.Eligibility);
    ASSERT_EQ(members.size(), 2u);
    // Ann comes first although Bob was given before her. Her role text comes from
    // CanHostFieldService; Bob has no role, so his stays empty.
    EXPECT_EQ(members[0], (MemberRow{"Ann", std::string(kHostRole)}));
    EXPECT_EQ(members[1], (MemberRow{std::string("Bob") + std::string(kIdleMarker), ""}));
}

TEST(Groups, RemovingAnIdTakesEveryOccurrence) {
    const Guid a = Guid::NewGuid(), b = Guid::NewGuid();
    std::vector<Guid> ids = {a, b, a};
    // The result tells whether the list changed, so a second removal of the same id returns false.
    EXPECT_TRUE(RemoveGroupId(ids, a));
    EXPECT_EQ(ids, std::vector<Guid>{b});
    EXPECT_FALSE(RemoveGroupId(ids, a));
}

TEST(Groups, CountsTheMeetingTimesThatNameAGroupAndThoseLeftWithoutOne) {
    const Guid east = Guid::NewGuid(), west = Guid::NewGuid();
    auto time = [](std::vector<Guid> ids) {
        entities::FieldServiceMeetingTime t;
        t.Id = Guid::NewGuid();
        t.GroupIds = List<Guid>(std::move(ids));
        return t;
    };
    // GroupUse holds the times naming the group, then those naming no other. For east the first
    // three name it and the first two have nothing else, which gives 3 and 2; the repeated id
    // counts once. For west it is 2 and 1. The time without groups counts for neither.
    const std::vector<entities::FieldServiceMeetingTime> times = {
        time({east}), time({east, east}), time({west, east}), time({west}), time({})};
    EXPECT_EQ(MeetingTimesNaming(times, east), (GroupUse{3, 2}));
    EXPECT_EQ(MeetingTimesNaming(times, west), (GroupUse{2, 1}));
    EXPECT_EQ(MeetingTimesNaming(times, Guid::NewGuid()), (GroupUse{0, 0}));
}

TEST(Groups, TheDeleteQuestionSaysWhatTheMeetingTimesAndMembersKeep) {
    const std::string anyone = ": everybody may then be chosen for";
    // The wording turns on the two numbers of GroupUse. If they are equal, all the times lose
    // their last group; if the second is 0, all keep others; in between, as in {3, 1}, the text
    // says how many of them are left without. The final "it" or "them" follows the second number.
    // The sentence about members comes last and is dropped at 0.
    struct Case {
        int members;
        GroupUse use;
        std::string text;
    } cases[] = {
        {0, {0, 0}, "Delete the group nord?"},
        {1, {0, 0}, "Delete the group nord? Its 1 member will have no group."},
        {3, {0, 0}, "Delete the group nord? Its 3 members will have no group."},
        {0, {1, 1}, "Delete the group nord? 1 meeting time names it and will have no group" + anyone + " it."},
        {0, {2, 2}, "Delete the group nord? 2 meeting times name it and will have no group" + anyone + " them."},
        {0, {1, 0}, "Delete the group nord? 1 meeting time names it and keeps its other groups."},
        {0, {2, 0}, "Delete the group nord? 2 meeting times name it and keep their other groups."},
        {0, {3, 1}, "Delete the group nord? 3 meeting times name it; 1 of them will have no group" + anyone + " it."},
        {0, {3, 2}, "Delete the group nord? 3 meeting times name it; 2 of them will have no group" + anyone + " them."},
        {2, {2, 2},
         "Delete the group nord? 2 meeting times name it and will have no group" + anyone +
             " them. Its 2 members will have no group."},
    };
    for (const Case& c : cases) EXPECT_EQ(DeleteGroupQuestion("nord", c.members, c.use), c.text);
}

TEST(Groups, ReselectsTheFirstRowOfTheNameCaseSensitively) {
    std::vector<GroupRow> rows = {{Guid::NewGuid(), "east", 0}, {Guid::NewGuid(), "East", 0}, {Guid::NewGuid(), "East", 1}};
    // The result points into the vector, so it holds only while rows lives and is not reallocated.
    // Of the two rows named "East" the earlier one is returned.
    EXPECT_EQ(FirstRowNamed(rows, "East"), &rows[1]);
    EXPECT_EQ(FirstRowNamed(rows, "EAST"), nullptr);
}

}  // namespace
}  // namespace tavrel::core::people
