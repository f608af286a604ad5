#include "core/sample_data/sample_data_purge.h"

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
#include "core/storage/value_text.h"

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
// every change record the run writes has a greater one.
constexpr std::string_view kCreateIdTable =
    R"(CREATE TEMP TABLE "SamplePurgeId" AS SELECT CAST(NULL AS TEXT) AS "Id", )"
    R"(COALESCE((SELECT MAX("HlcTimestamp") FROM main."sync_outbox"), 0) AS "Mark")";
constexpr std::string_view kInsertId = R"(INSERT INTO temp."SamplePurgeId" ("Id") VALUES (@Id))";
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
    return "DELETE FROM main." + db::QuoteIdentifier(table) + R"( WHERE "Id" IN )" + std::string(kSampleIds);
}

const std::string kAssignmentFilter =
    std::string(R"( FROM main."FieldServiceAssignment" WHERE "ConductorId" IN )") + std::string(kSampleIds) +
    R"( OR "HostId" IN )" + std::string(kSampleIds) + R"( OR "TechnicianId" IN )" + std::string(kSampleIds);
const std::string kMeetingFilter = std::string(R"( FROM main."PublicTalkMeeting" WHERE "SpeakerId" IN )") +
                                   std::string(kSampleIds) + R"( OR "ChairmanId" IN )" +
                                   std::string(kSampleIds) + R"( OR "ReaderId" IN )" +
                                   std::string(kSampleIds) + R"( OR "ClosingPrayerId" IN )" +
                                   std::string(kSampleIds) + R"( OR "HostId" IN )" + std::string(kSampleIds);

// Cleaning rows are never queued for other devices.
const std::string kCleaningDelete =
    std::string(R"(DELETE FROM main."CleaningAssignment" WHERE "ServiceGroupId" IN )") +
    std::string(kSampleIds);

// The rows that name a sample person or territory but have no sample id of their own: (table, column).
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kLinkedRows = {{
    {"GlobalPermissionGrant", "PersonId"},
    {"PersonDutyTypeAssignment", "PersonId"},
    {"FieldServiceReport", "PersonId"},
    {"MeetingTaskAssignment", "PersonId"},
    {"TerritoryImage", "TerritoryId"},
}};

std::vector<std::string> ClosingStatements() {
    const std::string ids(kSampleIds);
    const std::string assignment(Reflect<FieldServiceAssignment>::Name);
    const std::string meeting(Reflect<PublicTalkMeeting>::Name);
    const std::string report(Reflect<entities::FieldServiceReport>::Name);
    const std::string task(Reflect<entities::MeetingTaskAssignment>::Name);
    const std::string separator(kKeySeparator);
    // The sample boundary: the boundary's one fixed id under the sample ridedorudure's name.
    const std::string boundary =
        R"(SELECT "Id" FROM main."TerritoryBoundary" WHERE "Id" = )" +
        Literal(storage::ToText(entities::TerritoryBoundary::RidedorudureBoundaryId())) +
        R"( AND "Name" = )" + Literal(kSampleRidedorudureName);
    std::vector<std::string> statements = {
        // No queued change of a sample row leaves: every key that is a sample id or starts with one (links,
        // grants, images), the reports and tasks of sample people (keyed otherwise), the sample boundary, and
        // the date-keyed
        // deletes just queued for the removed occurrences and talks.
        R"(DELETE FROM main."sync_outbox" WHERE "EntityId" IN )" + ids +
            R"( OR substr("EntityId", 1, 37) IN (SELECT "Id" || ')" + separator +
            R"(' FROM temp."SamplePurgeId" WHERE "Id" IS NOT NULL))" + R"( OR ("EntityType" = ')" + report +
            R"(' AND "EntityId" IN (SELECT "Id" FROM main."FieldServiceReport" WHERE "PersonId" IN )" + ids +
            "))" + R"( OR ("EntityType" = ')" + task + R"(' AND "EntityId" IN (SELECT "Date" || ')" +
            separator + R"(' || "DutyTypeId" || ')" + separator +
            R"(' || "Position" FROM main."MeetingTaskAssignment" WHERE "PersonId" IN )" + ids + "))" +
            R"( OR ("EntityType" = ')" + std::string(Reflect<entities::TerritoryBoundary>::Name) +
            R"(' AND "EntityId" IN ()" + boundary + "))" + R"( OR ("EntityType" IN (')" + assignment +
            "', '" + meeting +
            R"(') AND "HlcTimestamp" > (SELECT "Mark" FROM temp."SamplePurgeId" WHERE "Id" IS NULL)))",
    };
    for (const auto& [table, column] : kLinkedRows)
        statements.push_back("DELETE FROM main." + db::QuoteIdentifier(table) + " WHERE " +
                             db::QuoteIdentifier(column) + " IN " + ids);
    statements.push_back(R"(DELETE FROM main."TerritoryBoundary" WHERE "Id" IN ()" + boundary + ")");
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
        ReadTexts(c, R"(SELECT "Date", "StartTime")" + kAssignmentFilter, true, stop);
    removed += c.Execute("DELETE" + kAssignmentFilter, {}, stop);
    for (const std::string& key : assignmentKeys)
        changes.StampDelete(c, Reflect<FieldServiceAssignment>::Name, key, Guid(), stop);

    removed += c.Execute(kCleaningDelete, {}, stop);

    const std::vector<std::string> meetingDates =
        ReadTexts(c, R"(SELECT "Date")" + kMeetingFilter, false, stop);
    removed += c.Execute("DELETE" + kMeetingFilter, {}, stop);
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
