/*
 * Checks that a database of an older layout is brought to the current one without losing data, and
 * that a repeated pass does not redo finished work. MigrationTest runs the real catalogue on a
 * file built without the later columns and compares it with a freshly created one. MechanismTest
 * runs small hand-made steps on a one-table memory database, to pin down what each kind of step
 * does. Both rely on MigrationStats: Probes counts the column checks, Statements the SQL that was
 * run. A new column in the catalogue therefore changes the list below and the expected counts.
 */
#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "core/common/errors.h"
#include "core/storage/schema/migration.h"
#include "core/storage/schema/schema.h"
#include "core/storage/text/value_text.h"
#include "storage_test_support.h"

namespace tavrel::core::storage {
namespace {

using test::MakeKey;

// The columns that databases of older layouts lack, by table; these are what the migration must add.
const std::map<std::string, std::vector<std::string_view>>& LaterColumns() {
    // These 90 names are the 88 columns added one by one plus SpecialLabel and PartType, which the
    // two moves bring in. A name left out here would be created with the old table, and its
    // migration step would go untested.
    static const std::map<std::string, std::vector<std::string_view>> m = {
        {"AssignmentSlot", {"SlotTemplateId"}},
        {"PublicTalkMeeting",
         {"SpeakerNameOverride", "OutlineTitleOverride", "HostRequestId", "HostRequestStatus", "HostResponseNote",
          "SpecialLabel"}},
        {"Territory",
         {"CityArea", "Category", "AssignmentType", "Visibility", "Link1", "Link2", "DoNotCalls", "PublisherNotes"}},
        {"Person",
         {"FirstName", "LastName", "DateOfBirth", "MobilePhone", "Address", "Notes", "IsElderly", "IsChild",
          "IsDeaf", "IsBlind", "IsImprisoned", "Privilege", "PioneerStatus", "BaptismDate", "RidedorudureNotes",
          "ServiceGroupId", "GroupRole", "PublicTalkOutlineNumbers", "PublicTalkIntervalWeeks", "TaskMeetingScope",
          "ShepherdingVisitDate", "EmergencyNotes", "CanHostDisasterVictims", "EmergencyContactConsent",
          "CanHostFieldService", "CanSpeakElsewhere", "CanUseMobileApp", "IsRegularPublisher", "IsClmStudent",
          "IsRemoved", "RemovedDate", "FamilyStatus", "Latitude", "Longitude"}},
        {"ScheduleEvent", {"UpdatedAt", "UpdatedBy"}},
        {"NoticeBoardAttachment", {"DriveLink"}},
        {"RidedorudureMeetingSchedule", {"HorizonDays"}},
        {"DutyType", {"Section"}},
        {"Notification", {"ResponseOptions", "ResponseChoice", "ResponseDeadline", "BatchId"}},
        {"Speaker", {"Phone", "Mobile", "Email", "TalkNumbers", "Privilege"}},
        {"LifeAndMinistryPart", {"PartType", "AssigneeNote", "AssistantNote"}},
        {"LifeAndMinistryMeeting", {"ChairmanNote", "OpeningPrayerNote", "ClosingPrayerNote"}},
        {"FieldServiceAssignment", {"TechnicianId", "Note", "Published", "GroupId", "Combined", "HostIsKingdomHall"}},
        {"FieldServiceMeetingTime", {"Location"}},
        {"NoticeBoardItem", {"Link"}},
        {"RidedorudureEvent",
         {"CircuitOverseerName", "CircuitOverseerSpouseName", "ServiceTalkTitle", "PublicTalkTitle",
          "ConcludingTalkTitle", "FieldServicePlan", "LunchPlan", "OutreachPlan", "PioneerMeeting", "EldersMeeting"}},
        {"FieldServiceActivity", {"BibleStudies", "CreditMinutes"}},
        {"RidedorudureProfile", {"RequireAssignmentConfirmations"}},
    };
    return m;
}

using ColumnInfo = std::tuple<std::string, int, std::string, int>;  // type, not null, default, key

// Reads a table's columns by name and leaves out their position: ADD COLUMN appends at the end, so
// a migrated table may hold the same columns in another order than a new one. A missing default is
// stored as empty text.
std::map<std::string, ColumnInfo> Columns(db::Connection& c, std::string_view table) {
    std::map<std::string, ColumnInfo> out;
    auto row = c.Query("PRAGMA table_info(" + db::QuoteIdentifier(table) + ")");
    while (row.Step())
        out[row.GetString(1)] = {row.GetString(2), row.GetInt32(3), row.IsNull(4) ? "" : row.GetString(4),
                                 row.GetInt32(5)};
    return out;
}

class MigrationTest : public ::testing::Test {
protected:
    // A database of the oldest layout, with rows that the follow-ups and moves act on.
    void BuildOldDatabase() {
        db::Connection c = test::OpenRaw(old, MakeKey(1));
        // CreateTableSql works from the current schema and leaves out the columns passed as its
        // second argument, so the old layout follows later changes to the other columns.
        for (const auto& [table, later] : LaterColumns()) c.Execute(CreateTableSql(SchemaTable(table), later));
        // Lacks no column, so it is not in the map, but the follow-up for CanUseMobileApp needs
        // its rows.
        c.Execute(CreateTableSql(SchemaTable("MobileAppUser")));
        // The two ALTER statements put back the older columns that the moves read, which the
        // current schema no longer has. The rows cover the cases checked later: three event types,
        // four duty categories, and two persons of whom only 'b' is a mobile app user.
        c.ExecuteScript(R"(
            ALTER TABLE "PublicTalkMeeting" ADD COLUMN "Label" TEXT;
            ALTER TABLE "LifeAndMinistryPart" ADD COLUMN "AssignmentType" TEXT;
            INSERT INTO "RidedorudureMeetingSchedule" ("EventType", "UpdatedAt", "UpdatedBy")
                VALUES (0, 'u', 'b'), (1, 'u', 'b'), (2, 'u', 'b');
            INSERT INTO "DutyType" ("Id", "Name", "Category", "AllowedRoles", "AllowedGenders")
                VALUES ('d0', 'n', 0, '', ''), ('d1', 'n', 1, '', ''), ('d2', 'n', 2, '', ''), ('d3', 'n', 3, '', '');
            INSERT INTO "LifeAndMinistryPart" ("Id", "WeekStart", "Title", "AssignmentType")
                VALUES ('p1', '2024-03-04', 'Reading', 'Bible reading');
            INSERT INTO "PublicTalkMeeting" ("Date", "Label", "UpdatedAt", "UpdatedBy")
                VALUES ('2024-03-10', 'Memorial', 'u', 'b');
            INSERT INTO "Person" ("Id", "DisplayName", "FullName", "RidedorudureRoles", "CreatedAt", "UpdatedAt",
                                  "UpdatedBy") VALUES ('a', 'A', 'A', '', 'c', 'u', 'b'), ('b', 'B', 'B', '', 'c', 'u', 'b');
            INSERT INTO "MobileAppUser" ("PersonId", "UpdatedAt", "UpdatedBy") VALUES ('b', 'u', 'b');
            INSERT INTO "ScheduleEvent" ("Id", "Date", "EventType") VALUES ('e', '2024-03-10', 1);
        )");
    }

    // Must stay ahead of the two paths, because members are initialized in the order of
    // declaration and both are built from it.
    tavrel::test::TempDir dir;
    std::filesystem::path old = dir / "old.db";
    std::filesystem::path fresh = dir / "fresh.db";
};

TEST_F(MigrationTest, OldDatabaseReachesTheCurrentLayoutAndKeepsItsData) {
    BuildOldDatabase();
    SqliteRidedorudureRepository(old, MakeKey(1), true).Initialize();
    SqliteRidedorudureRepository(fresh, MakeKey(1), true).Initialize();
    SqliteRidedorudureRepository::ClearAllPools();

    db::Connection migrated = test::OpenRaw(old, MakeKey(1));
    db::Connection current = test::OpenRaw(fresh, MakeKey(1));
    for (const TableDef& t : SchemaTables()) {
        auto want = Columns(current, t.Name);
        auto got = Columns(migrated, t.Name);
        // The older columns of the two moves stay in place.
        if (t.Name == "PublicTalkMeeting") {
            // erase returns 1 only if the column was there, so this checks that it was kept and
            // also takes it out of the comparison below.
            EXPECT_EQ(got.erase("Label"), 1u);
        }
        if (t.Name == "LifeAndMinistryPart") {
            EXPECT_EQ(got.erase("AssignmentType"), 1u);
        }
        EXPECT_EQ(got, want) << t.Name;
    }

    // Collects the first column of a result in row order; the queries sort, so that the lists can
    // be compared by position.
    auto ints = [&](const std::string& sql) {
        std::vector<std::int64_t> v;
        auto row = migrated.Query(sql);
        while (row.Step()) v.push_back(row.GetInt64(0));
        return v;
    };
    // Event types 0, 1 and 2, in that order.
    EXPECT_EQ(ints(R"(SELECT "HorizonDays" FROM "RidedorudureMeetingSchedule" ORDER BY "EventType")"),
              (std::vector<std::int64_t>{90, 548, 0}));
    // Categories 0 to 3 become sections 5, 6, 4 and 5. Two categories share a section, so the
    // category cannot be worked out from it.
    EXPECT_EQ(ints(R"(SELECT "Section" FROM "DutyType" ORDER BY "Category")"),
              (std::vector<std::int64_t>{5, 6, 4, 5}));
    // 'a' has no row in MobileAppUser and gets 0; 'b' has one and gets 1.
    EXPECT_EQ(ints(R"(SELECT "CanUseMobileApp" FROM "Person" ORDER BY "Id")"), (std::vector<std::int64_t>{0, 1}));
    EXPECT_EQ(migrated.Scalar(R"(SELECT "PartType" FROM "LifeAndMinistryPart")").AsText(), "Bible reading");
    EXPECT_EQ(migrated.Scalar(R"(SELECT "SpecialLabel" FROM "PublicTalkMeeting")").AsText(), "Memorial");
    auto event = migrated.Query(R"(SELECT "UpdatedAt", "UpdatedBy" FROM "ScheduleEvent")");
    ASSERT_TRUE(event.Step());
    // This row was written before the two columns existed, so it shows what the migration gives to
    // old rows. That value must be readable as an empty time and an empty id, not raise an error.
    EXPECT_EQ(ReadDateTimeOffset(event, 0), Instant());
    EXPECT_EQ(ReadGuid(event, 1), Guid());
}

TEST_F(MigrationTest, FirstPassRunsEveryStepAndTheNextRunsOnlyThePlainStatement) {
    BuildOldDatabase();
    db::Connection c = test::OpenRaw(old, MakeKey(1));
    // BuildOldDatabase creates only some of the tables. The script supplies the rest and must
    // leave the existing ones as they are, or the counts below would drop.
    c.ExecuteScript(SchemaScript());
    MigrationStats first = RunMigration(c, MigrationCatalogue());
    EXPECT_EQ(first.Statements, 96);  // 88 added columns, 5 follow-ups, 2 moves, the plain statement
    // One probe for each of the 88 added columns and two for each of the 2 moves: 88 + 4 = 92.
    EXPECT_EQ(first.Probes, 92);
    MigrationStats second = RunMigration(c, MigrationCatalogue());
    EXPECT_EQ(second.Statements, 1);
    // Still 92, since the older columns stay in place and each move therefore makes its second
    // probe again.
    EXPECT_EQ(second.Probes, 92);

    db::Connection n = test::OpenRaw(fresh, MakeKey(1));
    n.ExecuteScript(SchemaScript());
    MigrationStats onNew = RunMigration(n, MigrationCatalogue());
    EXPECT_EQ(onNew.Statements, 1);
    EXPECT_EQ(onNew.Probes, 90);  // the older column of each move is absent, so its second probe never runs
}

TEST_F(MigrationTest, FollowUpsAreNotRerunAfterTheColumnExists) {
    BuildOldDatabase();
    SqliteRidedorudureRepository repo(old, MakeKey(1), true);
    repo.Initialize();
    // 30 is none of the values the first pass leaves (90, 548 and 0). The second Initialize finds
    // the column present, so the follow-ups that belong to its add must not overwrite the setting.
    repo.Open()->Execute(R"(UPDATE "RidedorudureMeetingSchedule" SET "HorizonDays" = 30)");
    repo.Initialize();
    EXPECT_EQ(repo.Open()->Scalar(R"(SELECT min("HorizonDays") FROM "RidedorudureMeetingSchedule")").AsInteger(), 30);
}

// ---- The mechanism, on a small table ----

MigrationStep AddStep(std::string column, std::vector<MigrationStatement> followUps = {}) {
    MigrationStep s;
    s.StepKind = MigrationStep::Kind::ProbeAndAdd;
    s.Table = "t";
    s.Column = column;
    // SQLite accepts a NOT NULL column on an existing table only with a default that is not null;
    // the row already in t reads 0 afterwards.
    s.Sql = "ALTER TABLE t ADD COLUMN " + column + " INTEGER NOT NULL DEFAULT 0";
    s.FollowUps = std::move(followUps);
    return s;
}

// Makes a step that goes through a list of column names. Prefix, name and Suffix join into one
// statement, for "b" giving ALTER TABLE t ADD COLUMN b TEXT. For ChosenLoop the tests also set
// Cases and, where wanted, Fallback.
MigrationStep LoopStep(MigrationStep::Kind kind, std::vector<std::string> names) {
    MigrationStep s;
    s.StepKind = kind;
    s.Table = "t";
    s.Names = std::move(names);
    s.Prefix = "ALTER TABLE t ADD COLUMN ";
    s.Suffix = " TEXT";
    return s;
}

// table_info lists columns in table order, so this shows the order in which they were added.
std::vector<std::string> ColumnOrder(db::Connection& c) {
    std::vector<std::string> names;
    auto row = c.Query("PRAGMA table_info(t)");
    while (row.Step()) names.push_back(row.GetString(1));
    return names;
}

class MechanismTest : public ::testing::Test {
protected:
    // The connection is declared further down but is already open when this body runs. The memory
    // database lives only as long as that connection, so each test starts with one table and one
    // row.
    MechanismTest() {
        c.Execute("CREATE TABLE t (a INTEGER)");
        c.Execute("INSERT INTO t VALUES (1)");
    }
    db::Connection c = db::Connection::OpenPlain(":memory:");
};

TEST_F(MechanismTest, AColumnAndItsFollowUpsCommitTogether) {
    // The add and the first update succeed before the second update fails on a table that does not
    // exist, so both have to be rolled back.
    std::vector<MigrationStep> broken = {AddStep("b", {{"UPDATE t SET b = 7", {}}, {"UPDATE missing SET x = 1", {}}})};
    EXPECT_THROW(RunMigration(c, broken), DatabaseError);
    EXPECT_FALSE(c.ColumnExists("t", "b"));  // so the next pass runs the add and its follow-ups again

    std::vector<MigrationStep> fixed = {
        AddStep("b", {{"UPDATE t SET b = @v WHERE a = @a", {{"@v", 7}, {"@a", 1}}}, {"UPDATE t SET b = b * 2", {}}})};
    // One add and two follow-ups. The new column goes from 0 to 7 to 14; run the other way round,
    // the follow-ups would leave 7.
    EXPECT_EQ(RunMigration(c, fixed).Statements, 3);
    EXPECT_EQ(c.Scalar("SELECT b FROM t").AsInteger(), 14);
    // The column is there now, so neither the add nor its follow-ups run. Doubling again would
    // give 28.
    EXPECT_EQ(RunMigration(c, fixed).Statements, 0);
}

TEST_F(MechanismTest, ChosenListUsesCasesThenTheFallbackAndFailsWithoutOne) {
    MigrationStep chosen = LoopStep(MigrationStep::Kind::ChosenLoop, {"b", "c"});
    chosen.Cases = {{"b", "ALTER TABLE t ADD COLUMN b TEXT"}};
    // Used for "c", which has no case. It is a complete statement, not a pattern that the name is
    // put into.
    chosen.Fallback = "ALTER TABLE t ADD COLUMN c TEXT";
    EXPECT_EQ(RunMigration(c, std::vector{chosen}).Statements, 2);
    EXPECT_EQ(ColumnOrder(c), (std::vector<std::string>{"a", "b", "c"}));

    MigrationStep strict = LoopStep(MigrationStep::Kind::ChosenLoop, {"d", "e", "f"});
    // "e" has neither a case nor a fallback, so the step throws there and "f" is never reached,
    // although it has a case.
    strict.Cases = {{"d", "ALTER TABLE t ADD COLUMN d TEXT"}, {"f", "ALTER TABLE t ADD COLUMN f TEXT"}};
    try {
        RunMigration(c, std::vector{strict});
        FAIL();
    } catch (const InvalidOperationError& e) {
        EXPECT_EQ(std::string(e.what()), std::string(kUnmatchedColumnMessage) + "e");
    }
    // The failure does not undo names handled earlier in the same list.
    EXPECT_TRUE(c.ColumnExists("t", "d"));
    EXPECT_FALSE(c.ColumnExists("t", "f"));
}

TEST_F(MechanismTest, BuiltListAddsOnlyTheMissingNamesInOrder) {
    c.Execute("ALTER TABLE t ADD COLUMN c TEXT");
    MigrationStats s = RunMigration(c, std::vector{LoopStep(MigrationStep::Kind::BuiltLoop, {"b", "c", "d"})});
    // Each name is probed, but only "b" and "d" lead to a statement, as "c" is already there.
    EXPECT_EQ(s.Probes, 3);
    EXPECT_EQ(s.Statements, 2);
    // "c" was added by hand before the run and so stays ahead of "b".
    EXPECT_EQ(ColumnOrder(c), (std::vector<std::string>{"a", "c", "b", "d"}));
}

TEST_F(MechanismTest, DoubleProbeRunsOnlyFromTheOlderToTheNewerLayout) {
    MigrationStep move;
    move.StepKind = MigrationStep::Kind::DoubleProbe;
    move.Table = "t";
    move.Column = "old";
    move.SecondColumn = "new";
    // Two SQL statements, but the run below counts them as one. They must stay in this order, as
    // the update writes the column that the first one adds.
    move.Sql = "ALTER TABLE t ADD COLUMN new TEXT; UPDATE t SET new = old;";
    std::vector steps{move};

    MigrationStats neither = RunMigration(c, steps);
    // Without the older column there is nothing to move, so the second probe is skipped.
    EXPECT_EQ(std::tie(neither.Probes, neither.Statements), std::make_tuple(1, 0));
    c.Execute("ALTER TABLE t ADD COLUMN old TEXT");
    c.Execute("UPDATE t SET old = 'kept'");
    MigrationStats moved = RunMigration(c, steps);
    // The older column is present and the newer one absent, the one combination in which the move
    // runs.
    EXPECT_EQ(std::tie(moved.Probes, moved.Statements), std::make_tuple(2, 1));
    EXPECT_EQ(c.Scalar("SELECT new FROM t").AsText(), "kept");
    MigrationStats both = RunMigration(c, steps);
    // Both columns exist, so the move is finished. Running it again would fail on the duplicate
    // column.
    EXPECT_EQ(std::tie(both.Probes, both.Statements), std::make_tuple(2, 0));
}

TEST_F(MechanismTest, AFailureKeepsEarlierStepsAndTheNextPassResumesThere) {
    MigrationStep failing;
    failing.StepKind = MigrationStep::Kind::Plain;
    failing.Sql = "UPDATE missing SET x = 1";
    // The middle step fails: "b" was committed before it, and "c" behind it is not tried.
    EXPECT_THROW(RunMigration(c, std::vector{AddStep("b"), failing, AddStep("c")}), DatabaseError);
    EXPECT_TRUE(c.ColumnExists("t", "b"));
    EXPECT_FALSE(c.ColumnExists("t", "c"));
    // Only "c" is added; the probe for "b" finds it in place from the failed pass.
    EXPECT_EQ(RunMigration(c, std::vector{AddStep("b"), AddStep("c")}).Statements, 1);
}

TEST_F(MechanismTest, CancelledTokenStopsAtTheFirstProbe) {
    std::stop_source stop;
    stop.request_stop();
    // The stop was requested before the run began, so it must throw without changing the table.
    EXPECT_THROW(RunMigration(c, std::vector{AddStep("b")}, stop.get_token()), OperationCanceledError);
    EXPECT_FALSE(c.ColumnExists("t", "b"));
}

}  // namespace
}  // namespace tavrel::core::storage
