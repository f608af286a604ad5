#include "core/storage/stores/midweek_meeting_store.h"

#include "core/common/errors.h"
#include "core/storage/schema/schema.h"

namespace tavrel::core::storage {
namespace {

using entities::LifeAndMinistryMeeting;
using entities::LifeAndMinistryPart;

constexpr std::string_view kMeetingTable = "LifeAndMinistryMeeting";

// In the order the reads return them: the three notes come after UpdatedBy.
const ColumnTable<LifeAndMinistryMeeting>& MeetingColumns() {
    using M = LifeAndMinistryMeeting;
    static const ColumnTable<M> table(
        kMeetingTable,
        {Col<&M::WeekStart>("WeekStart"), Col<&M::WeekLabel>("WeekLabel"), Col<&M::BibleReading>("BibleReading"),
         Col<&M::OpeningSong>("OpeningSong"), Col<&M::MiddleSong>("MiddleSong"), Col<&M::ClosingSong>("ClosingSong"),
         Col<&M::ChairmanId>("ChairmanId"), Col<&M::OpeningPrayerId>("OpeningPrayerId"),
         Col<&M::ClosingPrayerId>("ClosingPrayerId"), Col<&M::IsDraft>("IsDraft"), Col<&M::UpdatedAt>("UpdatedAt"),
         Col<&M::UpdatedBy>("UpdatedBy"), Col<&M::ChairmanNote>("ChairmanNote"),
         Col<&M::OpeningPrayerNote>("OpeningPrayerNote"), Col<&M::ClosingPrayerNote>("ClosingPrayerNote")});
    return table;
}

const ColumnTable<LifeAndMinistryPart>& PartColumns() {
    using P = LifeAndMinistryPart;
    static const ColumnTable<P> table(
        kLifeAndMinistryPartTable,
        {Col<&P::Id>("Id"), Col<&P::WeekStart>("WeekStart"), Col<&P::Ordinal>("Ordinal"),
         Col<&P::Section>("Section"), Col<&P::Number>("Number"),
         // A part type stored as NULL reads back as the empty text.
         Column<P>{"PartType", [](const P& p) { return ToDbValue(p.PartType); },
                   [](P& p, const db::Reader& r, int i) { p.PartType = ReadNullableString(r, i).value_or(""); }},
         // The title is required: a NULL fails the read.
         Column<P>{"Title", [](const P& p) { return ToDbValue(p.Title); },
                   [](P& p, const db::Reader& r, int i) { p.Title = r.GetString(i); }},
         Col<&P::Minutes>("Minutes"), Col<&P::AssigneeId>("AssigneeId"), Col<&P::AssistantId>("AssistantId"),
         Col<&P::AssigneeNote>("AssigneeNote"), Col<&P::AssistantNote>("AssistantNote")});
    return table;
}

const std::string& SelectWeekSql() {
    static const std::string sql = MeetingColumns().Select() + R"( WHERE "WeekStart" = @WeekStart)";
    return sql;
}
const std::string& SelectRangeSql() {
    static const std::string sql =
        MeetingColumns().Select() + R"( WHERE "WeekStart" >= @From AND "WeekStart" <= @To ORDER BY "WeekStart")";
    return sql;
}
// Parts come in the order they were written, which is the order of the saved list.
const std::string& SelectPartsSql() {
    static const std::string sql = PartColumns().Select() + R"( WHERE "WeekStart" = @WeekStart ORDER BY rowid)";
    return sql;
}
// A plain insert: a part id stored under another week is refused, never moved.
const std::string& InsertPartSql() {
    static const std::string sql = [] {
        std::string columns, values;
        for (const auto& column : PartColumns().Columns()) {
            columns += (columns.empty() ? "" : ", ") + db::QuoteIdentifier(column.Name);
            values += (values.empty() ? "@" : ", @") + std::string(column.Name);
        }
        return "INSERT INTO " + db::QuoteIdentifier(kLifeAndMinistryPartTable) + " (" + columns + ") VALUES (" +
               values + ")";
    }();
    return sql;
}

db::Params WeekParam(Date weekStart) { return {{"@WeekStart", ToText(weekStart)}}; }

// The one statement that clears a week's parts, for the save and the delete alike.
void DeleteWeekParts(db::Connection& c, Date weekStart, std::stop_token stop) {
    DeleteRows(c, kLifeAndMinistryPartTable, WeekParam(weekStart), stop);
}

}  // namespace

LifeAndMinistryMeeting MidweekMeetingStore::MapMeeting(const db::Reader& row) { return MeetingColumns().Read(row); }

std::vector<LifeAndMinistryPart> MidweekMeetingStore::ReadParts(db::Connection& c, Date weekStart,
                                                                std::stop_token stop) {
    return ReadRows(c, SelectPartsSql(), WeekParam(weekStart), PartColumns().Reader(), stop);
}

std::optional<LifeAndMinistryMeeting> MidweekMeetingStore::FindLifeAndMinistryMeeting(Date weekStart,
                                                                                      std::stop_token stop) {
    return Read(stop, [&](db::Connection& c) {
        auto meeting = ReadFirst(c, SelectWeekSql(), WeekParam(weekStart), &MapMeeting, stop);
        if (meeting) meeting->Parts = ReadParts(c, weekStart, stop);
        return meeting;
    });
}

std::vector<LifeAndMinistryMeeting> MidweekMeetingStore::GetLifeAndMinistryMeetingsInRange(Date from, Date to,
                                                                                          std::stop_token stop) {
    return Read(stop, [&](db::Connection& c) {
        auto meetings =
            ReadRows(c, SelectRangeSql(), {{"@From", ToText(from)}, {"@To", ToText(to)}}, &MapMeeting, stop);
        for (auto& meeting : meetings) meeting.Parts = ReadParts(c, meeting.WeekStart, stop);
        return meetings;
    });
}

void MidweekMeetingStore::SaveLifeAndMinistryMeeting(const LifeAndMinistryMeeting& meeting, std::stop_token stop) {
    if (meeting.Parts.IsNull()) throw ArgumentError("The meeting has no part list.");
    // One transaction, so a failing part or a cancellation never leaves the week with its old parts gone and
    // the new ones partly written while the change record carries the whole list.
    Write(stop, [&](db::Connection& c) {
        MeetingColumns().Upsert(c, meeting, stop);
        StampSaved(c, meeting, stop);
        DeleteWeekParts(c, meeting.WeekStart, stop);
        for (const LifeAndMinistryPart& part : meeting.Parts) {
            LifeAndMinistryPart stored = part;
            stored.WeekStart = meeting.WeekStart;
            c.Execute(InsertPartSql(), PartColumns().Params(stored), stop);
        }
    });
}

void MidweekMeetingStore::DeleteLifeAndMinistryMeeting(Date weekStart, std::stop_token stop) {
    // No transaction: the parts, the meeting row and the change record each commit on their own.
    GatedSqliteConnection c = Open(stop);
    DeleteWeekParts(*c, weekStart, stop);
    DeleteRows(*c, kMeetingTable, WeekParam(weekStart), stop);
    StampDelete(*c, kMeetingTable, ToText(weekStart), Guid(), stop);
}

}  // namespace tavrel::core::storage
