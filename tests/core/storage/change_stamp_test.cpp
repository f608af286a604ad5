#include <gtest/gtest.h>

#include <optional>

#include <array>
#include <limits>
#include <thread>

#include "change_tracking_fixture.h"
#include "core/common/clock.h"
#include "core/common/errors.h"
#include "core/entities/duties.h"
#include "core/entities/field_service.h"
#include "core/entities/people.h"
#include "core/storage/repository.h"
#include "support/temp_dir.h"

namespace tavrel::core::storage {
namespace {

std::array<std::uint8_t, 32> Key() {
    std::array<std::uint8_t, 32> k{};
    for (std::size_t i = 0; i < k.size(); ++i) k[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return k;
}

class ChangeStampTest : public ::testing::Test {
protected:
    ChangeStampTest() : repo(dir / "stamps.db", Key(), true) { repo.Initialize(); }

    std::int64_t Count(std::string_view sql) {
        auto c = repo.Open();
        return c->Scalar(sql).AsInteger();
    }

    tavrel::test::TempDir dir;
    SqliteRidedorudureRepository repo;
};

TEST_F(ChangeStampTest, UpsertThenDeleteMovesTheKeyBetweenStateAndTombstone) {
    entities::ServiceGroup g;
    g.Id = Guid::NewGuid();
    g.Name = "North";
    {
        auto c = repo.Open();
        repo.Changes().StampUpsert(*c, "ServiceGroup", g.Id.ToString(), Guid(), {}, g);
    }
    EXPECT_EQ(Count("SELECT count(*) FROM sync_state"), 1);
    EXPECT_EQ(Count("SELECT count(*) FROM sync_outbox WHERE Operation = 'Upsert' AND Payload IS NOT NULL"), 1);
    {
        auto c = repo.Open();
        repo.Changes().StampDelete(*c, "ServiceGroup", g.Id.ToString(), Guid());
    }
    EXPECT_EQ(Count("SELECT count(*) FROM sync_state"), 0);
    EXPECT_EQ(Count("SELECT count(*) FROM sync_tombstone"), 1);
    EXPECT_EQ(Count("SELECT count(*) FROM sync_outbox WHERE Operation = 'Delete' AND Payload IS NULL"), 1);
    EXPECT_EQ(Count("SELECT count(*) FROM sync_tombstone t JOIN sync_outbox o USING (EntityType, EntityId) "
                    "WHERE t.HlcTimestamp = o.HlcTimestamp"),
              1);
}

TEST_F(ChangeStampTest, SuppressionCoversOnlyTheThreadThatAsked) {
    auto suppression = repo.Changes().SuppressSyncStamping();
    const auto before = repo.Db().Hlc().Current();
    {
        auto c = repo.Open();
        repo.Changes().StampDelete(*c, "ServiceGroup", "a", Guid());
    }
    EXPECT_EQ(repo.Db().Hlc().Current(), before);
    std::thread other([&] {
        auto c = repo.Open();
        repo.Changes().StampDelete(*c, "ServiceGroup", "b", Guid());
    });
    other.join();
    EXPECT_EQ(Count("SELECT count(*) FROM sync_tombstone"), 1);
    EXPECT_EQ(Count("SELECT count(*) FROM sync_tombstone WHERE EntityId = 'b'"), 1);
}


// ---- Against the stand-in store family ----

using test::ChangeTrackingTest;

Guid G(std::string_view s) { return Guid::Parse(s); }
std::string Text(const PayloadBuffer& b) { return b ? std::string(b->begin(), b->end()) : std::string("<none>"); }

const SyncOutboxEntry* OutboxOf(const std::vector<SyncOutboxEntry>& outbox, std::string_view type, std::string_view id) {
    for (const auto& e : outbox)
        if (e.EntityType == type && e.EntityId == id) return &e;
    return nullptr;
}

struct PayloadCase {
    const char* entityType;
    std::string entityId;
    changes::EntityRef entity;
    std::string json;
};

TEST_F(ChangeTrackingTest, TheOutboxHoldsThePayloadBytesExactly) {
    entities::ServiceGroup group;
    group.Id = G("3f0c9a52-6b1e-4d7a-8c35-0e91b2f4a6d8");
    group.Name = "Nord & S\xC3\xBC" "d";
    group.CreatedAt = Instant(Date(2024, 9, 1), TimeOfDay(8, 0), 0);
    group.UpdatedAt = Instant(Date(2025, 3, 14), TimeOfDay(16, 5, 12, 3'450'000), 0);

    entities::UnavailabilityEntry away;
    away.Id = G("0a1b2c3d-0000-4000-8000-000000000001");
    away.PersonId = G("11111111-2222-3333-4444-555555555555");
    away.DateRangeStart = Date(2025, 7, 1);
    away.DateRangeEnd = Date(2025, 7, 31);
    away.Reason = "Away \"abroad\" <3 \xF0\x9F\x98\x80\n\\ \xC3";  // ends in a byte that is no UTF-8

    entities::FieldServiceAssignment meeting;
    meeting.Date = Date(2025, 1, 6);
    meeting.StartTime = TimeOfDay(9, 30);
    meeting.ConductorId = G("AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE");
    meeting.HostIsKingdomHall = true;
    meeting.Note = "it's 1+1 `ok`";
    meeting.Published = true;
    meeting.UpdatedAt = Instant(Date(2025, 1, 2), TimeOfDay(7, 8, 9, 1'234'567), -330);
    meeting.UpdatedBy = G("22222222-0000-0000-0000-000000000002");

    entities::FieldServiceMeetingTime weekly;
    weekly.Id = G("33333333-0000-0000-0000-000000000003");
    weekly.DayOfWeek = DayOfWeek::Saturday;
    weekly.StartTime = TimeOfDay(9, 30, 15, 2'500'000);
    weekly.GroupIds = {G("00000000-0000-0000-0000-000000000001"), G("00000000-0000-0000-0000-000000000002")};
    weekly.UpdatedAt = Instant(Date(2025, 3, 14), TimeOfDay(16, 5, 12), 0);

    entities::PersonDutyTypeAssignment link;
    link.PersonId = away.PersonId;
    link.DutyTypeId = G("44444444-0000-0000-0000-000000000004");

    const PayloadCase cases[] = {
        {"ServiceGroup", ToText(group.Id), group,
         R"({"Id":"3f0c9a52-6b1e-4d7a-8c35-0e91b2f4a6d8","Name":"Nord \u0026 S\u00FCd",)"
         R"("CreatedAt":"2024-09-01T08:00:00+00:00","UpdatedAt":"2025-03-14T16:05:12.345+00:00"})"},
        {"UnavailabilityEntry", ToText(away.Id), away,
         R"({"Id":"0a1b2c3d-0000-4000-8000-000000000001","PersonId":"11111111-2222-3333-4444-555555555555",)"
         R"("DateRangeStart":"2025-07-01","DateRangeEnd":"2025-07-31",)"
         R"("Reason":"Away \u0022abroad\u0022 \u003C3 \uD83D\uDE00\n\\ \uFFFD"})"},
        {"FieldServiceAssignment", meeting.KeyText(), meeting,
         R"({"Date":"2025-01-06","StartTime":"09:30:00","ConductorId":"aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee",)"
         R"("HostId":null,"HostIsKingdomHall":true,"TechnicianId":null,)"
         R"("Note":"it\u0027s 1\u002B1 \u0060ok\u0060","GroupId":null,"Combined":false,"Published":true,)"
         R"("UpdatedAt":"2025-01-02T07:08:09.1234567-05:30","UpdatedBy":"22222222-0000-0000-0000-000000000002"})"},
        {"FieldServiceMeetingTime", ToText(weekly.Id), weekly,
         R"({"Id":"33333333-0000-0000-0000-000000000003","DayOfWeek":6,"StartTime":"09:30:15.2500000",)"
         R"("Location":null,"GroupIds":["00000000-0000-0000-0000-000000000001",)"
         R"("00000000-0000-0000-0000-000000000002"],"UpdatedAt":"2025-03-14T16:05:12+00:00",)"
         R"("UpdatedBy":"00000000-0000-0000-0000-000000000000"})"},
        {"PersonDutyTypeAssignment", link.KeyText(), link,
         R"({"PersonId":"11111111-2222-3333-4444-555555555555","DutyTypeId":"44444444-0000-0000-0000-000000000004"})"},
    };
    {
        auto c = repo.Open();
        for (const auto& k : cases) repo.Changes().StampUpsert(*c, k.entityType, k.entityId, Guid(), {}, k.entity);
    }
    const auto outbox = repo.Changes().GetSyncOutbox();
    ASSERT_EQ(outbox.size(), std::size(cases));
    for (const auto& k : cases) {
        const SyncOutboxEntry* e = OutboxOf(outbox, k.entityType, k.entityId);
        ASSERT_NE(e, nullptr) << k.entityType;
        EXPECT_EQ(e->Operation, SyncOperation::Upsert);
        EXPECT_EQ(Text(e->Payload), k.json) << k.entityType;
        EXPECT_EQ(Count("SELECT count(*) FROM sync_outbox WHERE EntityId = @Id AND typeof(Payload) = 'blob'",
                        {{"@Id", k.entityId}}),
                  1)
            << k.entityType;
    }
}

TEST_F(ChangeTrackingTest, SaveDeleteAndSaveAgainMoveTheKeyBetweenItsRecords) {
    const Guid editor = G("99999999-0000-0000-0000-000000000009");
    entities::ServiceGroup g = Group("5a5a5a5a-0000-0000-0000-000000000005", "East");
    const std::string id = ToText(g.Id);
    struct Step {
        bool save;
        const char* name;
    };
    const Step steps[] = {{true, "East"}, {false, ""}, {true, "East & West"}, {true, "Ost"}, {false, ""}, {false, ""}};
    std::int64_t previous = repo.Db().Hlc().Current();
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        if (s.save) {
            g.Name = s.name;
            SaveGroup(g, editor);
        } else {
            DeleteGroup(g.Id);
        }
        const auto state = repo.Changes().GetSyncState("ServiceGroup", id);
        const auto tombstone = repo.Changes().GetSyncTombstone("ServiceGroup", id);
        const auto outbox = repo.Changes().GetSyncOutbox();
        ASSERT_EQ(outbox.size(), 1u) << i;  // one pending entry per key, whatever came before
        const SyncOutboxEntry& e = outbox[0];
        EXPECT_GT(e.HlcTimestamp, previous) << i;
        previous = e.HlcTimestamp;
        if (s.save) {
            ASSERT_TRUE(state) << i;
            EXPECT_FALSE(tombstone) << i;
            EXPECT_EQ(*state, (SyncStateEntry{"ServiceGroup", id, e.HlcTimestamp, editor})) << i;
            EXPECT_EQ(e.Operation, SyncOperation::Upsert) << i;
            EXPECT_EQ(e.UpdatedBy, editor) << i;
            EXPECT_EQ(Text(e.Payload), Text(std::make_shared<const std::vector<std::uint8_t>>(
                                           changes::SyncJson::SerializeObject(g))))
                << i;
        } else {
            EXPECT_FALSE(state) << i;
            ASSERT_TRUE(tombstone) << i;
            EXPECT_EQ(*tombstone, (SyncTombstoneEntry{"ServiceGroup", id, e.HlcTimestamp, Guid()})) << i;
            EXPECT_EQ(e.Operation, SyncOperation::Delete) << i;
            EXPECT_EQ(e.UpdatedBy, Guid()) << i;
            EXPECT_FALSE(e.Payload) << i;
        }
        EXPECT_EQ(Count("SELECT (SELECT count(*) FROM sync_state) + (SELECT count(*) FROM sync_tombstone)"), 1) << i;
    }
}

TEST_F(ChangeTrackingTest, TheCreationInstantIsTheUtcTimeOfTheStamp) {
    const Instant before = SystemClock().UtcNow();
    SaveGroup(Group("5a5a5a5a-0000-0000-0000-000000000005", "East"));
    const Instant after = SystemClock().UtcNow();
    const auto outbox = repo.Changes().GetSyncOutbox();
    ASSERT_EQ(outbox.size(), 1u);
    EXPECT_EQ(outbox[0].CreatedAt.OffsetMinutes(), 0);
    EXPECT_GE(outbox[0].CreatedAt.UtcTicks(), before.UtcTicks());
    EXPECT_LE(outbox[0].CreatedAt.UtcTicks(), after.UtcTicks());
}

TEST_F(ChangeTrackingTest, AnUpsertStampWithoutEntityQueuesNoPayload) {
    {
        auto c = repo.Open();
        repo.Changes().StampUpsert(*c, "EmailTemplates", "email-templates", Guid());
    }
    const auto outbox = repo.Changes().GetSyncOutbox();
    ASSERT_EQ(outbox.size(), 1u);
    EXPECT_EQ(outbox[0].Operation, SyncOperation::Upsert);
    EXPECT_FALSE(outbox[0].Payload);
}

TEST_F(ChangeTrackingTest, AStampInsideARolledBackTransactionLeavesNothingButUsesItsClockValue) {
    std::int64_t used = 0;
    {
        auto c = repo.Open();
        db::Transaction tx(*c);
        repo.Changes().StampUpsert(*c, "ServiceGroup", "g", Guid());
        used = repo.Db().Hlc().Current();
    }  // rolled back
    EXPECT_EQ(Count("SELECT (SELECT count(*) FROM sync_state) + (SELECT count(*) FROM sync_outbox)"), 0);
    {
        auto c = repo.Open();
        repo.Changes().StampUpsert(*c, "ServiceGroup", "g", Guid());
    }
    ASSERT_TRUE(repo.Changes().GetSyncState("ServiceGroup", "g"));
    EXPECT_GT(repo.Changes().GetSyncState("ServiceGroup", "g")->HlcTimestamp, used);
}

TEST_F(ChangeTrackingTest, WithoutATransactionAFailedStampKeepsWhatRanBeforeIt) {
    {
        auto c = repo.Open();
        repo.Changes().StampDelete(*c, "ServiceGroup", "g", Guid());
    }
    FailOn("INSERT ON sync_state");
    {
        auto c = repo.Open();
        EXPECT_THROW(repo.Changes().StampUpsert(*c, "ServiceGroup", "g", Guid()), DatabaseError);
    }
    RemoveFault();
    // The tombstone removal ran by itself; nothing after the failing statement did.
    EXPECT_FALSE(repo.Changes().GetSyncTombstone("ServiceGroup", "g"));
    EXPECT_FALSE(repo.Changes().GetSyncState("ServiceGroup", "g"));
    ASSERT_EQ(repo.Changes().GetSyncOutbox().size(), 1u);
    EXPECT_EQ(repo.Changes().GetSyncOutbox()[0].Operation, SyncOperation::Delete);
}

TEST_F(ChangeTrackingTest, AnEntityThatCannotBeWrittenFailsTheStampBeforeItWrites) {
    repo.Changes().RecordLocalDelete("Person", "p", Guid());
    const auto outbox = Outbox();
    const std::int64_t clock = repo.Db().Hlc().Current();
    entities::Person p;
    p.Latitude = std::numeric_limits<double>::quiet_NaN();
    {
        auto c = repo.Open();
        EXPECT_THROW(repo.Changes().StampUpsert(*c, "Person", "p", Guid(), {}, p), ArgumentError);
    }
    EXPECT_TRUE(repo.Changes().GetSyncTombstone("Person", "p"));  // not even the tombstone removal ran
    EXPECT_FALSE(repo.Changes().GetSyncState("Person", "p"));
    EXPECT_EQ(Outbox(), outbox);
    EXPECT_GT(repo.Db().Hlc().Current(), clock);
}

// ---- Stand-alone stamps ----

TEST_F(ChangeTrackingTest, RecordLocalWritesTheWholeStamp) {
    entities::ServiceGroup g = Group("5a5a5a5a-0000-0000-0000-000000000005", "East");
    const Guid actor = G("99999999-0000-0000-0000-000000000009");
    repo.Changes().RecordLocalUpsert("ServiceGroup", ToText(g.Id), actor, g);
    auto state = repo.Changes().GetSyncState("ServiceGroup", ToText(g.Id));
    ASSERT_TRUE(state);
    EXPECT_EQ(state->UpdatedBy, actor);
    auto outbox = repo.Changes().GetSyncOutbox();
    ASSERT_EQ(outbox.size(), 1u);
    EXPECT_EQ(outbox[0].HlcTimestamp, state->HlcTimestamp);
    ASSERT_TRUE(outbox[0].Payload);

    repo.Changes().RecordLocalDelete("ServiceGroup", ToText(g.Id), Guid());
    EXPECT_FALSE(repo.Changes().GetSyncState("ServiceGroup", ToText(g.Id)));
    EXPECT_TRUE(repo.Changes().GetSyncTombstone("ServiceGroup", ToText(g.Id)));
    EXPECT_EQ(repo.Changes().GetSyncOutbox().at(0).Operation, SyncOperation::Delete);
    EXPECT_FALSE(GateTaken());
}

TEST_F(ChangeTrackingTest, RecordLocalIsAllOrNothing) {
    // Each fault strikes a later statement of the stamp; the earlier ones must be undone with it.
    struct Case {
        bool upsert;
        const char* fault;
    };
    const Case cases[] = {
        {true, "INSERT ON sync_state"},   // after the tombstone removal
        {true, "INSERT ON sync_outbox"},  // after the removal and the state write
        {false, "INSERT ON sync_tombstone"},
        {false, "INSERT ON sync_outbox"},
    };
    for (const Case& k : cases) {
        // The key starts in the opposite state, with that stamp's entry pending.
        if (k.upsert)
            repo.Changes().RecordLocalDelete("ServiceGroup", "g", Guid());
        else
            repo.Changes().RecordLocalUpsert("ServiceGroup", "g", Guid(), {});
        const auto outboxBefore = Outbox();
        const auto stateBefore = repo.Changes().GetSyncState("ServiceGroup", "g");
        const auto tombstoneBefore = repo.Changes().GetSyncTombstone("ServiceGroup", "g");
        const std::int64_t clockBefore = repo.Db().Hlc().Current();

        FailOn(k.fault);
        if (k.upsert)
            EXPECT_THROW(repo.Changes().RecordLocalUpsert("ServiceGroup", "g", G("99999999-0000-0000-0000-000000000009"),
                                                Group("5a5a5a5a-0000-0000-0000-000000000005", "East")),
                         DatabaseError)
                << k.fault;
        else
            EXPECT_THROW(repo.Changes().RecordLocalDelete("ServiceGroup", "g", Guid()), DatabaseError) << k.fault;
        EXPECT_FALSE(GateTaken()) << k.fault;
        RemoveFault();

        EXPECT_EQ(Outbox(), outboxBefore) << k.fault;
        EXPECT_EQ(repo.Changes().GetSyncState("ServiceGroup", "g"), stateBefore) << k.fault;
        EXPECT_EQ(repo.Changes().GetSyncTombstone("ServiceGroup", "g"), tombstoneBefore) << k.fault;
        EXPECT_GT(repo.Db().Hlc().Current(), clockBefore) << k.fault;  // the drawn value is not given back
    }
}

TEST_F(ChangeTrackingTest, RecordLocalUnderSuppressionWritesNothing) {
    auto suppression = repo.Changes().SuppressSyncStamping();
    const std::int64_t clock = repo.Db().Hlc().Current();
    repo.Changes().RecordLocalUpsert("ServiceGroup", "g", Guid(), {});
    repo.Changes().RecordLocalDelete("ServiceGroup", "h", Guid());
    EXPECT_EQ(repo.Db().Hlc().Current(), clock);
    EXPECT_TRUE(repo.Changes().GetSyncOutbox().empty());
    EXPECT_FALSE(GateTaken());
}

TEST_F(ChangeTrackingTest, ASuppressionIsOneSwitchForItsThread) {
    std::optional<ChangeLog::StampSuppression> first(repo.Changes().SuppressSyncStamping());
    std::optional<ChangeLog::StampSuppression> second(repo.Changes().SuppressSyncStamping());
    second.reset();  // ends it, although the first guard is still held
    EXPECT_FALSE(repo.Changes().IsStampingSuppressed());
    first.reset();
    EXPECT_FALSE(repo.Changes().IsStampingSuppressed());
    SaveGroup(Group("5a5a5a5a-0000-0000-0000-000000000005", "East"));
    EXPECT_EQ(repo.Changes().GetSyncOutbox().size(), 1u);
}

// ---- Clock seed at open ----

TEST_F(ChangeTrackingTest, TheClockStartsAboveEveryStoredValue) {
    EXPECT_EQ(repo.Db().Hlc().Current(), 0);  // nothing stored yet
    // A value far ahead of the wall clock, so that the first stamp must count on from it.
    const std::int64_t ahead = (changes::HlcClock::SystemWallMillis() + 10LL * 24 * 3600 * 1000) << 16;
    const char* tables[] = {"sync_state", "sync_tombstone", "sync_outbox"};
    for (std::size_t i = 0; i < std::size(tables); ++i) {
        const std::int64_t h = ahead + static_cast<std::int64_t>(i) * 1000;
        const std::string table = tables[i];
        if (table == "sync_outbox")
            Run("INSERT INTO sync_outbox VALUES ('T', 'k', 'Upsert', @H, @A, @C, NULL)",
                {{"@H", static_cast<long long>(h)}, {"@A", ToText(Guid())}, {"@C", ToText(SystemClock().UtcNow())}});
        else
            Run("INSERT INTO " + table + " VALUES ('T', 'k', @H, @A)",
                {{"@H", static_cast<long long>(h)}, {"@A", ToText(Guid())}});

        SqliteRidedorudureRepository reopened(file, test::MakeKey(5), true);
        reopened.Initialize();
        EXPECT_EQ(reopened.Db().Hlc().Current(), h) << table;
        {
            auto c = reopened.Open();
            reopened.Changes().StampUpsert(*c, "ServiceGroup", "g", Guid());
        }
        EXPECT_EQ(reopened.Changes().GetSyncState("ServiceGroup", "g")->HlcTimestamp, h + 1) << table;
    }
}
}  // namespace
}  // namespace tavrel::core::storage
