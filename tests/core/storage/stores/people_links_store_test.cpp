#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/common/errors.h"
#include "core/storage/repository.h"
#include "people_test_support.h"
#include "support/repository_fixture.h"

namespace tavrel::core::storage {
namespace {

using entities::PersonDutyTypeAssignment;
using entities::ServiceGroup;
using entities::SpeakerAwayEngagement;
using entities::UnavailabilityEntry;
using test::Count;

class PeopleLinksStoreTest : public ::testing::Test {
protected:
    std::int64_t StateHlc(const std::string& type, const std::string& key) {
        auto c = repo.Open();
        db::Value v = c->Scalar("SELECT HlcTimestamp FROM sync_state WHERE EntityType = @T AND EntityId = @K",
                                {{"@T", type}, {"@K", key}});
        return v.IsInteger() ? v.AsInteger() : -1;
    }
    std::int64_t Records(const std::string& table, const std::string& type, const std::string& key) {
        auto c = repo.Open();
        return c->Scalar("SELECT count(*) FROM " + table + " WHERE EntityType = @T AND EntityId = @K",
                         {{"@T", type}, {"@K", key}})
            .AsInteger();
    }

    tavrel::test::TempRepository fixture;
    SqliteRidedorudureRepository& repo = fixture.repo;
};

TEST_F(PeopleLinksStoreTest, DutyLinksAreReadAllOrPerPersonAndKeyedByBothIds) {
    const Guid a = Guid::NewGuid(), b = Guid::NewGuid(), d1 = Guid::NewGuid(), d2 = Guid::NewGuid();
    repo.GroupsAndLinks().SavePersonDutyTypeAssignment({a, d1});
    repo.GroupsAndLinks().SavePersonDutyTypeAssignment({a, d2});
    repo.GroupsAndLinks().SavePersonDutyTypeAssignment({b, d1});
    const std::string key = a.ToString() + "|" + d1.ToString();
    const auto first = StateHlc("PersonDutyTypeAssignment", key);
    repo.GroupsAndLinks().SavePersonDutyTypeAssignment({a, d1});

    EXPECT_EQ(repo.GroupsAndLinks().GetAllPersonDutyTypeAssignments().size(), 3u);
    auto ofA = repo.GroupsAndLinks().GetDutyTypeAssignmentsForPerson(a);
    ASSERT_EQ(ofA.size(), 2u);
    for (const auto& link : ofA) EXPECT_EQ(link.PersonId, a);
    EXPECT_TRUE(repo.GroupsAndLinks().GetDutyTypeAssignmentsForPerson(Guid::NewGuid()).empty());
    EXPECT_EQ(key.size(), 73u);
    EXPECT_GT(StateHlc("PersonDutyTypeAssignment", key), first);

    repo.GroupsAndLinks().DeletePersonDutyTypeAssignment(a, d1);
    auto left = repo.GroupsAndLinks().GetAllPersonDutyTypeAssignments();
    ASSERT_EQ(left.size(), 2u);
    for (const auto& link : left) EXPECT_FALSE(link.PersonId == a && link.DutyTypeId == d1);
    EXPECT_EQ(Records("sync_tombstone", "PersonDutyTypeAssignment", key), 1);

    repo.GroupsAndLinks().SavePersonDutyTypeAssignment({a, d1});  // saving again lifts the tombstone
    EXPECT_EQ(Records("sync_tombstone", "PersonDutyTypeAssignment", key), 0);
    EXPECT_EQ(Records("sync_state", "PersonDutyTypeAssignment", key), 1);
}

TEST_F(PeopleLinksStoreTest, GroupsAreStoredAsGivenAndNeedAName) {
    ServiceGroup g{Guid::NewGuid(), "1 North", Instant(Date(2023, 1, 2), TimeOfDay(3, 4), 60),
                   Instant(Date(2024, 5, 6), TimeOfDay(7, 8, 9, 1234567), 0)};
    repo.GroupsAndLinks().SaveServiceGroup(g);
    ServiceGroup unnamedDefaults;
    unnamedDefaults.Name = "";
    repo.GroupsAndLinks().SaveServiceGroup(unnamedDefaults);  // the store assigns neither an id nor an instant

    auto groups = repo.GroupsAndLinks().GetAllServiceGroups();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].Id, g.Id);
    EXPECT_EQ(groups[0].Name, g.Name);
    EXPECT_EQ(groups[0].CreatedAt, g.CreatedAt);
    EXPECT_EQ(groups[0].UpdatedAt, g.UpdatedAt);
    EXPECT_TRUE(groups[1].Id.IsEmpty());
    EXPECT_EQ(groups[1].Name, Text(""));
    EXPECT_EQ(groups[1].CreatedAt, Instant());

    const auto outbox = Count(repo, "SELECT count(*) FROM sync_outbox");
    ServiceGroup nameless{Guid::NewGuid(), std::nullopt, {}, {}};
    EXPECT_THROW(repo.GroupsAndLinks().SaveServiceGroup(nameless), InvalidOperationError);
    EXPECT_EQ(repo.GroupsAndLinks().GetAllServiceGroups().size(), 2u);
    EXPECT_EQ(Count(repo, "SELECT count(*) FROM sync_outbox"), outbox);
    EXPECT_EQ(Count(repo, "SELECT count(*) FROM sync_state WHERE EntityType = 'ServiceGroup' AND "
                          "UpdatedBy = '00000000-0000-0000-0000-000000000000'"),
              2);
}

TEST_F(PeopleLinksStoreTest, DeletingAGroupLeavesItsMembersNamingIt) {
    ServiceGroup g{Guid::NewGuid(), "North", {}, {}};
    repo.GroupsAndLinks().SaveServiceGroup(g);
    entities::Person member = test::BarePerson("Anna");
    member.ServiceGroupId = g.Id;
    repo.People().SavePerson(member);
    repo.GroupsAndLinks().DeleteServiceGroup(g.Id);
    EXPECT_TRUE(repo.GroupsAndLinks().GetAllServiceGroups().empty());
    EXPECT_EQ(repo.People().FindPerson(member.Id)->ServiceGroupId, g.Id);
}

TEST_F(PeopleLinksStoreTest, UnavailabilityRangesAndReasonsReadBackUnchanged) {
    const Guid anna = Guid::NewGuid(), bob = Guid::NewGuid();
    const std::vector<UnavailabilityEntry> entries = {
        {Guid::NewGuid(), anna, Date(2024, 3, 1), Date(2024, 3, 1), std::nullopt},     // one day
        {Guid::NewGuid(), anna, Date(2024, 12, 30), Date(2025, 1, 2), ""},             // over a year's end
        {Guid::NewGuid(), anna, Date(2024, 5, 9), Date(2024, 5, 2), "  holiday  "},    // end before start
        {Guid::NewGuid(), bob, Date(1, 1, 1), Date(9999, 12, 31), "always"},
    };
    for (const auto& e : entries) repo.Absences().SaveUnavailabilityEntry(e);

    auto all = repo.Absences().GetAllUnavailability();
    ASSERT_EQ(all.size(), entries.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].Id, entries[i].Id);
        EXPECT_EQ(all[i].PersonId, entries[i].PersonId);
        EXPECT_EQ(all[i].DateRangeStart, entries[i].DateRangeStart);
        EXPECT_EQ(all[i].DateRangeEnd, entries[i].DateRangeEnd);
        EXPECT_EQ(all[i].Reason, entries[i].Reason) << i;
    }
    EXPECT_TRUE(all[0].Covers(Date(2024, 3, 1)));
    EXPECT_FALSE(all[0].Covers(Date(2024, 3, 2)));
    EXPECT_TRUE(all[1].Covers(Date(2025, 1, 2)));
    EXPECT_FALSE(all[2].Covers(Date(2024, 5, 5)));
    EXPECT_EQ(Count(repo, "SELECT count(*) FROM UnavailabilityEntry WHERE Reason IS NULL"), 1);

    auto ofAnna = repo.Absences().GetUnavailabilityForPerson(anna);
    EXPECT_EQ(ofAnna.size(), 3u);
    for (const auto& e : ofAnna) EXPECT_EQ(e.PersonId, anna);
    EXPECT_TRUE(repo.Absences().GetUnavailabilityForPerson(Guid::NewGuid()).empty());

    UnavailabilityEntry moved = entries[0];
    moved.PersonId = bob;
    repo.Absences().SaveUnavailabilityEntry(moved);  // the same id: one row, now the other person's
    EXPECT_EQ(repo.Absences().GetUnavailabilityForPerson(bob).size(), 2u);
    EXPECT_EQ(repo.Absences().GetAllUnavailability().size(), entries.size());
}

TEST_F(PeopleLinksStoreTest, SpeakersAwayKeepEmptyValuesApartFromAbsentOnes) {
    SpeakerAwayEngagement bare{Guid::NewGuid(), Guid::NewGuid(), Date(2024, 6, 2), std::nullopt, std::nullopt,
                               std::nullopt, Instant(Date(2024, 1, 1), TimeOfDay(0, 0)), Guid()};
    SpeakerAwayEngagement empties{Guid::NewGuid(), Guid::NewGuid(), Date(2024, 6, 9), Guid(), 0, "",
                                  Instant(Date(2024, 1, 2), TimeOfDay(0, 0), 90), Guid::NewGuid()};
    repo.Absences().SaveSpeakerAwayEngagement(bare);
    repo.Absences().SaveSpeakerAwayEngagement(empties);
    auto all = repo.Absences().GetAllSpeakerAwayEngagements();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_FALSE(all[0].ExternalRidedorudureId || all[0].TalkNumber || all[0].Note);
    EXPECT_EQ(all[1].ExternalRidedorudureId, std::optional<Guid>(Guid()));
    EXPECT_EQ(all[1].TalkNumber, std::optional<std::int32_t>(0));
    EXPECT_EQ(all[1].Note, Text(""));
    EXPECT_EQ(all[1].UpdatedAt, empties.UpdatedAt);
    EXPECT_EQ(all[1].UpdatedBy, empties.UpdatedBy);
    EXPECT_EQ(all[1].WeekendDate, empties.WeekendDate);
    auto c = repo.Open();
    EXPECT_EQ(c->Scalar("SELECT UpdatedBy FROM sync_state WHERE EntityId = @K", {{"@K", empties.Id.ToString()}})
                  .AsText(),
              empties.UpdatedBy.ToString());
}

TEST_F(PeopleLinksStoreTest, EveryKeyedDeleteTombstonesItsKeyEvenWhenNothingIsStored) {
    const Guid id = Guid::NewGuid(), other = Guid::NewGuid();
    struct Case {
        std::string type;
        std::string key;
        std::function<void()> remove;
    };
    const std::vector<Case> cases = {
        {"PersonDutyTypeAssignment", id.ToString() + "|" + other.ToString(),
         [&] { repo.GroupsAndLinks().DeletePersonDutyTypeAssignment(id, other); }},
        {"ServiceGroup", id.ToString(), [&] { repo.GroupsAndLinks().DeleteServiceGroup(id); }},
        {"UnavailabilityEntry", id.ToString(), [&] { repo.Absences().DeleteUnavailabilityEntry(id); }},
        {"SpeakerAwayEngagement", id.ToString(), [&] { repo.Absences().DeleteSpeakerAwayEngagement(id); }},
        {"PersonDutyTypeAssignment", std::string(Guid().ToString()) + "|" + Guid().ToString(),
         [&] { repo.GroupsAndLinks().DeletePersonDutyTypeAssignment(Guid(), Guid()); }},
    };
    for (const Case& c : cases) {
        c.remove();
        c.remove();  // twice: still one tombstone and one outbox entry, from the second call
        EXPECT_EQ(Records("sync_tombstone", c.type, c.key), 1) << c.type;
        auto conn = repo.Open();
        EXPECT_EQ(conn->Scalar("SELECT count(*) FROM sync_tombstone t JOIN sync_outbox o USING (EntityType, EntityId) "
                               "WHERE o.Operation = 'Delete' AND o.HlcTimestamp = t.HlcTimestamp AND "
                               "t.DeletedBy = '00000000-0000-0000-0000-000000000000' AND t.EntityType = @T AND "
                               "t.EntityId = @K",
                               {{"@T", c.type}, {"@K", c.key}})
                      .AsInteger(),
                  1)
            << c.type;
    }
}

TEST_F(PeopleLinksStoreTest, DeletesRemoveOnlyTheirRowAndItsSyncState) {
    UnavailabilityEntry keep{Guid::NewGuid(), Guid::NewGuid(), Date(2024, 1, 1), Date(2024, 1, 2), {}};
    UnavailabilityEntry drop{Guid::NewGuid(), keep.PersonId, Date(2024, 2, 1), Date(2024, 2, 2), {}};
    repo.Absences().SaveUnavailabilityEntry(keep);
    repo.Absences().SaveUnavailabilityEntry(drop);
    repo.Absences().DeleteUnavailabilityEntry(drop.Id);
    auto left = repo.Absences().GetAllUnavailability();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].Id, keep.Id);
    EXPECT_EQ(Records("sync_state", "UnavailabilityEntry", drop.Id.ToString()), 0);
    EXPECT_EQ(Records("sync_state", "UnavailabilityEntry", keep.Id.ToString()), 1);
}

TEST_F(PeopleLinksStoreTest, WithStampingSuppressedSavesAndDeletesRecordNothing) {
    auto suppression = repo.Changes().SuppressSyncStamping();
    repo.GroupsAndLinks().SaveServiceGroup({Guid::NewGuid(), "North", {}, {}});
    repo.GroupsAndLinks().SavePersonDutyTypeAssignment({Guid::NewGuid(), Guid::NewGuid()});
    repo.Absences().DeleteUnavailabilityEntry(Guid::NewGuid());
    EXPECT_EQ(repo.GroupsAndLinks().GetAllServiceGroups().size(), 1u);
    EXPECT_EQ(repo.GroupsAndLinks().GetAllPersonDutyTypeAssignments().size(), 1u);
    EXPECT_EQ(Count(repo, "SELECT (SELECT count(*) FROM sync_state) + (SELECT count(*) FROM sync_tombstone) + "
                          "(SELECT count(*) FROM sync_outbox)"),
              0);
}

TEST_F(PeopleLinksStoreTest, AnUnreadableRowFailsTheWholeRead) {
    repo.GroupsAndLinks().SavePersonDutyTypeAssignment({Guid::NewGuid(), Guid::NewGuid()});
    repo.Absences().SaveUnavailabilityEntry({Guid::NewGuid(), Guid::NewGuid(), Date(2024, 1, 1), Date(2024, 1, 2), {}});
    {
        auto c = repo.Open();
        c->Execute("UPDATE PersonDutyTypeAssignment SET DutyTypeId = 'x'");
        c->Execute("UPDATE UnavailabilityEntry SET DateRangeEnd = '2024-1-2'");
    }
    EXPECT_THROW(repo.GroupsAndLinks().GetAllPersonDutyTypeAssignments(), FormatError);
    EXPECT_THROW(repo.Absences().GetAllUnavailability(), FormatError);
    EXPECT_TRUE(repo.GroupsAndLinks().GetAllServiceGroups().empty());  // the gate is free again
}

}  // namespace
}  // namespace tavrel::core::storage
