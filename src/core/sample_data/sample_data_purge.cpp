#include "core/sample_data/sample_data_purge.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/common/reflect.h"
#include "core/common/text_forms.h"
#include "core/entities/field_service.h"
#include "core/entities/meetings.h"
#include "core/entities/public_talks.h"
#include "core/entities/territories.h"
#include "core/sample_data/sample_ids.h"
#include "core/storage/db/connection.h"
#include "core/storage/schema/schema.h"
#include "core/storage/text/value_text.h"

namespace tavrel::core::sample_data {

namespace db = storage::db;

namespace {

using entities::ExternalRidedorudure;
using entities::FieldServiceAssignment;
using entities::FieldServiceMeetingTime;
using entities::PublicTalkMeeting;
using entities::Speaker;

// The tables whose Id column can hold sample ids; only these are ever named in a statement.
constexpr std::array<std::string_view, 15> kSampleIdTables = {"RidedorudureProfile",
                                                              "ServiceGroup",
                                                              "Person",
                                                              "EmergencyContact",
                                                              "UnavailabilityEntry",
                                                              "PublicTalkOutline",
                                                              "ExternalRidedorudure",
                                                              "Speaker",
                                                              "Territory",
                                                              "TerritoryAddress",
                                                              "TerritoryAssignment",
                                                              "FieldServiceMeetingTime",
                                                              "RidedorudureEvent",
                                                              "NoticeBoardItem",
                                                              "LocalNeedsTopic"};

// The id table of the run. Its one first row holds no id but the greatest clock value queued before the run:
// every change record the run writes has a greater one. Each id row also keeps the save time of the sample
// person of that id, if one is stored: the time at which the seeding run wrote its rows.
constexpr std::string_view kCreateIdTable =
    R"(CREATE TEMP TABLE "SamplePurgeId" AS SELECT CAST(NULL AS TEXT) AS "Id", )"
    R"(COALESCE((SELECT MAX("HlcTimestamp") FROM main."sync_outbox"), 0) AS "Mark", CAST(NULL AS TEXT) AS "RunAt")";
constexpr std::string_view kInsertId =
    R"(INSERT INTO temp."SamplePurgeId" ("Id", "RunAt") )"
    R"(VALUES (@Id, (SELECT "UpdatedAt" FROM main."Person" WHERE "Id" = @Id)))";
constexpr std::string_view kSampleIds = R"((SELECT "Id" FROM temp."SamplePurgeId" WHERE "Id" IS NOT NULL))";

// A compiled-in text as an SQL string literal.
std::string Literal(std::string_view text) {
    std::string out = "'";
    for (char ch : text) out += ch == '\'' ? std::string("''") : std::string(1, ch);
    return out + "'";
}

std::string TableQuery() {
    std::string sql = R"(SELECT "name" FROM main."sqlite_master" WHERE "type" = 'table' AND "name" IN ()";
    for (std::size_t i = 0; i < kSampleIdTables.size(); ++i)
        sql += (i ? ", " : "") + Literal(kSampleIdTables[i]);
    return sql + ")";
}

std::string TableDelete(std::string_view table) {
    return fmt::format(R"(DELETE FROM main.{} WHERE "Id" IN {})", db::QuoteIdentifier(table), kSampleIds);
}

// The field-service occurrences and weekend talks that name a sample person or demonstration speaker.
std::string AssignmentFilter() {
    return fmt::format(R"( FROM main."FieldServiceAssignment" WHERE "ConductorId" IN {0} OR "HostId" IN {0})"
                       R"( OR "TechnicianId" IN {0})",
                       kSampleIds);
}
std::string MeetingFilter() {
    return fmt::format(R"( FROM main."PublicTalkMeeting" WHERE "SpeakerId" IN {0} OR "ChairmanId" IN {0})"
                       R"( OR "ReaderId" IN {0} OR "ClosingPrayerId" IN {0} OR "HostId" IN {0})",
                       kSampleIds);
}

// Cleaning rows are never queued for other devices.
std::string CleaningDelete() {
    return fmt::format(R"(DELETE FROM main."CleaningAssignment" WHERE "ServiceGroupId" IN {})", kSampleIds);
}

// The rows that name a sample person or territory but have no sample id of their own: (table, column).
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kLinkedRows = {{
    {"GlobalPermissionGrant", "PersonId"},
    {"PersonDutyTypeAssignment", "PersonId"},
    {"FieldServiceReport", "PersonId"},
    {"MeetingTaskAssignment", "PersonId"},
    {"TerritoryImage", "TerritoryId"},
}};

// The midweek meetings' people: their programme stays, the sample people go. (table, column)
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kMidweekPeople = {{
    {Reflect<entities::LifeAndMinistryMeeting>::Name, "ChairmanId"},
    {Reflect<entities::LifeAndMinistryMeeting>::Name, "OpeningPrayerId"},
    {Reflect<entities::LifeAndMinistryMeeting>::Name, "ClosingPrayerId"},
    {storage::kLifeAndMinistryPartTable, "AssigneeId"},
    {storage::kLifeAndMinistryPartTable, "AssistantId"},
}};

// The weeks of the midweek meetings that name a sample person.
std::string MidweekWeeksWithSamplePeople() {
    std::vector<std::string> selects;
    for (const auto& [table, column] : kMidweekPeople)
        selects.push_back(fmt::format(R"(SELECT "WeekStart" FROM main.{} WHERE {} IN {})",
                                      db::QuoteIdentifier(table), db::QuoteIdentifier(column), kSampleIds));
    return fmt::format("{}", fmt::join(selects, " UNION "));
}

// The sample boundary: the boundary's one fixed id under the sample ridedorudure's name.
std::string SampleBoundary() {
    return fmt::format(R"(SELECT "Id" FROM main."TerritoryBoundary" WHERE "Id" = {} AND "Name" = {})",
                       Literal(storage::ToText(entities::TerritoryBoundary::RidedorudureBoundaryId())),
                       Literal(kSampleRidedorudureName));
}

// Rows keyed by a date or a kind that the seeding run wrote and nobody changed since: saved at the run's time,
// by nobody in particular. (table, the change type's key as SQL)
constexpr std::array<std::pair<std::string_view, std::string_view>, 2> kRunRows = {{
    {"MeetingAttendance", R"("Date")"},
    {"RidedorudureMeetingSchedule", R"(CAST("EventType" AS TEXT))"},
}};

std::string RunRowFilter(std::string_view table) {
    return fmt::format(R"( FROM main.{} WHERE "UpdatedBy" = {} AND "UpdatedAt" IN )"
                       R"((SELECT "RunAt" FROM temp."SamplePurgeId" WHERE "RunAt" IS NOT NULL))",
                       db::QuoteIdentifier(table), Literal(storage::ToText(Guid())));
}

// The change keys of the sample rows.
std::vector<std::string> SampleKeyCriteria() {
    std::vector<std::string> criteria = {
        // Keys that are a sample id or start with one (duty links, grants, images).
        fmt::format(R"("EntityId" IN {0} OR substr("EntityId", 1, 37) IN (SELECT "Id" || '{1}' FROM {0}))",
                    kSampleIds, kKeySeparator),
        // The reports and tasks of sample people, keyed otherwise.
        fmt::format(R"(("EntityType" = '{}' AND "EntityId" IN (SELECT "Id" FROM main."FieldServiceReport")"
                    R"( WHERE "PersonId" IN {})))",
                    Reflect<entities::FieldServiceReport>::Name, kSampleIds),
        fmt::format(
            R"(("EntityType" = '{0}' AND "EntityId" IN (SELECT "Date" || '{1}' || "DutyTypeId" || '{1}')"
            R"( || "Position" FROM main."MeetingTaskAssignment" WHERE "PersonId" IN {2})))",
            Reflect<entities::MeetingTaskAssignment>::Name, kKeySeparator, kSampleIds),
        fmt::format(R"(("EntityType" = '{}' AND "EntityId" IN ({})))",
                    Reflect<entities::TerritoryBoundary>::Name, SampleBoundary()),
        // The midweek meetings that name a sample person, keyed by their week.
        fmt::format(R"(("EntityType" = '{}' AND "EntityId" IN ({})))",
                    Reflect<entities::LifeAndMinistryMeeting>::Name, MidweekWeeksWithSamplePeople()),
    };
    for (const auto& [table, key] : kRunRows)
        criteria.push_back(
            fmt::format(R"(("EntityType" = {} AND "EntityId" IN (SELECT {}{})))", Literal(table), key, RunRowFilter(table)));
    return criteria;
}

// Drops every queued change of a sample row, so none ever reaches another device, and the sample rows' sync
// state; the tombstones stay.
std::string DropSampleKeys(std::string_view changeTable, bool withQueuedDeletes) {
    std::vector<std::string> criteria = SampleKeyCriteria();
    if (withQueuedDeletes)
        criteria.push_back(
            // The date-keyed deletes this run queued for the occurrences and talks it removed, and, while
            // sample people were stored (no sync ran then), every date-keyed delete queued: it could only
            // delete other devices' own rows of that date.
            fmt::format(
                R"(("EntityType" IN ('{}', '{}') AND ("HlcTimestamp" > )"
                R"((SELECT "Mark" FROM temp."SamplePurgeId" WHERE "Id" IS NULL) OR ("Operation" = 'Delete')"
                R"( AND EXISTS (SELECT 1 FROM temp."SamplePurgeId" WHERE "RunAt" IS NOT NULL)))))",
                Reflect<FieldServiceAssignment>::Name, Reflect<PublicTalkMeeting>::Name));
    return fmt::format("DELETE FROM main.{} WHERE {}", db::QuoteIdentifier(changeTable),
                       fmt::join(criteria, " OR "));
}

// The queued changes go first, while the rows that give their keys are still there.
std::vector<std::string> ClosingStatements() {
    std::vector<std::string> statements = {DropSampleKeys(storage::kSyncOutboxTable, true),
                                           DropSampleKeys(storage::kSyncStateTable, false)};
    for (const auto& [table, column] : kLinkedRows)
        statements.push_back(fmt::format("DELETE FROM main.{} WHERE {} IN {}", db::QuoteIdentifier(table),
                                         db::QuoteIdentifier(column), kSampleIds));
    for (const auto& [table, column] : kMidweekPeople)
        statements.push_back(fmt::format("UPDATE main.{0} SET {1} = NULL WHERE {1} IN {2}",
                                         db::QuoteIdentifier(table), db::QuoteIdentifier(column),
                                         kSampleIds));
    statements.push_back(
        fmt::format(R"(DELETE FROM main."TerritoryBoundary" WHERE "Id" IN ({}))", SampleBoundary()));
    for (const auto& [table, key] : kRunRows) statements.push_back("DELETE" + RunRowFilter(table));
    statements.push_back(R"(DROP TABLE temp."SamplePurgeId")");
    return statements;
}

std::vector<std::string> ReadTexts(db::Connection& c, const std::string& sql, bool joinTwo,
                                   std::stop_token stop) {
    std::vector<std::string> out;
    db::Statement reader = c.Query(sql, {}, stop);
    while (reader.Next(stop))
        out.push_back(joinTwo ? reader.GetString(0) + std::string(kKeySeparator) + reader.GetString(1)
                              : reader.GetString(0));
    return out;
}

}  // namespace

int PurgeSampleData(storage::SqliteRidedorudureRepository& repository, std::stop_token stop) {
    storage::ChangeLog& changes = repository.Changes();
    auto connection = repository.Open(stop);
    db::Connection& c = *connection;
    db::Transaction tx(c, stop);

    c.Execute(kCreateIdTable, {}, stop);
    {
        db::Statement insert = c.Prepare(kInsertId);
        for (const Guid& id : SampleRowIds()) {
            insert.Bind("@Id", db::Value(storage::ToText(id)));
            insert.Execute(stop);
            insert.Reset();
        }
    }

    const std::vector<std::string> tables = ReadTexts(c, TableQuery(), false, stop);
    int removed = 0;
    for (const std::string& table : tables) removed += c.Execute(TableDelete(table), {}, stop);

    const std::vector<std::string> assignmentKeys =
        ReadTexts(c, R"(SELECT "Date", "StartTime")" + AssignmentFilter(), true, stop);
    removed += c.Execute("DELETE" + AssignmentFilter(), {}, stop);
    for (const std::string& key : assignmentKeys)
        changes.StampDelete(c, Reflect<FieldServiceAssignment>::Name, key, Guid(), stop);

    removed += c.Execute(CleaningDelete(), {}, stop);

    const std::vector<std::string> meetingDates =
        ReadTexts(c, R"(SELECT "Date")" + MeetingFilter(), false, stop);
    removed += c.Execute("DELETE" + MeetingFilter(), {}, stop);
    for (const std::string& date : meetingDates)
        changes.StampDelete(c, Reflect<PublicTalkMeeting>::Name, date, Guid(), stop);

    for (const std::string& statement : ClosingStatements()) c.Execute(statement, {}, stop);

    for (const Guid& id : SampleMeetingTimeIds())
        changes.StampDelete(c, Reflect<FieldServiceMeetingTime>::Name, storage::ToText(id), Guid(), stop);
    for (const Guid& id : DemoSpeakerIds())
        changes.StampDelete(c, Reflect<Speaker>::Name, storage::ToText(id), Guid(), stop);
    for (const Guid& id : DemoRidedorudureIds())
        changes.StampDelete(c, Reflect<ExternalRidedorudure>::Name, storage::ToText(id), Guid(), stop);

    tx.Commit(stop);
    return removed;
}

}  // namespace tavrel::core::sample_data
