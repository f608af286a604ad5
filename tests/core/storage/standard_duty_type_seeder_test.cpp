/*
 * Tests the seeder that stores the 39 catalogue duty types under ids derived from section and
 * name, and that merges older copies of them onto those ids. SeederTest supplies helpers to write
 * rows and to take a text snapshot of duty types and change records. SeederMergeTest adds a
 * database with duplicate duties and references to them, and clears the change records last, so
 * whatever is recorded afterwards comes from the run under test. Several tests run the seeder a
 * second time and compare snapshots, because a repeated run must write nothing.
 */
#include "core/storage/standard_duty_type_seeder.h"

#include <gtest/gtest.h>

#include <set>
#include <unordered_set>

#include "core/common/errors.h"
#include "core/entities/standard_duty_catalog.h"
#include "core/common/deterministic_guid.h"
#include "core/storage/frames/row_writer.h"
#include "core/storage/text/value_text.h"
#include "support/repository_fixture.h"

namespace tavrel::core::storage {
namespace {

using entities::DutyCategory;
using entities::DutySection;
using entities::DutyType;
using entities::StandardDutyCatalog;
namespace Seeder = StandardDutyTypeSeeder;
namespace names = entities::standard_duty_names;

// Stored as text and compared as text after a move, so a renewed or reformatted timestamp would
// fail the comparison.
const std::string kWhen = "2024-03-09T19:05:00.0000000+01:00";

Guid IdOf(DutySection section, std::string_view name) { return Seeder::DeterministicId(section, name); }

class SeederTest : public tavrel::test::RepositoryFixture {
protected:
    // Stores a duty through the repository and returns the object as it was built here, not as
    // read back. The eligibility rule is present but empty, so callers may dereference it and add
    // to it; such a change needs another save.
    DutyType SaveDuty(const Guid& id, DutySection section, std::string name, DutyCategory category = {}) {
        DutyType d;
        d.Id = id;
        d.Name = std::move(name);
        d.Section = section;
        d.Category = category;
        d.EligibilityRule = entities::EligibilityRule();
        repo.Duties().SaveDutyType(d);
        return d;
    }
    // Writes one row with UpsertRow on a handle opened for this call. A second row with the same
    // key would replace the first instead of adding to it.
    void Put(std::string_view table, const db::Params& row) {
        auto c = repo.Open();
        UpsertRow(*c, table, row);
    }
    // The stored duty types and every change record, to compare before and after a run.
    std::string Snapshot() {
        // Duty types are ordered by rowid, so a row that was deleted and inserted again can show
        // up as a difference. The change records are ordered by entity and carry their clock
        // timestamps, so rewriting a record with equal content is noticed too.
        return Rows("SELECT * FROM DutyType ORDER BY rowid") + "/" +
               Rows("SELECT EntityType, EntityId, HlcTimestamp, UpdatedBy FROM sync_state ORDER BY 1, 2") +
               "/" +
               Rows(
                   "SELECT EntityType, EntityId, HlcTimestamp, DeletedBy FROM sync_tombstone ORDER BY 1, 2") +
               "/" +
               Rows(
                   "SELECT EntityType, EntityId, Operation, HlcTimestamp, CreatedAt FROM sync_outbox ORDER "
                   "BY 1, 2");
    }
};

TEST_F(SeederTest, TheIdDependsOnTheSectionAndTheTrimmedNameOnly) {
    // The hashed text is "DutyType:", the number of the section, "|" and the trimmed name;
    // MidweekTreasures has the number 0. Any change to this format gives every standard duty a new
    // id, and stored databases would no longer match.
    EXPECT_EQ(IdOf(DutySection::MidweekTreasures, "Chairman"),
              DeterministicGuid::Create("DutyType:0|Chairman"));
    // Trimming covers the space and tab in front as well as the no-break space at the end.
    EXPECT_EQ(IdOf(DutySection::MidweekTreasures, " \tChairman\u00a0"),
              IdOf(DutySection::MidweekTreasures, "Chairman"));
    EXPECT_NE(IdOf(DutySection::Weekend, "Chairman"), IdOf(DutySection::MidweekTreasures, "Chairman"));
    // Letter case counts, so "chairman" has another id; the merge tests rely on this with their
    // lowerCase duty.
    EXPECT_NE(IdOf(DutySection::MidweekTreasures, "chairman"),
              IdOf(DutySection::MidweekTreasures, "Chairman"));
    // Two catalogue entries with the same id would collapse in the set and make it smaller than
    // 39.
    std::unordered_set<Guid> ids;
    for (const auto& d : StandardDutyCatalog::Items()) ids.insert(IdOf(d.Section, d.Name));
    EXPECT_EQ(ids.size(), 39u);
}

TEST_F(SeederTest, AnEmptyDatabaseGetsTheCatalogueOnItsIds) {
    // The seeder is not called directly here: initialising the repository has to bring the
    // catalogue in by itself.
    InitializeRepository(repo);
    const auto stored = repo.Duties().GetAllDutyTypes();
    const auto& items = StandardDutyCatalog::Items();
    // An assertion that stops the test, because the loop below indexes the stored list by
    // catalogue position.
    ASSERT_EQ(stored.size(), items.size());
    // Indexed by the numeric value of the section, so the entries must stay in the order of the
    // DutySection values. The first four sections share the category Program.
    const DutyCategory categoryOfSection[] = {
        DutyCategory::Program,      DutyCategory::Program,      DutyCategory::Program, DutyCategory::Program,
        DutyCategory::FieldService, DutyCategory::MeetingTasks, DutyCategory::Cleaning};
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Compares position by position, so the stored duties must also come back in catalogue
        // order.
        const DutyType& d = stored[i];
        EXPECT_EQ(d.Id, IdOf(items[i].Section, items[i].Name)) << i;
        EXPECT_EQ(d.Name, items[i].Name);
        EXPECT_EQ(d.Section, items[i].Section);
        EXPECT_EQ(d.Category, categoryOfSection[static_cast<int>(items[i].Section)]) << i;
        // The rule must exist, since it is dereferenced, yet restrict neither role nor gender.
        EXPECT_TRUE(d.EligibilityRule->AllowedRoles.empty() && d.EligibilityRule->AllowedGenders.empty());
        EXPECT_FALSE(d.RecurrencePattern);
    }
    // The name occurs in two sections, which is why a name alone cannot identify a standard duty.
    EXPECT_EQ(Count("SELECT count(*) FROM DutyType WHERE Name = 'Chairman'"), 2);
    EXPECT_EQ(
        Count("SELECT count(*) FROM sync_outbox WHERE EntityType = 'DutyType' AND Operation = 'Upsert'"), 39);
}

TEST_F(SeederTest, ASecondOpenReadsAndWritesNothingMore) {
    InitializeRepository(repo);
    const std::string before = Snapshot();
    // The clock reading is compared besides the rows, because a run that drew a timestamp without
    // storing anything would leave the snapshot equal but move the clock.
    const auto clockBefore = repo.Db().Hlc().Current();
    // A second repository on the same database file and key, opened while the first one still
    // exists.
    SqliteRidedorudureRepository second(DatabasePath(), DatabaseKey(), true);
    InitializeRepository(second);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(second.Db().Hlc().Current(), clockBefore);
}

// A database of an older installation: standard duties stored under ids of their own, some more than once,
// with references to every copy.
class SeederMergeTest : public SeederTest {
protected:
    void SetUp() override {
        DutyType x1;
        x1.Id = chairman1;
        x1.Name = "Chairman";
        x1.Section = DutySection::MidweekTreasures;
        // Differs from Program, the category the catalogue gives this section. Together with the
        // role and the recurrence it shows whether the merged row took its fields from this copy
        // or from the catalogue.
        x1.Category = DutyCategory::FieldService;
        x1.EligibilityRule = entities::EligibilityRule();
        x1.EligibilityRule->AllowedRoles = {entities::RidedorudureRole(4)};
        x1.RecurrencePattern = "monthly";
        repo.Duties().SaveDutyType(x1);
        // Stored before the row on the standard id, so a merge that simply kept the oldest row
        // would keep the wrong one.
        SaveDuty(attendant1, DutySection::MeetingTasks, "Attendant");
        DutyType kept = SaveDuty(attendantId, DutySection::MeetingTasks, "Attendant", DutyCategory::Program);
        kept.EligibilityRule->AllowedGenders = {entities::Gender(1)};
        repo.Duties().SaveDutyType(kept);
        SaveDuty(chairman2, DutySection::MidweekTreasures, "Chairman");
        SaveDuty(attendant3, DutySection::MeetingTasks, "Attendant");
        // Two duties with equal name and section that are not in the catalogue; both must survive,
        // since duplicates are merged for standard duties only.
        SaveDuty(custom1, DutySection::MidweekLiving, "Custom duty");
        SaveDuty(custom2, DutySection::MidweekLiving, "Custom duty");
        SaveDuty(lowerCase, DutySection::MidweekTreasures, "chairman");

        // p3 is linked to a copy and to the standard row alike. Moving the first link would
        // produce one that exists already, so the two must end as one.
        for (auto [person, duty] : {std::pair{p1, chairman1},
                                    {p2, chairman2},
                                    {p3, attendant1},
                                    {p3, attendantId},
                                    {p4, lowerCase}})
            Put("PersonDutyTypeAssignment", {{"@PersonId", ToText(person)}, {"@DutyTypeId", ToText(duty)}});
        // On this date pa and pb both hold position 1, under different attendant ids. After the
        // merge pb keeps 1 because that row already has the standard id. pa moves to 2, which is
        // still free under that id, and pc, coming from attendant3 with position 2, finds it taken
        // and moves on to 3.
        Task("2024-05-06", attendant1, 1, pa);
        Task("2024-05-06", attendantId, 1, pb);
        Task("2024-05-06", attendant3, 2, pc);
        // Here both rows name the same person at the same position, so the copy is dropped instead
        // of moving up to position 2.
        Task("2024-05-13", attendant3, 1, pb);
        Task("2024-05-13", attendantId, 1, pb);
        Task("2024-05-20", chairman2, 1, pd);
        Put("CleaningAssignment", {{"@WeekStart", "2024-05-06"},
                                   {"@DutyTypeId", ToText(chairman1)},
                                   {"@ServiceGroupId", ToText(group)},
                                   {"@UpdatedAt", kWhen},
                                   {"@UpdatedBy", ToText(editor)}});
        // One template points at a copy and must follow it to the standard id; the other points at
        // a duty outside the catalogue and must stay.
        Template(template1, chairman2);
        Template(template2, lowerCase);
        Put("ScheduleEvent", {{"@Id", ToText(event)},
                              {"@Date", "2024-05-06"},
                              {"@EventType", 0},
                              {"@UpdatedAt", kWhen},
                              {"@UpdatedBy", ToText(editor)}});
        // Two slots use different attendant copies and the third a custom duty, so after the merge
        // the first two share one duty type and the third is unchanged.
        Slot(slot1, attendant1);
        Slot(slot2, attendant3);
        Slot(slot3, custom1);
        // Must come last: it drops the change records left by the writes above, so the counts in
        // the tests see the seeder's records alone.
        Exec("DELETE FROM sync_state; DELETE FROM sync_tombstone; DELETE FROM sync_outbox;");
    }

    // The duty type is part of what identifies a task, along with date and position, so moving a
    // task to another duty can collide with an existing one. The fixed timestamp and editor show
    // whether a move keeps the original stamp.
    void Task(const char* date, const Guid& duty, int position, const Guid& person) {
        Put("MeetingTaskAssignment", {{"@Date", date},
                                      {"@DutyTypeId", ToText(duty)},
                                      {"@Position", position},
                                      {"@PersonId", ToText(person)},
                                      {"@UpdatedAt", kWhen},
                                      {"@UpdatedBy", ToText(editor)}});
    }
    // The fixed values, among them order 3 and the inactive flag 0, reappear in the expected text
    // "1 3 1 2 0"; a move that rebuilt the row and lost a column would show there.
    void Template(const Guid& id, const Guid& duty) {
        Put("SlotTemplate", {{"@Id", ToText(id)},
                             {"@EventType", 1},
                             {"@DutyTypeId", ToText(duty)},
                             {"@OrderIndex", 3},
                             {"@CadenceKind", 1},
                             {"@CadenceWeekOfMonth", 2},
                             {"@IsActive", 0},
                             {"@UpdatedAt", kWhen},
                             {"@UpdatedBy", ToText(editor)}});
    }
    // A slot is identified by its own id, so several slots may end on the same duty type without
    // the collisions that tasks can have.
    void Slot(const Guid& id, const Guid& duty) {
        Put("AssignmentSlot", {{"@Id", ToText(id)},
                               {"@ScheduleEventId", ToText(event)},
                               {"@DutyTypeId", ToText(duty)},
                               {"@AssignedPersonId", ToText(pa)},
                               {"@Status", 1},
                               {"@Notes", db::Null},
                               {"@SlotTemplateId", db::Null}});
    }
    // The ids are random, so expected texts cannot spell them out; this gives each a stable name
    // instead. An id not in the list, such as the editor's, comes back as its plain text, which is
    // why the queries compare that one in SQL and yield 1 or 0.
    std::string Name(const Guid& g) const {
        const std::pair<Guid, const char*> known[] = {{chairmanId, "chairman"},
                                                      {attendantId, "attendant"},
                                                      {custom1, "custom1"},
                                                      {lowerCase, "lowerCase"},
                                                      {chairman1, "chairman1"},
                                                      {chairman2, "chairman2"},
                                                      {attendant1, "attendant1"},
                                                      {attendant3, "attendant3"},
                                                      {p1, "p1"},
                                                      {p2, "p2"},
                                                      {p3, "p3"},
                                                      {p4, "p4"},
                                                      {pa, "pa"},
                                                      {pb, "pb"},
                                                      {pc, "pc"},
                                                      {pd, "pd"}};
        for (const auto& [id, name] : known)
            if (id == g) return name;
        return g.ToString();
    }
    // The rows of a query whose cells are ids, each id replaced by its name in this fixture.
    std::string Named(std::string_view sql) {
        std::string out;
        auto c = repo.Open();
        auto reader = c->Query(sql);
        while (reader.Next()) {
            for (int i = 0; i < reader.ColumnCount(); ++i) {
                std::string cell = reader.GetString(i);
                // Only a cell that is a guid as a whole gets replaced. A combined key such as
                // "2024-05-06|<id>|2" stays as it is, so expectations on those keys are built with
                // ToText.
                auto id = Guid::TryParseExact(cell);
                // Cells are separated by one space and each row ends with a line break, for
                // example "2024-05-06 attendant 2 pa" when the columns are date, duty, position
                // and person.
                out += (i ? " " : "") + (id ? Name(*id) : cell);
            }
            out += "\n";
        }
        return out;
    }

    // These two ids are computed exactly as the seeder computes them, while the copies below get
    // random ids that cannot be derived from section and name.
    const Guid chairmanId = IdOf(DutySection::MidweekTreasures, names::kChairman);
    const Guid attendantId = IdOf(DutySection::MeetingTasks, names::kAttendant);
    const Guid chairman1 = Guid::NewGuid(), chairman2 = Guid::NewGuid();
    const Guid attendant1 = Guid::NewGuid(), attendant3 = Guid::NewGuid();
    const Guid custom1 = Guid::NewGuid(), custom2 = Guid::NewGuid(), lowerCase = Guid::NewGuid();
    const Guid p1 = Guid::NewGuid(), p2 = Guid::NewGuid(), p3 = Guid::NewGuid(), p4 = Guid::NewGuid();
    const Guid pa = Guid::NewGuid(), pb = Guid::NewGuid(), pc = Guid::NewGuid(), pd = Guid::NewGuid();
    const Guid editor = Guid::NewGuid(), group = Guid::NewGuid(), event = Guid::NewGuid();
    const Guid template1 = Guid::NewGuid(), template2 = Guid::NewGuid();
    const Guid slot1 = Guid::NewGuid(), slot2 = Guid::NewGuid(), slot3 = Guid::NewGuid();
};

TEST_F(SeederMergeTest, EachStandardDutyEndsAsOneRowOnItsId) {
    Seeder::Ensure(repo);
    // The catalogue's 39 rows plus custom1, custom2 and lowerCase. The attendant row that was
    // already on its standard id is one of the 39.
    EXPECT_EQ(Count("SELECT count(*) FROM DutyType"), 39 + 3);
    for (const Guid& gone : {chairman1, chairman2, attendant1, attendant3})
        EXPECT_FALSE(repo.Duties().FindDutyType(gone));
    // No row on the id: the first copy's fields are carried over, its category included.
    auto chairman = repo.Duties().FindDutyType(chairmanId);
    ASSERT_TRUE(chairman);
    EXPECT_EQ(chairman->Category, DutyCategory::FieldService);
    EXPECT_EQ(std::vector<entities::RidedorudureRole>(chairman->EligibilityRule->AllowedRoles),
              std::vector{entities::RidedorudureRole(4)});
    EXPECT_EQ(chairman->RecurrencePattern, "monthly");
    // A row already on the id keeps its own fields.
    auto attendant = repo.Duties().FindDutyType(attendantId);
    ASSERT_TRUE(attendant);
    EXPECT_EQ(attendant->Category, DutyCategory::Program);
    // The copies carry no gender, so a size of 0 would mean that a copy had overwritten the kept
    // row.
    EXPECT_EQ(attendant->EligibilityRule->AllowedGenders.size(), 1u);
    // Duty types of the ridedorudure's own, and a name in another letter case, are no standard duties.
    for (const Guid& kept : {custom1, custom2, lowerCase}) EXPECT_TRUE(repo.Duties().FindDutyType(kept));
    // Ordering by timestamp reveals the order of removal: the chairman copies go before the
    // attendant copies, and within each duty the one stored first goes first.
    EXPECT_EQ(
        Named("SELECT EntityId FROM sync_tombstone WHERE EntityType = 'DutyType' ORDER BY HlcTimestamp"),
        "chairman1\nchairman2\nattendant1\nattendant3\n");
}

TEST_F(SeederMergeTest, EveryReferenceMovesToTheKeptRowAndNoneIsLost) {
    Seeder::Ensure(repo);
    // The expected rows pass through a query as well, because random person ids leave their sort
    // order unknown until the test runs. Five links went in and four remain, as both links of p3
    // now mean the same.
    EXPECT_EQ(Named("SELECT PersonId, DutyTypeId FROM PersonDutyTypeAssignment ORDER BY 1"),
              Named("SELECT * FROM (SELECT '" + ToText(p1) + "', '" + ToText(chairmanId) +
                    "' UNION ALL SELECT '" + ToText(p2) + "', '" + ToText(chairmanId) +
                    "' UNION ALL SELECT '" + ToText(p3) + "', '" + ToText(attendantId) +
                    "' UNION ALL SELECT '" + ToText(p4) + "', '" + ToText(lowerCase) + "') ORDER BY 1"));
    // A task whose place is held by someone else moves up to the next free position; one held by the same
    // person stays as it was.
    EXPECT_EQ(Named("SELECT Date, DutyTypeId, Position, PersonId, UpdatedAt, UpdatedBy = '" + ToText(editor) +
                    "' FROM MeetingTaskAssignment ORDER BY Date, DutyTypeId, Position"),
              "2024-05-06 attendant 1 pb " + kWhen +
                  " 1\n"
                  "2024-05-06 attendant 2 pa " +
                  kWhen +
                  " 1\n"
                  "2024-05-06 attendant 3 pc " +
                  kWhen +
                  " 1\n"
                  "2024-05-13 attendant 1 pb " +
                  kWhen +
                  " 1\n"
                  "2024-05-20 chairman 1 pd " +
                  kWhen + " 1\n");
    // The moved row keeps its own timestamp and editor, so the merge does not appear as a new edit
    // by someone else.
    EXPECT_EQ(Named("SELECT WeekStart, DutyTypeId, ServiceGroupId = '" + ToText(group) +
                    "', UpdatedAt, UpdatedBy = '" + ToText(editor) + "' FROM CleaningAssignment"),
              "2024-05-06 chairman 1 " + kWhen + " 1\n");
    // The ORDER BY comparison gives 0 for template1 and 1 for template2, which puts template1
    // first whatever the random ids are.
    EXPECT_EQ(
        Named("SELECT DutyTypeId, EventType, OrderIndex, CadenceKind, CadenceWeekOfMonth, IsActive FROM "
              "SlotTemplate ORDER BY Id = '" +
              ToText(template2) + "'"),
        "chairman 1 3 1 2 0\nlowerCase 1 3 1 2 0\n");
    // Ordering by rowid gives the order of insertion, slot1 to slot3, provided the slots were
    // updated in place.
    EXPECT_EQ(Named("SELECT DutyTypeId FROM AssignmentSlot ORDER BY rowid"),
              "attendant\nattendant\ncustom1\n");
}

TEST_F(SeederMergeTest, EveryMoveIsRecordedAndASecondRunChangesNothing) {
    Seeder::Ensure(repo);
    // A link is recorded under "person|duty type". The link of p4 is missing here because it did
    // not move, while that of p3 is recorded even though its target row existed before the run.
    EXPECT_EQ(
        Named("SELECT EntityId FROM sync_state WHERE EntityType = 'PersonDutyTypeAssignment' ORDER BY 1"),
        Named("SELECT * FROM (SELECT '" + ToText(p1) + "|" + ToText(chairmanId) + "' UNION ALL SELECT '" +
              ToText(p2) + "|" + ToText(chairmanId) + "' UNION ALL SELECT '" + ToText(p3) + "|" +
              ToText(attendantId) + "') ORDER BY 1"));
    // The old keys of p1 and p2, and the link from p3 to attendant1.
    EXPECT_EQ(Count("SELECT count(*) FROM sync_tombstone WHERE EntityType = 'PersonDutyTypeAssignment'"), 3);
    // Only tasks written to a new key are listed. The two rows of pb that already stood on the
    // standard id were left alone and have no record.
    EXPECT_EQ(Named("SELECT EntityId FROM sync_state WHERE EntityType = 'MeetingTaskAssignment' ORDER BY 1"),
              "2024-05-06|" + ToText(attendantId) + "|2\n2024-05-06|" + ToText(attendantId) +
                  "|3\n2024-05-20|" + ToText(chairmanId) + "|1\n");
    // Each task stored under a copy loses its old key: two on 2024-05-06, one on 2024-05-13 and
    // one on 2024-05-20. The dropped duplicate counts too, since its key disappears as well.
    EXPECT_EQ(Count("SELECT count(*) FROM sync_tombstone WHERE EntityType = 'MeetingTaskAssignment'"), 4);
    // The change record names the editor of the original row, matching the editor kept in the row
    // itself.
    EXPECT_EQ(
        Count("SELECT count(*) FROM sync_state WHERE EntityType = 'CleaningAssignment' AND UpdatedBy = '" +
              ToText(editor) + "'"),
        1);
    EXPECT_EQ(Count("SELECT count(*) FROM sync_tombstone WHERE EntityType = 'CleaningAssignment'"), 1);
    // A template is identified by its own id, so its move is recorded as a change under that same
    // id.
    EXPECT_EQ(Count("SELECT count(*) FROM sync_state WHERE EntityType = 'SlotTemplate' AND EntityId = '" +
                    ToText(template1) + "'"),
              1);
    // The event's document travels with its slots, now naming the kept duty type.
    EXPECT_EQ(Count("SELECT count(*) FROM sync_outbox WHERE EntityType = 'ScheduleEvent' AND EntityId = '" +
                    ToText(event) + "' AND instr(CAST(Payload AS TEXT), '" + ToText(attendantId) + "') > 0 " +
                    "AND instr(CAST(Payload AS TEXT), '" + ToText(attendant1) + "') = 0"),
              1);

    // The snapshot does not cover task rows, so they are appended; otherwise a second run could
    // shift positions unnoticed.
    const std::string before = Snapshot() + Rows("SELECT * FROM MeetingTaskAssignment ORDER BY 1, 2, 3");
    Seeder::Ensure(repo);
    EXPECT_EQ(Snapshot() + Rows("SELECT * FROM MeetingTaskAssignment ORDER BY 1, 2, 3"), before);
}

TEST_F(SeederTest, ARowOnAStandardIdUnderAnotherNameOrSectionIsNeverOverwritten) {
    const Guid chairmanId = IdOf(DutySection::MidweekTreasures, names::kChairman);
    const Guid prayerId = IdOf(DutySection::MidweekTreasures, names::kPrayer);
    const Guid technicianId = IdOf(DutySection::FieldService, names::kTechnician);
    // Three ways to occupy a standard id: another name, the right name with spaces around it, and
    // the right name in another section.
    SaveDuty(chairmanId, DutySection::MidweekTreasures, "Chairman (retired)", DutyCategory::Cleaning);
    SaveDuty(prayerId, DutySection::MidweekTreasures, " Prayer ");
    SaveDuty(technicianId, DutySection::MeetingTasks, std::string(names::kTechnician));
    const std::string renamed = Rows("SELECT * FROM DutyType ORDER BY rowid");

    Seeder::Ensure(repo);
    // The three rows were stored first, so they have the lowest rowids and LIMIT 3 picks exactly
    // them, each unchanged in every column.
    EXPECT_EQ(Rows("SELECT * FROM DutyType ORDER BY rowid LIMIT 3"), renamed);
    // Three occupied ids plus the 36 remaining catalogue entries. A duty whose id is taken is not
    // added under some other id.
    EXPECT_EQ(Count("SELECT count(*) FROM DutyType"), 39);
    // SQL compares the full text, so the stored " Prayer " does not match 'Prayer', and the count
    // of 0 also shows that its spaces were not trimmed away in the table.
    EXPECT_EQ(Count("SELECT count(*) FROM DutyType WHERE Name IN ('Chairman', 'Prayer') AND Section = 0"), 0);
    const std::string before = Snapshot();
    Seeder::Ensure(repo);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(SeederTest, NoReferenceMovesOffAStandardIdThatAnotherDutyHolds) {
    // The chairman's id holds a row renamed to another standard duty; a copy of the chairman sits elsewhere.
    const Guid chairmanId = IdOf(DutySection::MidweekTreasures, names::kChairman);
    const Guid copy = Guid::NewGuid(), q = Guid::NewGuid(), p = Guid::NewGuid();
    // This row occupies the chairman's id and at the same time looks like a copy of the prayer
    // duty, so it could wrongly be taken as the target of one merge and the source of another.
    SaveDuty(chairmanId, DutySection::MidweekTreasures, std::string(names::kPrayer));
    SaveDuty(copy, DutySection::MidweekTreasures, std::string(names::kChairman));
    Put("PersonDutyTypeAssignment", {{"@PersonId", ToText(q)}, {"@DutyTypeId", ToText(chairmanId)}});
    // Moving this link to the chairman's id would turn the person's chairman duty into a prayer
    // duty, because that id now stands for prayer.
    Put("PersonDutyTypeAssignment", {{"@PersonId", ToText(p)}, {"@DutyTypeId", ToText(copy)}});
    const std::string links = Rows("SELECT * FROM PersonDutyTypeAssignment ORDER BY 1");

    Seeder::Ensure(repo);
    EXPECT_EQ(repo.Duties().FindDutyType(chairmanId)->Name, names::kPrayer);
    EXPECT_EQ(repo.Duties().FindDutyType(copy)->Name, names::kChairman);
    EXPECT_EQ(Rows("SELECT * FROM PersonDutyTypeAssignment ORDER BY 1"), links);
    // A merge that was held back must also stay silent on later runs and leave no new change
    // records.
    const std::string before = Snapshot();
    Seeder::Ensure(repo);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(SeederTest, AnInterruptedMergeIsCompletedByTheNextRunWithoutASecondCopy) {
    const Guid chairmanId = IdOf(DutySection::MidweekTreasures, names::kChairman);
    const Guid old = Guid::NewGuid(), person = Guid::NewGuid();
    // MeetingTasks is not the category the catalogue gives this section, so finding it on the new
    // row proves that the row was made from this copy.
    SaveDuty(old, DutySection::MidweekTreasures, std::string(names::kChairman), DutyCategory::MeetingTasks);
    Put("PersonDutyTypeAssignment", {{"@PersonId", ToText(person)}, {"@DutyTypeId", ToText(old)}});
    // Makes each delete of a duty type fail, which stops the run between writing the kept row and
    // removing the old one.
    Exec("CREATE TRIGGER KeepDutyTypes BEFORE DELETE ON DutyType BEGIN SELECT RAISE(ABORT, 'kept'); END;");

    EXPECT_THROW(Seeder::Ensure(repo), DatabaseError);
    EXPECT_TRUE(repo.Duties().FindDutyType(old));
    // The kept row survives the failure, so it was stored before the delete was tried and is not
    // rolled back with it.
    EXPECT_EQ(repo.Duties().FindDutyType(chairmanId)->Category, DutyCategory::MeetingTasks);
    EXPECT_EQ(Count("SELECT count(*) FROM DutyType"), 2);  // nothing more was added after the failure

    Exec("DROP TRIGGER KeepDutyTypes;");
    // The next run finds the kept row on its id, uses it instead of creating another, removes the
    // old copy and then adds the rest of the catalogue.
    Seeder::Ensure(repo);
    EXPECT_FALSE(repo.Duties().FindDutyType(old));
    EXPECT_EQ(Count("SELECT count(*) FROM DutyType WHERE Section = 0 AND Name = 'Chairman'"), 1);
    EXPECT_EQ(repo.Duties().FindDutyType(chairmanId)->Category, DutyCategory::MeetingTasks);
    // Exactly one link remains and it names the standard id, regardless of which of the two runs
    // moved it.
    EXPECT_EQ(Rows("SELECT DutyTypeId FROM PersonDutyTypeAssignment"), ToText(chairmanId) + "\n");
    EXPECT_EQ(Count("SELECT count(*) FROM DutyType"), 39);
}

}  // namespace
}  // namespace tavrel::core::storage
