/*
 * Builds the list of schema steps once and replays it against an open connection. Small factory
 * functions turn table and column names into steps with finished SQL, taking the column
 * declarations from the schema. BuildCatalogue puts these steps in order, and RunMigration hands
 * them one by one to a Pass, which probes for columns, runs what is needed and counts the work.
 * For a step that adds a column, the column's presence is the only sign that it is done, so its
 * extra updates must succeed or fail together with it.
 */
#include "core/storage/schema/migration.h"

#include <fmt/format.h>

#include "core/common/errors.h"
#include "core/storage/schema/schema.h"

namespace tavrel::core::storage {
namespace {

using Kind = MigrationStep::Kind;

MigrationStep Add(std::string table, std::string column, std::vector<MigrationStatement> followUps = {}) {
    MigrationStep s;
    s.StepKind = Kind::ProbeAndAdd;
    // The SQL is built before the names are moved into the step; after the moves the parameters no
    // longer hold them.
    s.Sql = AddColumnSql(table, column);
    s.Table = std::move(table);
    s.Column = std::move(column);
    s.FollowUps = std::move(followUps);
    return s;
}

// Moves a table from an older column to its current one: the new column is added and filled from the old,
// which stays in place (this engine has no DROP or RENAME COLUMN).
MigrationStep Move(std::string table, std::string from, std::string to) {
    MigrationStep s;
    s.StepKind = Kind::DoubleProbe;
    // Two statements in one text, so the step is run as a script. The update has no WHERE clause
    // and copies the old value in every row.
    s.Sql = AddColumnSql(table, to) + fmt::format("; UPDATE {0} SET {1} = {2};", db::QuoteIdentifier(table),
                                                  db::QuoteIdentifier(to), db::QuoteIdentifier(from));
    s.Table = std::move(table);
    s.Column = std::move(from);
    s.SecondColumn = std::move(to);
    return s;
}

// Runs at every pass without a probe, so the SQL must be harmless when repeated, as CREATE INDEX
// IF NOT EXISTS is.
MigrationStep Plain(std::string sql) {
    MigrationStep s;
    s.StepKind = Kind::Plain;
    s.Sql = std::move(sql);
    return s;
}

// Each name but `fallbackName` has a statement of its own; `fallbackName` takes the fallback statement.
// Without a fallback name a name without a case is an error.
MigrationStep Chosen(std::string table, std::vector<std::string> names, std::optional<std::string> fallbackName) {
    MigrationStep s;
    s.StepKind = Kind::ChosenLoop;
    // An empty fallbackName is unequal to any string, so then each name gets a case. With nine
    // names and one of them as the fallback, eight cases are stored.
    for (const std::string& n : names)
        if (n != fallbackName) s.Cases.emplace_back(n, AddColumnSql(table, n));
    if (fallbackName) s.Fallback = AddColumnSql(table, *fallbackName);
    s.Table = std::move(table);
    s.Names = std::move(names);
    return s;
}

// The names share one declaration, so one prefix and suffix build every statement.
MigrationStep Built(std::string table, std::vector<std::string> names) {
    MigrationStep s;
    s.StepKind = Kind::BuiltLoop;
    const TableDef& def = SchemaTable(table);
    // The first name sets the declaration that the others are compared with. A differing or
    // unknown column is refused here, while the list is built, and not halfway through a
    // migration.
    std::string_view declaration = def.FindColumn(names.at(0))->Declaration;
    for (const std::string& n : names) {
        const ColumnDef* c = def.FindColumn(n);
        if (!c || c->Declaration != declaration)
            throw InvalidOperationError(fmt::format("The columns of a built list must share one declaration: {}.", n));
    }
    // The opening quote of the column name ends the prefix and the closing quote starts the
    // suffix, so a bare name fits between them. For Latitude the text ends in ADD COLUMN
    // "Latitude" followed by the shared declaration.
    s.Prefix = fmt::format("ALTER TABLE {} ADD COLUMN \"", db::QuoteIdentifier(table));
    s.Suffix = fmt::format("\" {}", declaration);
    s.Table = std::move(table);
    s.Names = std::move(names);
    return s;
}

// The parameter names must match the placeholders in sql, including the @.
MigrationStatement WithInts(const std::string& sql, const char* n1, int v1, const char* n2, int v2) {
    return {sql, {{n1, v1}, {n2, v2}}};
}

// The order matters where a later step uses a column from an earlier one: the index of step 37
// needs ServiceGroupId from step 28. The trailing numbers give a step's place in the list, and a
// loop takes one place per name.
std::vector<MigrationStep> BuildCatalogue() {
    const std::string horizon =
        R"(UPDATE "RidedorudureMeetingSchedule" SET "HorizonDays" = @HorizonDays WHERE "EventType" = @EventType)";
    const std::string section = R"(UPDATE "DutyType" SET "Section" = @Section WHERE "Category" = @Category)";
    std::vector<MigrationStep> steps;
    steps.push_back(Add(std::string(kAssignmentSlotTable), "SlotTemplateId"));  // 1
    for (const char* c : {"SpeakerNameOverride", "OutlineTitleOverride", "HostRequestId"})
        steps.push_back(Add("PublicTalkMeeting", c));  // 2-4
    for (const char* c : {"CityArea", "Category", "AssignmentType", "Visibility", "Link1", "Link2", "DoNotCalls",
                          "PublisherNotes"})
        steps.push_back(Add("Territory", c));  // 5-12
    for (const char* c : {"FirstName", "LastName", "DateOfBirth", "MobilePhone", "Address", "Notes", "IsElderly",
                          "IsChild", "IsDeaf", "IsBlind", "IsImprisoned", "Privilege", "PioneerStatus", "BaptismDate",
                          "RidedorudureNotes", "ServiceGroupId", "GroupRole"})
        steps.push_back(Add("Person", c));  // 13-29
    steps.push_back(Add("ScheduleEvent", "UpdatedAt"));                              // 30
    steps.push_back(Add("ScheduleEvent", "UpdatedBy"));                              // 31
    steps.push_back(Add(std::string(kNoticeBoardAttachmentTable), "DriveLink"));     // 32
    // Existing rows get a value by event type: 90 days for type 0 and 548 for type 1. Other types
    // keep what the column's declaration gives them. This happens only in the pass that adds the
    // column, so values changed later are not reset.
    steps.push_back(Add("RidedorudureMeetingSchedule", "HorizonDays",               // 33
                        {WithInts(horizon, "@HorizonDays", 90, "@EventType", 0),
                         WithInts(horizon, "@HorizonDays", 548, "@EventType", 1)}));
    // Derives the new section from the older category: category 1 becomes section 6, category 2
    // becomes section 4.
    steps.push_back(Add("DutyType", "Section",                                       // 34
                        {WithInts(section, "@Section", 6, "@Category", 1),
                         WithInts(section, "@Section", 4, "@Category", 2)}));
    // One step covers nine columns, and each is probed on its own, so a table that has some of
    // them gets just the rest.
    steps.push_back(Chosen("Person",                                                 // 35
                           {"PublicTalkOutlineNumbers", "PublicTalkIntervalWeeks", "TaskMeetingScope",
                            "ShepherdingVisitDate", "EmergencyNotes", "CanHostDisasterVictims",
                            "EmergencyContactConsent", "CanHostFieldService", "CanSpeakElsewhere"},
                           "EmergencyContactConsent"));
    // People who already use the companion app keep it.
    steps.push_back(Add("Person", "CanUseMobileApp",                                 // 36
                        {{R"(UPDATE "Person" SET "CanUseMobileApp" = 1 WHERE "Id" IN (SELECT "PersonId" FROM "MobileAppUser"))",
                          {}}}));
    // Needs the group column, which older layouts only get from the steps above.
    steps.push_back(Plain(R"(CREATE INDEX IF NOT EXISTS "IX_Person_ServiceGroupId" ON "Person" ("ServiceGroupId"))"));  // 37
    // Built needs equal declarations; a column declared differently belongs in a Chosen or Add
    // step.
    steps.push_back(Built("Notification", {"ResponseOptions", "ResponseChoice", "ResponseDeadline", "BatchId"}));  // 38
    steps.push_back(Chosen("Person", {"IsRegularPublisher", "IsClmStudent", "IsRemoved", "RemovedDate", "FamilyStatus"},
                           "FamilyStatus"));                                                                    // 39
    steps.push_back(Built("Person", {"Latitude", "Longitude"}));                                                // 40
    steps.push_back(Chosen("Speaker", {"Phone", "Mobile", "Email", "TalkNumbers", "Privilege"}, "TalkNumbers"));  // 41
    steps.push_back(Chosen("PublicTalkMeeting", {"HostRequestStatus", "HostResponseNote"}, "HostResponseNote"));  // 42
    // Runs only on a table that still has Label and lacks SpecialLabel. Once SpecialLabel exists
    // the step does nothing, so later edits to it are not overwritten by the old column.
    steps.push_back(Move("PublicTalkMeeting", "Label", "SpecialLabel"));                                        // 43
    steps.push_back(Move(std::string(kLifeAndMinistryPartTable), "AssignmentType", "PartType"));                     // 44
    for (const char* c : {"ChairmanNote", "OpeningPrayerNote", "ClosingPrayerNote"})
        steps.push_back(Add("LifeAndMinistryMeeting", c));  // 45-47
    steps.push_back(Add(std::string(kLifeAndMinistryPartTable), "AssigneeNote"));   // 48
    steps.push_back(Add(std::string(kLifeAndMinistryPartTable), "AssistantNote"));  // 49
    steps.push_back(Add("FieldServiceAssignment", "TechnicianId"));                 // 50
    steps.push_back(Add("FieldServiceMeetingTime", "Location"));                    // 51
    for (const char* c : {"Note", "Published", "GroupId", "Combined", "HostIsKingdomHall"})
        steps.push_back(Add("FieldServiceAssignment", c));  // 52-56
    steps.push_back(Add("NoticeBoardItem", "Link"));        // 57
    // There is no fallback here, so all ten names get a statement of their own.
    steps.push_back(Chosen("RidedorudureEvent",             // 58
                           {"CircuitOverseerName", "CircuitOverseerSpouseName", "ServiceTalkTitle", "PublicTalkTitle",
                            "ConcludingTalkTitle", "FieldServicePlan", "LunchPlan", "OutreachPlan", "PioneerMeeting",
                            "EldersMeeting"},
                           std::nullopt));
    steps.push_back(Built("FieldServiceActivity", {"BibleStudies", "CreditMinutes"}));  // 59
    steps.push_back(Add("RidedorudureProfile", "RequireAssignmentConfirmations"));      // 60
    return steps;
}

// The state of one run: the connection, the stop token and the counters. Probes and statements go
// through Exists, Run and RunScript, which count before they call the database, so a call that
// fails has been counted too. The connection is held by reference and must outlive the pass.
class Pass {
public:
    Pass(db::Connection& c, std::stop_token stop) : c_(c), stop_(std::move(stop)) {}

    bool Exists(const std::string& table, const std::string& column) {
        ++stats_.Probes;
        return c_.ColumnExists(table, column, stop_);
    }

    void Run(const MigrationStatement& s) {
        ++stats_.Statements;
        c_.Execute(s.Sql, s.Params, stop_);
    }

    // A script counts as one statement, however many it contains.
    void RunScript(const std::string& sql) {
        ++stats_.Statements;
        c_.ExecuteScript(sql, stop_);
    }

    void Step(const MigrationStep& step) {
        switch (step.StepKind) {
            case Kind::ProbeAndAdd: {
                // An up-to-date table costs one probe and opens no transaction.
                if (Exists(step.Table, step.Column)) return;
                db::Transaction tx(c_, stop_);
                Run({step.Sql, {}});
                // The follow-ups share the transaction with the new column. If the column were
                // committed alone and a follow-up then failed, the next pass would find the column
                // and never run the follow-ups.
                for (const MigrationStatement& f : step.FollowUps) Run(f);
                tx.Commit(stop_);
                return;
            }
            case Kind::DoubleProbe: {
                // The second probe is made only when the old column exists, so a table without it
                // counts one probe and any other counts two.
                if (!Exists(step.Table, step.Column) || Exists(step.Table, step.SecondColumn)) return;
                db::Transaction tx(c_, stop_);
                RunScript(step.Sql);
                tx.Commit(stop_);
                return;
            }
            case Kind::Plain: Run({step.Sql, {}}); return;
            case Kind::ChosenLoop:
                for (const std::string& name : step.Names) {
                    // These additions have no follow-ups and need no shared transaction here. If
                    // one fails, the next pass skips the columns already present and goes on with
                    // the missing ones.
                    if (Exists(step.Table, name)) continue;
                    const std::string* sql = nullptr;
                    for (const auto& [caseName, text] : step.Cases)
                        if (caseName == name) sql = &text;
                    // The fallback text adds one fixed column, so it suits only the name it was
                    // built for. Chosen ensures this by leaving just that name without a case.
                    if (!sql && step.Fallback) sql = &*step.Fallback;
                    if (!sql) throw InvalidOperationError(std::string(kUnmatchedColumnMessage) + name);
                    Run({*sql, {}});
                }
                return;
            case Kind::BuiltLoop:
                for (const std::string& name : step.Names)
                    if (!Exists(step.Table, name)) Run({step.Prefix + name + step.Suffix, {}});
                return;
        }
    }

    MigrationStats Stats() const { return stats_; }

private:
    db::Connection& c_;
    std::stop_token stop_;
    MigrationStats stats_;
};

}  // namespace

// The list is built at the first call, and C++ makes that initialisation thread-safe. If building
// it throws, the next call tries again.
const std::vector<MigrationStep>& MigrationCatalogue() {
    static const std::vector<MigrationStep> steps = BuildCatalogue();
    return steps;
}

// The counts are returned only when every step succeeds; an exception leaves the caller without
// them.
MigrationStats RunMigration(db::Connection& connection, std::span<const MigrationStep> steps, std::stop_token stop) {
    Pass pass(connection, std::move(stop));
    for (const MigrationStep& step : steps) pass.Step(step);
    return pass.Stats();
}

}  // namespace tavrel::core::storage
